#pragma once

#include <QSettings>

// The program's settings: $XDG_CONFIG_HOME/ostrelhtml/ostrelhtml.conf, the same file for the
// program and for tests whatever the executable is called.
class ProgramSettings : public QSettings
{
public:
    ProgramSettings() : QSettings(QStringLiteral("ostrelhtml"), QStringLiteral("ostrelhtml")) {}
};
