// What keeping drafts costs typing, on a 5 MB document: a keystroke with and without the
// change notice the draft listens to, a keystroke while 5 MB drafts are being written on
// another thread, the copy of one piece of the text taken on the UI thread at a pause (one
// piece per turn of the event loop), the write itself, and a start that restores a 5 MB
// draft; and steady typing with drafts written while typing goes on against drafts only at
// pauses, on a 50 KB and a 5 MB post. Keystrokes are timed in UI-thread CPU time, the key's
// handling apart from the frame that shows it (the frame costs the same either way), with wall time
// for reference. Prints medians and 99th percentiles. Run on demand: `xvfb-run -a
// build/bench/ohe_draft_bench [--runs N]`.

#include "document/DraftKeeper.h"
#include "platform/DraftStore.h"
#include "platform/EightBitText.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "ui/app/Startup.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Messages the editor's named members do not offer, sent to the widget underneath.
long sci(platform::ScintillaEditor &editor, unsigned msg, unsigned long wParam = 0, long lParam = 0)
{
    return static_cast<QsciScintillaBase &>(editor).SendScintilla(msg, wParam, lParam);
}

// CPU time of the calling thread: on a busy shared machine far steadier than wall time,
// and what the UI thread itself spends.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Times
{
    std::vector<double> key;   // the key's handling, UI-thread CPU
    std::vector<double> frame; // the frame that shows it, UI-thread CPU
    std::vector<double> wall;  // both, wall time
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double median(const std::vector<double> &v)
{
    return percentile(v, 0.5);
}

// About 5 MB of text: HTML lines mixing Chinese and ASCII, CR LF line ends.
QByteArray fiveMegabyteDocument()
{
    const QByteArray line =
        platform::toEightBit(QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                            "border=0> 春江潮水连海平，海上明月共潮生。</P>\r\n"))
            .value();
    QByteArray text;
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i)
        text += QByteArray(line).replace("%1", QByteArray::number(i));
    return text;
}

void waitUntilExposed(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Typing as a user does: a run of characters at one place, far into the document, each key
// timed from its arrival to the frame that shows it.
Times typeKeys(platform::ScintillaEditor &editor, int keys)
{
    const long lines = sci(editor, Sci::SCI_GETLINECOUNT);
    std::mt19937 random(7);
    Times times;
    for (int i = 0; i < keys; ++i) {
        if (i % 20 == 0) {
            // A new place now and then, scrolled to and painted before timing starts.
            const long line = long(random() % unsigned(lines));
            editor.setCaretPosition(editor.positionFromLine(line));
            editor.viewport()->repaint();
            QCoreApplication::processEvents();
        }
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &release);
        const double handled = threadCpuMs();
        editor.viewport()->repaint();
        times.key.push_back(handled - cpu);
        times.frame.push_back(threadCpuMs() - handled);
        times.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    return times;
}

void row(const char *what, const char *format, double a, double b = -1)
{
    char figure[64];
    std::snprintf(figure, sizeof figure, format, a, b);
    std::printf("%-54s %s\n", what, figure);
}

void keyRows(const char *what, const Times &t)
{
    std::printf("%-54s key %.3f ms (p99 %.3f), frame %.1f ms; wall %.1f ms (p99 %.1f)\n", what,
                median(t.key), percentile(t.key, 0.99), median(t.frame), median(t.wall),
                percentile(t.wall, 0.99));
}

// Steady typing as a member types on without a pause: a key every `intervalMs` at its planned
// time on the event loop, each timed from its plan to the editor repainted with it, so that
// whatever the drafts do on the UI thread meanwhile (a piece copied, a write collected) and
// delays a key shows. With the longest wait on, drafts are written while typing goes on;
// off, only at pauses, so none during the run.
std::vector<double> typeSteadily(platform::ScintillaEditor &editor, DraftKeeper &keeper,
                                 bool maxWait, int keys, int intervalMs)
{
    keeper.flush();
    keeper.setMaxWait(maxWait ? DraftKeeper::MaxWaitMs : 0);
    editor.setCaretPosition(editor.length() / 2);
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    std::vector<double> latencies;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= keys; ++i) {
        const qint64 planned = qint64(i) * intervalMs * 1000000;
        if (const qint64 wait = (planned - clock.nsecsElapsed()) / 1000000; wait > 0) {
            QEventLoop loop;
            QTimer::singleShot(int(wait), Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &release);
        editor.viewport()->repaint();
        latencies.push_back(double(clock.nsecsElapsed() - planned) / 1e6);
    }
    keeper.setMaxWait(DraftKeeper::MaxWaitMs);
    return latencies;
}

// Typing latency with drafts written while typing goes on against drafts only at pauses, on
// one post; runs in turn, so that the machine's moods fall on both alike.
void steadyTypingRows(const QByteArray &post, const char *name, int keys,
                      platform::MessageBoxes &messageBoxes, const QString &folder)
{
    platform::ScintillaEditor editor;
    editor.resize(700, 500);
    editor.show();
    waitUntilExposed(editor);
    DraftKeeper keeper(editor, messageBoxes, folder);
    InsertAtCaret(editor, post);
    keeper.flush();
    std::vector<double> with, without;
    for (int round = 0; round < 4; ++round) {
        const bool on = round % 2 == 1;
        std::vector<double> run = typeSteadily(editor, keeper, on, keys, 60);
        (on ? with : without).insert((on ? with : without).end(), run.begin(), run.end());
    }
    std::printf("steady typing on a %s post (a key every 60 ms, %zu keys each way):\n", name,
                with.size());
    std::printf("  drafts at pauses only:            median %.3f ms, p99 %.3f ms\n",
                median(without), percentile(without, 0.99));
    std::printf("  drafts also while typing goes on: median %.3f ms, p99 %.3f ms\n", median(with),
                percentile(with, 0.99));
    std::printf("  ratio (target <= 1.05):           median %.3fx, p99 %.3fx\n",
                median(with) / median(without), percentile(with, 0.99) / percentile(without, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 201;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(11, std::atoi(argv[i + 1]));

    // Drafts of the benchmark's own, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());

    QApplication app(argc, argv);
    const QByteArray document = fiveMegabyteDocument();
    std::printf("a %.1f MB document, %d keystrokes each; medians on this machine:\n",
                double(document.size()) / 1048576, runs);

    // Nothing measured here opens a box or a dialog.
    ProgramServices program;
    const Services services = program.services();
    platform::MessageBoxes &messageBoxes = program.messageBoxes;
    std::unique_ptr<MainWindow> window = startMainWindow(program, QDir::currentPath());
    waitUntilExposed(*window);
    platform::ScintillaEditor &editor = window->editor();
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();

    // Before the drafts: no modification notices at all.
    sci(editor, Sci::SCI_SETMODEVENTMASK, 0);
    const Times bare = typeKeys(editor, runs);
    sci(editor, Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
    const Times noticed = typeKeys(editor, runs);
    keyRows("keystroke, no change notices (before drafts)", bare);
    keyRows("keystroke, with the draft's change notice", noticed);

    // What the draft does at a pause on the UI thread: copy the text a piece at a time, one
    // piece per turn of the event loop.
    std::vector<double> copies, copiesCpu;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const QByteArray piece = editor.rawTextRange(0, long(DraftKeeper::PieceBytes));
        copiesCpu.push_back(threadCpuMs() - cpu);
        copies.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    row("draft at a pause, UI thread: copy of one piece of the text", "CPU %.2f ms, wall %.2f ms",
        median(copiesCpu), median(copies));
    const QByteArray text = editor.rawText();

    // And on the writer thread: the atomic write with its sync to disk.
    const QString folder = home.path() + QStringLiteral("/bench");
    const platform::DraftFiles files{folder + QStringLiteral("/draft-bench.txt"),
                                     folder + QStringLiteral("/draft-bench.caret")};
    std::vector<double> writes, writesCpu;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        if (!platform::writeDraft(files, {text, {}}))
            std::fprintf(stderr, "a draft write failed\n");
        writesCpu.push_back(threadCpuMs() - cpu);
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    row("draft write, writer thread (atomic, synced to disk)", "CPU %.1f ms, wall %.1f ms",
        median(writesCpu), median(writes));

    // Typing on while drafts are written on another thread, back to back.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        while (!stop) {
            platform::writeDraft(files, {text, {}});
            ++written;
        }
    });
    const Times during = typeKeys(editor, runs);
    stop = true;
    writer.join();
    keyRows("keystroke, 5 MB drafts written meanwhile", during);
    std::printf("  (%d drafts written meanwhile)\n", written.load());

    // A start that restores the draft: the window with its editor, the text put back.
    window.reset(); // leaves its 5 MB draft behind
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        MainWindow again(services, QDir::currentPath());
        starts.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (again.editor().length() < document.size())
            std::fprintf(stderr, "the draft was not restored\n");
    }
    row("MainWindow made, restoring the 5 MB draft", "%.0f ms", median(starts));

    // What writing drafts while typing goes on (at most every DraftKeeper::MaxWaitMs) costs
    // steady typing, on a post of 50 KB and one of 5 MB.
    const int steadyKeys = std::max(50, runs / 2);
    steadyTypingRows(document.left(50 * 1024), "50 KB", steadyKeys, messageBoxes,
                     home.path() + QStringLiteral("/steady-50k"));
    steadyTypingRows(document, "5 MB", steadyKeys, messageBoxes,
                     home.path() + QStringLiteral("/steady-5m"));
    return 0;
}
