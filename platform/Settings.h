#pragma once

#include <QSettings>

// The program's settings: $XDG_CONFIG_HOME/ostrelhtml/OstrelHTML.conf, the file that
// prepareApplication's names give QSettings, named here too so that tests, which start no
// program, use the same file whatever the executable is called.
class ProgramSettings : public QSettings
{
public:
    ProgramSettings() : QSettings(QStringLiteral("ostrelhtml"), QStringLiteral("OstrelHTML")) {}
};
