// ostrelhtml-clipboard: keeps the texts the program had on the clipboard and in the primary
// selection after the program has ended, on desktops where no clipboard manager takes them
// over (see platform/ClipboardKeeper.h). It reads them from standard input (KeptClipboard.h),
// answers its starter by ending with 0 once it owns them, and goes on in a session of its own:
// it serves them to whoever pastes, and ends as soon as another program takes the clipboard,
// or when the connection to the display ends (logout). It holds nothing else: no window, no
// file, no terminal, no working folder.
#include "platform/KeptClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// More than any post; a bound on what a wrong caller could make this process hold.
constexpr qint64 MaxInputBytes = qint64(512) << 20;
// The starter waits this long for the answer, and then a little longer.
constexpr int ReadyWaitMs = 8000;
// Qt says when another program takes a selection; this looks again now and then anyway.
constexpr int OwnershipCheckMs = 1000;

bool readAll(int fd, QByteArray &into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (into.size() + n > MaxInputBytes)
            return false;
        into.append(buffer, qsizetype(n));
    }
}

// The parent's part: wait for the kept texts to be owned, and say so by the exit code.
int awaitReady(int readyFd)
{
    pollfd p{readyFd, POLLIN, 0};
    char answer = 0;
    if (::poll(&p, 1, ReadyWaitMs) == 1 && ::read(readyFd, &answer, 1) == 1 && answer == 'y')
        return 0;
    return 1;
}

// Whatever the starter left open (beyond its pipe for the answer) is let go.
void closeInheritedFiles(int keep)
{
#ifdef __linux__
    if (keep > 3)
        ::close_range(3, unsigned(keep) - 1, 0);
    ::close_range(unsigned(std::max(3, keep + 1)), ~0U, 0);
#else
    Q_UNUSED(keep);
#endif
}

void detachFromStarter()
{
    ::setsid(); // no terminal, no signal of the starter's session
    if (::chdir("/") != 0) {
        // Keeps a folder busy at worst; nothing to tell.
    }
}

// Standard input, output and error go to /dev/null: nothing of the starter's is held.
void letGoOfStandardFiles()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(null, fd);
    if (null > 2)
        ::close(null);
}

QMimeData *textData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 1) {
        std::fprintf(stderr,
                     "%s keeps the text on its standard input on the clipboard; it is "
                     "started by ostrelhtml and takes no arguments.\n",
                     argv[0]);
        return 2;
    }
    QByteArray input;
    if (!readAll(STDIN_FILENO, input)) {
        std::fprintf(stderr, "ostrelhtml-clipboard: the input could not be read\n");
        return 2;
    }
    const std::optional<platform::KeptClipboard> kept = platform::decodeKeptClipboard(input);
    input = QByteArray();
    if (!kept) {
        std::fprintf(stderr, "ostrelhtml-clipboard: the input is not what ostrelhtml sends\n");
        return 2;
    }
    if (kept->isEmpty())
        return 0;
    // X11's selections, also on a Wayland desktop, whose XWayland passes them on to Wayland
    // programs: a Wayland client cannot own the clipboard without input of its own.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "ostrelhtml-clipboard: no X display to keep the clipboard on\n");
        return 3;
    }

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return 1;
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    if (child > 0) {
        ::close(ready[1]);
        return awaitReady(ready[0]);
    }
    ::close(ready[0]);
    closeInheritedFiles(ready[1]);
    detachFromStarter();

    qputenv("QT_QPA_PLATFORM", "xcb");
    // Not a program of the session: the session manager must not restore it.
    qunsetenv("SESSION_MANAGER");
    // It draws nothing: no OpenGL driver, and no desktop theme plugin (such as a GTK one).
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (kept->clipboard)
        clipboard->setMimeData(textData(*kept->clipboard), QClipboard::Clipboard);
    if (kept->selection && clipboard->supportsSelection())
        clipboard->setMimeData(textData(*kept->selection), QClipboard::Selection);

    // The clipboard is what the member pastes; the primary selection only goes along with it.
    const QClipboard::Mode held = kept->clipboard ? QClipboard::Clipboard : QClipboard::Selection;
    const auto stillHeld = [clipboard, held] {
        return held == QClipboard::Clipboard ? clipboard->ownsClipboard()
                                             : clipboard->ownsSelection();
    };
    if (!stillHeld()) {
        std::fprintf(stderr, "ostrelhtml-clipboard: the clipboard could not be taken\n");
        return 1;
    }
    const char yes = 'y';
    if (::write(ready[1], &yes, 1) != 1)
        return 1;
    ::close(ready[1]);
    letGoOfStandardFiles();

    const auto endWhenTaken = [&] {
        if (!stillHeld())
            QCoreApplication::quit();
    };
    QObject::connect(clipboard, &QClipboard::changed, &app, endWhenTaken, Qt::QueuedConnection);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, endWhenTaken);
    check.start(OwnershipCheckMs);
    // Qt's X11 platform ends the process when the display's connection breaks.
    return app.exec();
}
