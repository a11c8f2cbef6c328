#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// Whether the program can open a window: on Linux and the other X11/Wayland systems, a
// Wayland or X11 display named in the environment, or a platform chosen on purpose
// (QT_QPA_PLATFORM, or Qt's -platform option among `arguments`); elsewhere always. Without
// one, Qt would abort with a message about reinstalling the application. Asked before the
// application object exists.
bool graphicalDisplayAvailable(const QStringList &arguments);

// The same, on the values given: `environment` maps a variable's name to its value.
bool graphicalDisplayAvailable(const QStringList &arguments,
                               const QHash<QString, QString> &environment);

} // namespace platform
