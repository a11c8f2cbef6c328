// Measures start-up, idle memory and the heavy editor paths against their targets and
// prints median figures. Run it on a display (xvfb-run is enough): bench.sh does both.
//
// Each start-up is measured in a fresh child process, so every start pays the same cold
// in-process costs as a real start: the benchmark starts itself again with "--start app" or
// "--start floor" and the child reports how long it took from its spawn to its first frame.
// Previews likewise run in fresh programs ("--preview N"), so the first of each is cold.
//
// Options: --runs N (starts and editor-path repeats), --preview-runs N, --no-start,
// --no-preview.

#include "check/FragmentCheck.h"
#include "export/Capture.h"
#include "export/Page.h"
#include "platform/BrowserModule.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "platform/SongFonts.h"
#include "snippets/EditorOperations.h"
#include "snippets/FixedSnippets.h"
#include "ui/app/Startup.h"
#include "ui/design/WindowDesign.h"
#include "ui/widgets/CodeChecker.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/MainWindowDesign.h"
#include "ui/windows/PreviewWindow.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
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
#include <sstream>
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

std::string format(const char *fmt, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

void waitUntilExposed(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

// The program as ui/main.cpp starts it, but with this benchmark's folder in the build tree.
struct ProgramStart
{
    platform::SystemMessageBoxes messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    platform::DesktopShellOpener shellOpener;
    platform::SystemOpenFileDialog openDialog;
    std::unique_ptr<MainWindow> window;

    void create()
    {
        prepareApplication();
        window = std::make_unique<MainWindow>(
            Services{messageBoxes, saveDialog, shellOpener, openDialog});
        window->show();
        window->activateWindow();
    }
};

// The Chinese texts MainWindow draws with Qt's fonts (the picture buttons' captions are part
// of their pictures), as plain labels in the same places and faces: what drawing the same
// Chinese text costs any program, without any of ours.
void addChineseTexts(QWidget &window)
{
    platform::substituteSongFaces();
    for (const ControlDesign &c : mainWindowDesign().controls) {
        if (c.kind != ControlKind::CaptionedPictureButton &&
            c.kind != ControlKind::TransparentLabel && c.kind != ControlKind::HyperlinkLabel)
            continue;
        auto *label =
            new QLabel(c.qText().replace(QLatin1String("\r\n"), QLatin1String("\n")), &window);
        label->setGeometry(c.left, c.top, c.width, c.height);
        if (c.flags & SongFont) {
            QFont song(QStringLiteral("宋体"));
            song.setPixelSize(12);
            label->setFont(song);
        }
    }
}

// Prints "<spawn-to-frame ns> <main-to-frame ns> <PSS KiB> <RSS KiB> <CPU ns at the frame>"
// once the start has settled, then quits.
int runStartChild(const std::string &kind, qint64 spawnedAt, int argc, char **argv)
{
    const qint64 mainAt = nowNs();

    // Both cases set what any program that shows Qt WebEngine later must set; the program
    // also points fontconfig at its own file.
    if (kind == "app")
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    else
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    ProgramStart program;
    std::unique_ptr<QWidget> floorWindow;
    QWidget *shown = nullptr;
    FirstFrameWatch watch([&shown] { return shown ? shown->windowHandle() : nullptr; });
    app.installEventFilter(&watch);

    if (kind == "app") {
        program.create();
        shown = program.window.get();
    } else {
        // The floor: a bare window with one editor of the same size in the same place.
        // "floor-zh" adds the main window's Chinese texts as plain labels.
        floorWindow = std::make_unique<QWidget>();
        floorWindow->resize(mainWindowDesign().clientSize);
        auto *editor = new QsciScintillaBase(floorWindow.get());
        editor->setGeometry(42, 152, 320, 254);
        if (kind == "floor-zh")
            addChineseTexts(*floorWindow);
        floorWindow->show();
        shown = floorWindow.get();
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

// PSS in KiB of this process's descendants: the browser's helper processes.
qint64 descendantsPss()
{
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        parentOf.insert(pid, fields.value(1).toLongLong());
    }
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        qint64 up = it.value();
        for (int depth = 0; up > 1 && up != self && depth < 16; ++depth)
            up = parentOf.value(up, 0);
        if (up != self)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(it.key()));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &l : rollup.readAll().split('\n'))
            if (l.startsWith("Pss:"))
                total += l.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return total;
}

void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Clicks 实时预览1 and returns the time from the click to the browser's load finished, or
// -1 when no page loaded. The close button closes the window once the page is there.
double timePreviewClick(MainWindow &window)
{
    // The browser is told where to go in the window's constructor and loads only once the
    // window's event loop runs, so a handler set when the window is shown sees the load.
    struct ShowWatch : QObject
    {
        qint64 loadedAt = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *preview = qobject_cast<PreviewWindow *>(watched);
            if (!preview || event->type() != QEvent::Show)
                return false;
            preview->browser().setLoadFinishedHandler([this, preview](bool ok) {
                if (loadedAt)
                    return;
                loadedAt = ok ? nowNs() : -1;
                auto *close =
                    qobject_cast<QAbstractButton *>(preview->control(QStringLiteral("超级按钮1")));
                QTimer::singleShot(0, close, &QAbstractButton::click);
            });
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // Nothing answers a failed load; give up after a while.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget()))
            preview->reject();
    });
    giveUp.start(30000);
    auto *button = qobject_cast<QAbstractButton *>(window.control(QStringLiteral("实时预览1")));
    const qint64 clickedAt = nowNs();
    button->click(); // returns once the preview window has closed
    qApp->removeEventFilter(&watch);
    return watch.loadedAt > 0 ? (watch.loadedAt - clickedAt) / 1e6 : -1;
}

// One program start, then previews: prints "<cold ms> <program PSS KiB before> <program PSS
// KiB after> <helpers PSS KiB after> <warm ms>..." and quits.
int runPreviewChild(int warmRuns, int argc, char **argv)
{
    prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    ProgramStart program;
    program.create();
    MainWindow &window = *program.window;
    waitUntilExposed(window);
    settleFor(300);
    const qint64 idlePss = smapsRollup("Pss:");

    // A typical post: Chinese text, a picture and music from the web (not reachable here,
    // which costs the load nothing: the page is loaded when its own text is).
    QTemporaryDir folder;
    platform::setCurrentDirectory(folder.path());
    InsertAtCaret(window.editor(),
                  platform::toEightBit(QStringLiteral(
                      "<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n"
                      "<P>春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明！</P>\r\n"
                      "<IMG src=\"http://127.0.0.1:9/pic.jpg\" border=0>\r\n")));

    std::string line = format("%.1f", timePreviewClick(window));
    settleFor(1000);
    line += format(" %.0f", double(idlePss)) + format(" %.0f", double(smapsRollup("Pss:"))) +
            format(" %.0f", double(descendantsPss()));
    for (int i = 0; i < warmRuns; ++i) {
        settleFor(200);
        line += format(" %.1f", timePreviewClick(window));
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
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

// Starts this benchmark again with `args` and returns what it printed, or nothing when it
// failed.
std::optional<std::string> spawnChild(const char *self, std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    std::vector<char *> argv{const_cast<char *>(self)};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

std::optional<StartFigures> spawnStart(const char *self, const char *kind)
{
    const auto text = spawnChild(self, {"--start", kind, std::to_string(nowNs())});
    long long spawn = 0, main = 0, pss = 0, rss = 0, cpu = 0;
    if (!text || std::sscanf(text->c_str(), "%lld %lld %lld %lld %lld", &spawn, &main, &pss, &rss,
                             &cpu) != 5)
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

void measureStartUp(const char *self, int runs)
{
    struct Kind
    {
        const char *name = nullptr;
        std::vector<double> start, main, pss, rss, cpu;
    } kinds[3];
    kinds[0].name = "floor";
    kinds[1].name = "app";
    kinds[2].name = "floor-zh";
    // The first start of each kind only fills the page cache.
    for (const Kind &k : kinds)
        spawnStart(self, k.name);
    for (int i = 0; i < runs; ++i) {
        // Rotate the order so that drift on a shared machine hits every kind alike.
        for (int j = 0; j < 3; ++j) {
            Kind &k = kinds[(i + j) % 3];
            const auto f = spawnStart(self, k.name);
            if (!f) {
                std::fprintf(stderr, "a %s start failed (is there a display?)\n", k.name);
                continue;
            }
            k.start.push_back(f->spawnToFrameMs);
            k.main.push_back(f->mainToFrameMs);
            k.pss.push_back(f->pssMiB);
            k.rss.push_back(f->rssMiB);
            k.cpu.push_back(f->cpuMs);
        }
    }
    const Kind &floor = kinds[0], &app = kinds[1], &floorZh = kinds[2];
    if (app.start.empty() || floor.start.empty()) {
        addRow("start-up", "failed", "", false);
        return;
    }
    const double floorMs = median(floor.start), appMs = median(app.start);
    addRow("start-up, spawn to first frame: floor", format("%.0f ms", floorMs), "", {});
    addRow("start-up, spawn to first frame: program", format("%.0f ms", appMs),
           format("<= 1.10 x floor = %.0f ms", 1.10 * floorMs), appMs <= 1.10 * floorMs);
    addRow("  of which main() to first frame: floor / program",
           format("%.0f", median(floor.main)) + format(" / %.0f ms", median(app.main)), "", {});
    // CPU time is less disturbed than wall time when the machine is busy.
    addRow("  CPU time to first frame: floor / program",
           format("%.0f", median(floor.cpu)) + format(" / %.0f ms", median(app.cpu)), "", {});
    // What drawing the same Chinese text costs without any of the program's own code.
    if (!floorZh.start.empty())
        addRow("  floor + the window's Chinese texts as labels: start / CPU",
               format("%.0f", median(floorZh.start)) + format(" / %.0f ms", median(floorZh.cpu)),
               "", {});
    const double floorPssMiB = median(floor.pss), appPssMiB = median(app.pss);
    addRow("idle memory PSS, no preview: floor", format("%.1f MiB", floorPssMiB), "", {});
    addRow("idle memory PSS, no preview: program", format("%.1f MiB", appPssMiB),
           format("<= 1.10 x floor = %.1f MiB", 1.10 * floorPssMiB),
           appPssMiB <= 1.10 * floorPssMiB);
    if (!floorZh.pss.empty())
        addRow("  floor + the window's Chinese texts as labels: PSS",
               format("%.1f MiB", median(floorZh.pss)), "", {});
    addRow("  RSS for reference: floor / program",
           format("%.1f", median(floor.rss)) + format(" / %.1f MiB", median(app.rss)), "", {});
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

// Lets the code checker finish with a new text, so that its check, on another thread, does
// not share the machine with what is measured next.
void waitForCodeCheck(MainWindow &window)
{
    QElapsedTimer waited;
    waited.start();
    while (!window.codeChecker().isUpToDate() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void measureCaptureAndSave(MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    waitForCodeCheck(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.htm"));
    std::vector<double> total, capture;
    bool bytesRight = true;
    for (int i = 0; i < runs; ++i) {
        const qint64 t0 = nowNs();
        const QByteArray text =
            CaptureEditorText(editor, window.capturedTextBox()).value_or("<conversion failed>");
        const qint64 t1 = nowNs();
        const platform::WriteResult written = platform::writeFileAtomically(
            path, BuildPage(window.capturedTextBox().text(), PageVariant::Save));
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

// Preview: click to page loaded, cold (the first preview of a process, which starts Qt
// WebEngine) and warm (the later ones), and PSS after one preview; each run a fresh
// program process.
void measurePreview(const char *self, int runs, int warmRuns)
{
    std::vector<double> cold, warm, idlePss, afterPss, helpersPss;
    for (int i = 0; i < runs; ++i) {
        const auto text = spawnChild(self, {"--preview", std::to_string(warmRuns)});
        std::vector<double> v;
        if (text) {
            std::istringstream in(*text);
            for (double x; in >> x;)
                v.push_back(x);
        }
        if (v.size() < 4 || v[0] < 0) {
            std::fprintf(stderr, "a preview run failed\n");
            continue;
        }
        cold.push_back(v[0]);
        idlePss.push_back(v[1] / 1024);
        afterPss.push_back(v[2] / 1024);
        helpersPss.push_back(v[3] / 1024);
        for (size_t j = 4; j < v.size(); ++j)
            if (v[j] >= 0)
                warm.push_back(v[j]);
    }
    if (cold.empty()) {
        addRow("preview click to page loaded, cold", "failed", "<= 1200 ms", false);
        return;
    }
    const double coldMs = median(cold), warmMs = median(warm);
    addRow("preview click to page loaded, cold", format("%.0f ms", coldMs), "<= 1200 ms",
           coldMs <= 1200);
    addRow("preview click to page loaded, warm", format("%.0f ms", warmMs), "<= 250 ms",
           !warm.empty() && warmMs <= 250);
    addRow("memory PSS after one preview: program process",
           format("%.1f MiB", median(afterPss)) + format(" (idle %.1f)", median(idlePss)), "", {});
    addRow("  the browser's helper processes", format("%.1f MiB", median(helpersPss)), "", {});
    addRow("  together", format("%.1f MiB", median(afterPss) + median(helpersPss)), "", {});
}

// The fragment checker on a 1 MB post as the editor holds it (UTF-8): Chinese text, pictures,
// music and a few faults, with the preview's answers known. It runs off the UI thread, so
// typing never waits for it; the figure is how long a result takes.
void measureFragmentCheck(int runs)
{
    const QByteArray lines[] = {
        "<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n",
        "<P>春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明！</P>\r\n",
        "<IMG src=\"http://127.0.0.1/pic.jpg\" border=0><BR>\r\n",
        "<div style=\"text-align:center\"><b><i>江流宛转绕芳甸</b></i>，月照花林皆似霰。</div>\r\n",
        "<EMBED src=\"http://127.0.0.1/a.wma\" hidden=\"true\" autostart=true loop=-1>\r\n",
        "<a href=\"http://\"  target=\"_blank\"><font size=\"4\" "
        "color=\"#FF5080\">文本</font></a>\r\n",
    };
    QByteArray post;
    for (int i = 0; post.size() < 1024 * 1024; ++i)
        post += lines[i % 6];
    PlayableFormats formats;
    for (const QByteArray &type : PlayableFormats::askedTypes())
        formats.setAnswer(type, type == "audio/mpeg" || type == "video/mp4");
    std::vector<double> ms, cpuMs;
    size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const qint64 t0 = nowNs();
        found = CheckFragment(post, formats).size();
        ms.push_back((nowNs() - t0) / 1e6);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        cpuMs.push_back((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
    }
    addRow("fragment check of a 1 MB post (" + std::to_string(found) + " findings)",
           format("%.0f ms", median(ms)), "<= 200 ms", median(ms) <= 200);
    // Less disturbed than wall time when the machine is busy.
    addRow("  its CPU time", format("%.0f ms", median(cpuMs)), "", {});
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
    int startRuns = 15, runs = 21, previewRuns = 5;
    bool starts = true, previews = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            startRuns = runs = std::max(1, std::atoi(argv[i + 1]));
        // For profiling the editor paths alone.
        if (std::strcmp(argv[i], "--no-start") == 0)
            starts = false;
        if (std::strcmp(argv[i], "--no-preview") == 0)
            previews = false;
        if (std::strcmp(argv[i], "--preview-runs") == 0 && i + 1 < argc)
            previewRuns = std::max(1, std::atoi(argv[i + 1]));
    }

    // Start-ups first, before this process maps and touches Qt's pages itself: pages it
    // shares with a child lower the child's PSS.
    if (starts) {
        std::printf("measuring %d starts of each kind...\n", startRuns);
        std::fflush(stdout);
        measureStartUp("/proc/self/exe", startRuns);
    }
    if (previews) {
        std::printf("measuring %d previews, each in a fresh program...\n", previewRuns);
        std::fflush(stdout);
        measurePreview("/proc/self/exe", previewRuns, 5);
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Nothing measured here opens a box or a dialog.
    platform::SystemMessageBoxes messageBoxes;
    platform::SystemSaveFileDialog saveDialog;
    platform::DesktopShellOpener shellOpener;
    platform::SystemOpenFileDialog openDialog;
    MainWindow window(Services{messageBoxes, saveDialog, shellOpener, openDialog});
    window.show();
    waitUntilExposed(window);

    const QByteArray document = fiveMegabyteDocument();
    std::printf("measuring the editor paths on a %.1f MB document...\n",
                document.size() / 1048576.0);
    std::fflush(stdout);
    measureInsert(window, document, runs);
    measureCaptureAndSave(window, document, runs);
    measureFragmentCheck(runs);

    std::printf("\nmedians on this machine (%ld cores):\n", sysconf(_SC_NPROCESSORS_ONLN));
    printRows();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--start") == 0)
        return runStartChild(argv[2], std::atoll(argv[3]), argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return runPreviewChild(std::atoi(argv[2]), argc, argv);
    // The window keeps drafts: the benchmark's own, in a folder its children inherit, so
    // that no start restores the user's draft and no 5 MB draft lands among the user's.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    return runBenchmarks(argc, argv);
}
