#include "ShellOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace platform {

bool DesktopShellOpener::open(const QUrl &address)
{
    if (QDesktopServices::openUrl(address))
        return true;
#ifdef Q_OS_LINUX
    // Debian's alternative for the user's web browser, for desktops without a handler.
    return QProcess::startDetached(QStringLiteral("x-www-browser"),
                                   {address.toString(QUrl::FullyEncoded)});
#else
    return false;
#endif
}

} // namespace platform
