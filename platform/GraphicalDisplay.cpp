/*
 * Decides, before any Qt application exists, whether a window can be opened: on X11/Wayland
 * systems by a non-empty display variable or a platform option among the arguments, elsewhere by
 * answering yes. The one-argument form copies just the three variables out of the process
 * environment and hands them to the two-argument form, which tests can feed directly.
 */
#include "platform/GraphicalDisplay.h"

#include <QHash>
#include <QProcessEnvironment>

namespace platform {

namespace {

const char *const displayVariables[] = {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define OHE_DISPLAY_FROM_ENVIRONMENT
bool choosesPlatform(const QStringList &arguments)
{
    // Index 0 is the program's own name, and "--" ends the options.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform")) {
            // A bare -platform counts only with a value after it: {prog, -platform} gives false,
            // {prog, -platform, xcb} gives true.
            if (i + 1 < arguments.size())
                return true;
        } else if (argument.startsWith(QStringLiteral("-platform=")) ||
                   argument.startsWith(QStringLiteral("--platform="))) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

bool graphicalDisplayAvailable(const QStringList &arguments,
                               const QHash<QString, QString> &environment)
{
#ifdef OHE_DISPLAY_FROM_ENVIRONMENT
    for (const char *name : displayVariables)
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return true;
    return choosesPlatform(arguments);
#else
    Q_UNUSED(arguments);
    Q_UNUSED(environment);
    return true;
#endif
}

bool graphicalDisplayAvailable(const QStringList &arguments)
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> environment;
    for (const char *name : displayVariables)
        environment.insert(QString::fromLatin1(name), system.value(QString::fromLatin1(name)));
    return graphicalDisplayAvailable(arguments, environment);
}

} // namespace platform
