// What 跟随预览 costs and how fast it follows, on a 50 KB post: from a keystroke to the page
// updated in place and laid out again, and typing latency (a key
// posted to the editor until the editor's frame that shows it) with the follow preview open
// and closed. Keys come as a user types them, a burst and then a pause in which the page
// follows, so the preview's own work on the UI thread falls between and among the keys.
// Prints medians, the 90th percentile and the maximum. Then the memory of the whole process
// tree (the program and the browser's helpers) after 10 and after N edits updated in place
// (400 unless told), each taken once the page has rested: a member writing for an hour makes
// hundreds of updates, and the post holds a player. Target: after N at most 1.1x after 10.
// Run on demand: `xvfb-run -a build/bench/ohe_follow_bench [--runs N] [--edits N]`.

#include "ProcessTree.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "ui/app/Startup.h"
#include "ui/windows/FollowPreviewWindow.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void row(const char *what, const std::vector<double> &v)
{
    std::printf("%-58s median %7.1f ms, p90 %7.1f, max %7.1f (%zu)\n", what, percentile(v, 0.5),
                percentile(v, 0.9), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()),
                v.size());
}

// About 50 KB: paragraphs of mixed Chinese and ASCII with pictures, and one player.
QString fiftyKilobytePost()
{
    QString post = QStringLiteral("<audio src=\"music.mp3\" autoplay loop></audio>\r\n");
    for (int i = 0; post.toUtf8().size() < 50 * 1024; ++i)
        post +=
            QStringLiteral("<p style=\"color: #336699\">音画论坛 第%1段：<img src=\"pic%1.jpg\" "
                           "width=\"200\"> 春江潮水连海平，海上明月共潮生。</p>\r\n")
                .arg(i);
    return post;
}

// Notes when a widget last painted.
class PaintWatch : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    double lastPaint = -1;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            lastPaint = double(clock->nsecsElapsed()) / 1e6;
        return false;
    }
};

void waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void typeKey(platform::ScintillaEditor &editor, const QString &text)
{
    QCoreApplication::postEvent(&editor,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text));
    QCoreApplication::postEvent(&editor,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text));
}

// Bursts of ten keys 80 ms apart, each burst followed by a pause of 600 ms; each key timed
// from its posting to the editor's next paint.
std::vector<double> typingLatency(platform::ScintillaEditor &editor, int keys)
{
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch;
    watch.clock = &clock;
    editor.viewport()->installEventFilter(&watch);
    std::vector<double> latencies;
    for (int i = 0; i < keys; ++i) {
        const double posted = double(clock.nsecsElapsed()) / 1e6;
        typeKey(editor, QStringLiteral("x"));
        waitUntil([&] { return watch.lastPaint >= posted; }, 2000);
        latencies.push_back(watch.lastPaint - posted);
        const double wait = (i % 10 == 9) ? 600 : 80;
        waitUntil([&] { return double(clock.nsecsElapsed()) / 1e6 - posted >= wait; }, 5000);
    }
    editor.viewport()->removeEventFilter(&watch);
    return latencies;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 21, edits = 400;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(5, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--edits") == 0)
            edits = std::max(20, std::atoi(argv[i + 1]));
    }

    // Settings of the benchmark's own, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());

    QApplication app(argc, argv);
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    ProgramServices services;
    const std::unique_ptr<MainWindow> started = startMainWindow(services, home.path());
    MainWindow &window = *started;
    waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000);
    platform::ScintillaEditor &editor = window.editor();
    const QString post = fiftyKilobytePost();
    editor.replaceAll(post);
    editor.setCaretPosition(editor.length() / 2);
    std::printf("a %.1f KB post; %d runs; the page follows %d ms after typing rests\n",
                double(post.toUtf8().size()) / 1024, runs, FollowPreviewWindow::PauseMs);

    const std::vector<double> closed = typingLatency(editor, runs * 5);

    window.followPreview().open();
    FollowPreviewWindow *follow = window.followPreview().window();
    if (!follow) {
        std::fprintf(stderr, "the follow preview did not open\n");
        return 1;
    }
    waitUntil([&] { return follow->refreshCount() > 0 && follow->isIdle(); }, 30000);
    // A keystroke to the page updated in place and laid out again: the update's answer comes
    // back once the page's body has changed, and the page's layout is read after it. The
    // frame that follows is Chromium's compositor's, outside the widgets' paint events: it is
    // told by two animation frames.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> updated, laidOut, painted;
    for (int i = 0; i < runs; ++i) {
        int done = 0;
        const QMetaObject::Connection c =
            QObject::connect(follow, &FollowPreviewWindow::refreshed, [&] { ++done; });
        const double typed = double(clock.nsecsElapsed()) / 1e6;
        typeKey(editor, QStringLiteral("y"));
        waitUntil([&] { return done > 0 && follow->isIdle(); }, 10000);
        const double started = typed + FollowPreviewWindow::PauseMs;
        updated.push_back(double(clock.nsecsElapsed()) / 1e6 - started);
        QObject::disconnect(c);
        bool answered = false;
        follow->browser().runJavaScript(QStringLiteral("document.body.offsetHeight"),
                                        [&](const QVariant &) { answered = true; });
        waitUntil([&] { return answered; }, 5000);
        laidOut.push_back(double(clock.nsecsElapsed()) / 1e6 - started);
        // The frame that shows the change: a callback of the second animation frame after
        // the update runs once the first has been produced, and tells by the page's title.
        const QString marker = QStringLiteral("ostrel-frame-%1").arg(i);
        follow->browser().runJavaScript(
            QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame("
                           "function () { document.title = '%1'; }); })")
                .arg(marker),
            [](const QVariant &) {});
        waitUntil([&] { return follow->browser().title() == marker; }, 5000);
        painted.push_back(double(clock.nsecsElapsed()) / 1e6 - started);
        waitUntil([] { return false; }, 200);
    }
    row("key -> page updated in place, beyond the pause", updated);
    row("key -> page laid out again, beyond the pause", laidOut);
    row("key -> page's next frame produced, beyond the pause", painted);

    const std::vector<double> open = typingLatency(editor, runs * 5);
    row("typing: key -> editor frame, follow preview closed", closed);
    row("typing: key -> editor frame, follow preview open", open);
    std::printf("typing with it open / closed, medians: %.2fx\n",
                percentile(open, 0.5) / std::max(0.001, percentile(closed, 0.5)));

    // Memory over many updates in place: each edit waits until the page has followed it.
    auto editAndFollow = [&] {
        int done = 0;
        const QMetaObject::Connection c =
            QObject::connect(follow, &FollowPreviewWindow::refreshed, [&] { ++done; });
        typeKey(editor, QStringLiteral("z"));
        waitUntil([&] { return done > 0 && follow->isIdle(); }, 15000);
        QObject::disconnect(c);
    };
    auto restedPss = [&] {
        waitUntil([] { return false; }, 3000);
        return processTreePss();
    };
    for (int i = 0; i < 10; ++i)
        editAndFollow();
    const qint64 afterTen = restedPss();
    for (int i = 10; i < edits; ++i)
        editAndFollow();
    const qint64 afterAll = restedPss();
    std::printf("process tree memory (PSS) after 10 edits %.1f MiB, after %d %.1f MiB: %.2fx "
                "(target <= 1.10x)\n",
                double(afterTen) / 1024, edits, double(afterAll) / 1024,
                double(afterAll) / double(std::max<qint64>(1, afterTen)));
    window.followPreview().close();
    return 0;
}
