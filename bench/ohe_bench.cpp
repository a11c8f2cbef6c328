// Measures start-up, idle memory and the heavy editor paths against their targets and
// prints median figures. Run it on a display (xvfb-run is enough): bench.sh does both.
//
// Each start-up is measured in a fresh child process, so every start pays the same cold
// in-process costs as a real start: the benchmark starts itself again with "--start app" or
// "--start floor" and the child reports how long it took from its spawn to its first frame.

#include "export/Capture.h"
#include "export/Page.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "platform/TextSlot.h"
#include "snippets/EditorOperations.h"
#include "snippets/FixedSnippets.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowDesign.h"
#include "ui/WindowDesign.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU time this process has used, user and system.
qint64 cpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

// One field ("Pss:", "Rss:") of /proc/self/smaps_rollup, in KiB.
qint64 smapsRollup(const char *field)
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key(field);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------------------------------
// Child side: one start, measured from the parent's spawn to the first frame on screen.

// Lets the window paint and flush its first exposed frame, then notes the time.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(std::function<QWindow *()> window) : m_window(std::move(window)) {}
    qint64 shownAt = 0;
    qint64 cpuAtShown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (shownAt || event->type() != QEvent::Expose)
            return false;
        QWindow *window = m_window();
        if (watched != window || !window->isExposed())
            return false;
        // Qt paints and flushes the widgets while handling the expose; run that now so the
        // time taken includes the first frame.
        static_cast<QObject *>(window)->event(event);
        shownAt = nowNs();
        cpuAtShown = cpuNs();
        return true;
    }

private:
    std::function<QWindow *()> m_window;
};

// Prints "<spawn-to-frame ns> <main-to-frame ns> <PSS KiB> <RSS KiB> <CPU ns at the frame>"
// once the start has settled, then quits.
int runStartChild(const std::string &kind, qint64 spawnedAt, int argc, char **argv)
{
    const qint64 mainAt = nowNs();

    // Both cases set what any program that shows Qt WebEngine later must set.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    std::unique_ptr<QWidget> window;
    std::unique_ptr<platform::SystemMessageBoxes> messageBoxes;
    FirstFrameWatch watch([&window] { return window ? window->windowHandle() : nullptr; });
    app.installEventFilter(&watch);

    if (kind == "app") {
        // As ui/main.cpp starts the program.
        QApplication::setApplicationName(QStringLiteral("OstrelHTML"));
        QApplication::setApplicationDisplayName(QString());
        platform::setCurrentDirectory(
            platform::startFolder(QCoreApplication::applicationDirPath()));
        messageBoxes = std::make_unique<platform::SystemMessageBoxes>();
        Services services;
        services.messageBoxes = messageBoxes.get();
        window = std::make_unique<MainWindow>(services);
        window->show();
        window->activateWindow();
    } else {
        // The floor: a bare window with one editor of the same size in the same place.
        window = std::make_unique<QWidget>();
        window->resize(mainWindowDesign().clientSize);
        auto *editor = new QsciScintillaBase(window.get());
        editor->setGeometry(42, 152, 320, 254);
        window->show();
    }

    // Let timers and deferred work of the start run before reading the memory figure.
    QTimer settle;
    settle.setInterval(300);
    settle.setSingleShot(true);
    QObject::connect(&settle, &QTimer::timeout, &app, [&] {
        if (!watch.shownAt) {
            settle.start();
            return;
        }
        // For finding where memory goes: OHE_BENCH_SMAPS=folder keeps each start's smaps.
        if (qEnvironmentVariableIsSet("OHE_BENCH_SMAPS")) {
            QFile in(QStringLiteral("/proc/self/smaps"));
            QFile out(qEnvironmentVariable("OHE_BENCH_SMAPS") + QLatin1Char('/') +
                      QString::fromStdString(kind) + QLatin1Char('-') +
                      QString::number(QCoreApplication::applicationPid()));
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                out.write(in.readAll());
        }
        std::printf("%lld %lld %lld %lld %lld\n", watch.shownAt - spawnedAt, watch.shownAt - mainAt,
                    smapsRollup("Pss:"), smapsRollup("Rss:"), watch.cpuAtShown);
        std::fflush(stdout);
        app.quit();
    });
    settle.start();
    return app.exec();
}

// ---------------------------------------------------------------------------------------
// Parent side.

struct StartFigures
{
    double spawnToFrameMs = 0;
    double mainToFrameMs = 0;
    double pssMiB = 0;
    double rssMiB = 0;
    double cpuMs = 0;
};

std::optional<StartFigures> spawnStart(const char *self, const char *kind)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const std::string spawnedAt = std::to_string(nowNs());
    std::string startArg = "--start", kindArg = kind, atArg = spawnedAt;
    char *args[] = {const_cast<char *>(self), startArg.data(), kindArg.data(), atArg.data(),
                    nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long spawn = 0, main = 0, pss = 0, rss = 0, cpu = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &spawn, &main, &pss, &rss, &cpu) != 5)
        return std::nullopt;
    return StartFigures{spawn / 1e6, main / 1e6, pss / 1024.0, rss / 1024.0, cpu / 1e6};
}

struct Row
{
    std::string what;
    std::string figure;
    std::string target;
    std::string result; // PASS, MISS, or empty for a reference figure
};

std::vector<Row> rows;

std::string format(const char *fmt, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

void addRow(const std::string &what, const std::string &figure, const std::string &target,
            std::optional<bool> pass)
{
    rows.push_back({what, figure, target, pass ? (*pass ? "PASS" : "MISS") : ""});
}

// About 5 MB of 8-bit text: HTML lines mixing Chinese and ASCII, CR LF line ends.
QByteArray fiveMegabyteDocument()
{
    const QByteArray line =
        platform::toEightBit(QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                            "border=0> 春江潮水连海平，海上明月共潮生。</P>\r\n"));
    QByteArray text;
    const qsizetype size = 5 * 1024 * 1024;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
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

void measureStartUp(const char *self, int runs)
{
    std::vector<double> appStart, floorStart, appMain, floorMain, appPss, floorPss, appRss,
        floorRss, appCpu, floorCpu;
    // The first start of each kind only fills the page cache.
    spawnStart(self, "floor");
    spawnStart(self, "app");
    for (int i = 0; i < runs; ++i) {
        // Alternate the order so that drift on a shared machine hits both kinds alike.
        const char *order[2] = {"floor", "app"};
        if (i % 2)
            std::swap(order[0], order[1]);
        for (const char *kind : order) {
            const auto f = spawnStart(self, kind);
            if (!f) {
                std::fprintf(stderr, "a %s start failed (is there a display?)\n", kind);
                continue;
            }
            const bool app = std::strcmp(kind, "app") == 0;
            (app ? appStart : floorStart).push_back(f->spawnToFrameMs);
            (app ? appMain : floorMain).push_back(f->mainToFrameMs);
            (app ? appPss : floorPss).push_back(f->pssMiB);
            (app ? appRss : floorRss).push_back(f->rssMiB);
            (app ? appCpu : floorCpu).push_back(f->cpuMs);
        }
    }
    if (appStart.empty() || floorStart.empty()) {
        addRow("start-up", "failed", "", false);
        return;
    }
    const double floorMs = median(floorStart), appMs = median(appStart);
    addRow("start-up, spawn to first frame: floor", format("%.0f ms", floorMs), "", {});
    addRow("start-up, spawn to first frame: program", format("%.0f ms", appMs),
           format("<= 1.10 x floor = %.0f ms", 1.10 * floorMs), appMs <= 1.10 * floorMs);
    addRow("  of which main() to first frame: floor / program",
           format("%.0f", median(floorMain)) + format(" / %.0f ms", median(appMain)), "", {});
    // CPU time is less disturbed than wall time when the machine is busy.
    addRow("  CPU time to first frame: floor / program",
           format("%.0f", median(floorCpu)) + format(" / %.0f ms", median(appCpu)), "", {});
    const double floorPssMiB = median(floorPss), appPssMiB = median(appPss);
    addRow("idle memory PSS, no preview: floor", format("%.1f MiB", floorPssMiB), "", {});
    addRow("idle memory PSS, no preview: program", format("%.1f MiB", appPssMiB),
           format("<= 1.10 x floor = %.1f MiB", 1.10 * floorPssMiB),
           appPssMiB <= 1.10 * floorPssMiB);
    addRow("  RSS for reference: floor / program",
           format("%.1f", median(floorRss)) + format(" / %.1f MiB", median(appRss)), "", {});
}

void measureInsert(MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    const long lines = editor.send(QsciScintillaBase::SCI_GETLINECOUNT);
    std::mt19937 random(7);
    std::vector<double> call, withFrame;
    for (int i = 0; i < runs; ++i) {
        // A line start is always a character boundary.
        const long line = long(random() % unsigned(lines));
        editor.send(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                    editor.send(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        QCoreApplication::processEvents();
        const qint64 t0 = nowNs();
        InsertAtCaret(editor, FixedSnippets::FullScreenDiv);
        const qint64 t1 = nowNs();
        editor.viewport()->repaint();
        const qint64 t2 = nowNs();
        call.push_back((t1 - t0) / 1e6);
        withFrame.push_back((t2 - t0) / 1e6);
    }
    const double ms = median(call);
    addRow("InsertAtCaret of the DIV template into 5 MB", format("%.2f ms", ms), "<= 5 ms",
           ms <= 5);
    addRow("  the same, with the editor repainted", format("%.2f ms", median(withFrame)), "", {});
}

void measureCaptureAndSave(MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.htm"));
    std::vector<double> total, capture;
    bool bytesRight = true;
    for (int i = 0; i < runs; ++i) {
        const qint64 t0 = nowNs();
        const QByteArray text = CaptureEditorText(editor, window.parkedText());
        const qint64 t1 = nowNs();
        const platform::WriteResult written = platform::writeFileAtomically(
            path, BuildPage(window.parkedText().text(), PageVariant::Save));
        const qint64 t2 = nowNs();
        total.push_back((t2 - t0) / 1e6);
        capture.push_back((t1 - t0) / 1e6);
        bytesRight = bytesRight && written.ok && text == document &&
                     QFileInfo(path).size() == 398 + document.size() + 22;
        QCoreApplication::processEvents();
    }
    const double ms = median(total);
    addRow("capture + page + save of 5 MB", format("%.1f ms", ms), "<= 100 ms",
           ms <= 100 && bytesRight);
    addRow(std::string("  of which CaptureEditorText") + (bytesRight ? "" : " (BYTES WRONG)"),
           format("%.1f ms", median(capture)), "", {});
}

// Preview: click to page loaded, cold (first preview of the run) and warm, and PSS after
// one preview. Filled in once the preview browser is part of the program.
void measurePreview()
{
    addRow("preview click to page loaded, cold", "not measured yet", "<= 1200 ms", {});
    addRow("preview click to page loaded, warm", "not measured yet", "<= 250 ms", {});
    addRow("memory PSS after one preview", "not measured yet", "", {});
}

void printRows()
{
    size_t w0 = 0, w1 = 0, w2 = 0;
    for (const Row &r : rows) {
        w0 = std::max(w0, r.what.size());
        w1 = std::max(w1, r.figure.size());
        w2 = std::max(w2, r.target.size());
    }
    for (const Row &r : rows)
        std::printf("%-*s  %*s  %-*s  %s\n", int(w0), r.what.c_str(), int(w1), r.figure.c_str(),
                    int(w2), r.target.c_str(), r.result.c_str());
}

int runBenchmarks(int argc, char **argv)
{
    int startRuns = 15, runs = 21;
    bool starts = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            startRuns = runs = std::max(1, std::atoi(argv[i + 1]));
        // For profiling the editor paths alone.
        if (std::strcmp(argv[i], "--no-start") == 0)
            starts = false;
    }

    // Start-ups first, before this process maps and touches Qt's pages itself: pages it
    // shares with a child lower the child's PSS.
    if (starts) {
        std::printf("measuring %d starts of each kind...\n", startRuns);
        std::fflush(stdout);
        measureStartUp("/proc/self/exe", startRuns);
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Services services; // no message boxes: nothing here opens one
    MainWindow window(services);
    window.show();
    waitUntilExposed(window);

    const QByteArray document = fiveMegabyteDocument();
    std::printf("measuring the editor paths on a %.1f MB document...\n",
                document.size() / 1048576.0);
    std::fflush(stdout);
    measureInsert(window, document, runs);
    measureCaptureAndSave(window, document, runs);
    measurePreview();

    std::printf("\nmedians on this machine (%ld cores):\n", sysconf(_SC_NPROCESSORS_ONLN));
    printRows();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--start") == 0)
        return runStartChild(argv[2], std::atoll(argv[3]), argc, argv);
    return runBenchmarks(argc, argv);
}
