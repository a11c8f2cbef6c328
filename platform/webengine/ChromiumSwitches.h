#pragma once

#include <QByteArray>
#include <QStringList>

// Adds switches to Chromium's command line while Chromium starts, which must happen while the
// object lives. Each switch is "--name=value". A switch whose value is a comma list (features
// to enable, address space overrides) is joined with one the user or a test already gave,
// since Chromium would keep only the last.
//
// Qt WebEngine takes Chromium's switches from QTWEBENGINE_CHROMIUM_FLAGS or, when that is
// not set, from the application's arguments after "--webEngineArgs"; the variable wins, so
// such arguments are carried over into it. The variable is put back as it was afterwards:
// programs started later (the desktop browser of a link) do not inherit the preview's switches.
class ChromiumSwitches
{
public:
    explicit ChromiumSwitches(const QStringList &switches);
    ~ChromiumSwitches();
    ChromiumSwitches(const ChromiumSwitches &) = delete;
    ChromiumSwitches &operator=(const ChromiumSwitches &) = delete;

private:
    bool m_wasSet = false;
    QByteArray m_previous;
};
