#pragma once

#include <QStringList>

// Adds switches to Chromium's command line; must run before anything of Qt WebEngine starts.
// Each switch is "--name=value". A switch whose value is a comma list (features to enable,
// address space overrides) is joined with one the user or a test already gave, since
// Chromium would keep only the last.
//
// Qt WebEngine takes Chromium's switches from QTWEBENGINE_CHROMIUM_FLAGS or, when that is
// not set, from the application's arguments after "--webEngineArgs"; the variable wins, so
// such arguments are carried over into it.
void addChromiumSwitches(const QStringList &switches);
