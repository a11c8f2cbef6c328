/*
 * Hands the texts that the program still owns on the clipboard and the primary selection to a
 * separate helper process at exit, on X11 and Wayland only. Nothing is done when both texts are
 * empty or unowned, or when an X11 clipboard manager will take them. The helper is looked for
 * beside the program, then in the install folder, or is a fixed file set for tests. The texts are
 * encoded with encodeKeptClipboard and written to the helper's standard input, and its exit code
 * tells whether it took them. A missing helper, a failed start, no answer or a refusal is reported
 * on standard error, never stopping the exit.
 */
#include "ClipboardKeeper.h"

#include "KeptClipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

#if defined(OHE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

#ifndef OHE_CLIPBOARD_HELPER_NAME
#define OHE_CLIPBOARD_HELPER_NAME "ostrelhtml-clipboard"
#endif
#ifndef OHE_CLIPBOARD_HELPER_INSTALL_DIR
#define OHE_CLIPBOARD_HELPER_INSTALL_DIR "../libexec/ostrelhtml"
#endif

namespace platform {

namespace {

// The helper answers once it owns the texts; a bound on a helper that hangs, far beyond that.
constexpr int HelperAnswerMs = 10000;

// A function-local static that starts empty; empty means the candidates are searched.
QString &explicitHelperFile()
{
    static QString file;
    return file;
}

// Gives no list of tried paths; the caller rebuilds the candidates for its message.
QString findClipboardHelper()
{
    for (const QString &file : clipboardHelperCandidates()) {
        const QFileInfo info(file);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

void tell(const QString &what)
{
    std::fprintf(stderr, "OstrelHTML: the clipboard could not be kept after the end: %s\n",
                 what.toLocal8Bit().constData());
}

} // namespace

QStringList clipboardHelperCandidates()
{
    if (!explicitHelperFile().isEmpty())
        return {explicitHelperFile()};
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(OHE_CLIPBOARD_HELPER_NAME);
    return {programFolder.filePath(name),
            QDir::cleanPath(programFolder.filePath(
                QStringLiteral(OHE_CLIPBOARD_HELPER_INSTALL_DIR) + QLatin1Char('/') + name))};
}

void setClipboardHelperFile(const QString &file)
{
    explicitHelperFile() = file;
}

bool clipboardManagerPresent()
{
#if defined(OHE_HAVE_XCB) && QT_CONFIG(xcb)
    // Without a QGuiApplication or an X11 connection there is nothing to ask, so no manager is
    // assumed.
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static const char name[] = "CLIPBOARD_MANAGER";
    // only_if_exists is 1, so the atom is looked up and never created; a null reply counts as no
    // manager.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t manager = atom->atom;
    std::free(atom);
    if (manager == XCB_NONE) // no program ever named it, so none owns it
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr);
    // Present only when the selection has an owner window; xcb replies are freed with free, a null
    // one included.
    const bool present = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return present;
#else
    return false;
#endif
}

void keepClipboardAfterExit()
{
    // Only desktops whose clipboard ends with its owner; elsewhere (Windows, macOS, the
    // offscreen platform of tests) the system keeps it.
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("xcb") && platformName != QLatin1String("wayland"))
        return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    KeptClipboard kept;
    // Only texts this program still owns are taken; the selection is read only where the platform
    // has one.
    if (clipboard->ownsClipboard())
        kept.clipboard = clipboard->text(QClipboard::Clipboard);
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        kept.selection = clipboard->text(QClipboard::Selection);
    // Empty texts are dropped, so two empty ones leave nothing to keep and no helper is started.
    if (kept.clipboard && kept.clipboard->isEmpty())
        kept.clipboard.reset();
    if (kept.selection && kept.selection->isEmpty())
        kept.selection.reset();
    if (kept.isEmpty())
        return;
    // Checked on X11 only; on Wayland the helper is always used.
    if (platformName == QLatin1String("xcb") && clipboardManagerPresent())
        return; // Qt's clipboard hands it to the manager as the application object goes

    const QString helper = findClipboardHelper();
    if (helper.isEmpty()) {
        tell(QStringLiteral("no %1 in %2")
                 .arg(QStringLiteral(OHE_CLIPBOARD_HELPER_NAME),
                      QDir::toNativeSeparators(
                          clipboardHelperCandidates().join(QStringLiteral(", ")))));
        return;
    }
    QProcess process;
    process.setProgram(helper);
    // The helper's output is discarded while its errors reach this program's standard error.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted()) {
        tell(process.errorString());
        return;
    }
    // The texts go through the pipe only: never into a file or onto a command line, where
    // other users' programs could read them.
    process.write(encodeKeptClipboard(kept));
    // Closing the channel marks the end of the texts for the helper.
    process.closeWriteChannel();
    // Waits up to HelperAnswerMs, 10 seconds; a helper that has not ended by then is killed and
    // waited for again.
    if (!process.waitForFinished(HelperAnswerMs)) {
        process.kill();
        process.waitForFinished();
        tell(QStringLiteral("the helper gave no answer"));
        return;
    }
    // A crash or any non-zero exit code means the helper did not take the texts.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        tell(QStringLiteral("the helper could not take the clipboard"));
}

} // namespace platform
