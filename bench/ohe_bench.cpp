// Measures the program against its floors and its old mode, and prints each figure's median
// with its spread (min..max) beside the target. Run it through bench.sh, which builds and
// starts it on a virtual X server of its own.
//
// - Start-up and idle memory: the real program (ostrelhtml) and the bare window (ohe_floor:
//   Qt and QScintilla only), started in turn, each start a fresh process watched from
//   outside on the X server (StartWatch): spawn to the first complete frame on the server.
//   Also the bare window with the main window's Chinese texts as plain labels, and the
//   program in its old mode (shared OpenGL contexts set at start).
// - Preview: in fresh program processes, new and old mode in turn; click to the page's
//   pixels on the X server, cold (Qt WebEngine starts) and warm (a new window each time),
//   and the memory of the whole process tree read while the preview is open.
// - Paste and typing: in fresh processes, the program's editor and a bare QScintilla with
//   the same settings (BareEditor), in turn.
// - The editor paths InsertAtCaret and capture + page + save, and the fragment check, in
//   this process.
//
// Options: --runs N (starts, previews, typing; default 21), --paste-runs N (default 5),
// --no-start, --no-preview, --no-paste, --no-typing, --no-editor.

#include "BareEditor.h"
#include "StartWatch.h"
#include "check/FragmentCheck.h"
#include "document/Capture.h"
#include "document/Page.h"
#include "platform/BrowserModule.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "platform/ShellOpener.h"
#include "snippets/FixedSnippets.h"
#include "ui/app/Startup.h"
#include "ui/design/WindowDesign.h"
#include "ui/editor/CodeChecker.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/MainWindowDesign.h"
#include "ui/windows/PreviewWindow.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *const OldModeVariable = "OSTRELHTML_SHARE_OPENGL_CONTEXTS";

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 cpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

// One field ("Pss:", "Rss:") of a process's smaps_rollup, in KiB.
qint64 smapsRollup(qint64 pid, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n);
    return -1;
}

std::string format(const char *fmt, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

// Repeated measurements of one figure.
struct Sample
{
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    bool empty() const { return values.empty(); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const
    {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double max() const
    {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
    // "12.3 ms [11.0..15.2]" for fmt "%.1f" and unit "ms".
    std::string spread(const char *fmt, const char *unit) const
    {
        return format(fmt, median()) + " " + unit + " [" + format(fmt, min()) + ".." +
               format(fmt, max()) + "]";
    }
};

// ---------------------------------------------------------------------------------------
// The table printed at the end.

struct Row
{
    std::string what;
    std::string figure;
    std::string target;
    std::string result; // PASS, MISS, or empty for a reference figure
};

std::vector<Row> rows;

void addRow(const std::string &what, const std::string &figure, const std::string &target = {},
            std::optional<bool> pass = {})
{
    rows.push_back({what, figure, target, pass ? (*pass ? "PASS" : "MISS") : ""});
}

void addRatioRow(const std::string &what, double ratio, double limit)
{
    addRow(what, format("%.2f x", ratio), format("<= %.2f x", limit), ratio <= limit);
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
        std::printf("%-*s  %-*s  %-*s  %s\n", int(w0), r.what.c_str(), int(w1), r.figure.c_str(),
                    int(w2), r.target.c_str(), r.result.c_str());
}

// ---------------------------------------------------------------------------------------
// Helpers of the child processes.

void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void waitUntilExposed(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The program as ui/main.cpp starts it.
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
            Services{messageBoxes, saveDialog, shellOpener, openDialog},
            platform::startFolder(QCoreApplication::applicationDirPath()));
        window->show();
        window->activateWindow();
    }
};

// The bare editor as ohe_floor shows it: a plain window with one QsciScintillaBase.
struct BareWindow
{
    QWidget window;
    QsciScintillaBase *editor = nullptr;

    BareWindow()
    {
        const ControlDesign *place = mainWindowDesign().find(QStringLiteral("代码编辑框1"));
        window.setFixedSize(mainWindowDesign().clientSize);
        editor = new QsciScintillaBase(&window);
        editor->setGeometry(place->left, place->top, place->width, place->height);
        configureBareEditor(*editor);
        editor->setFocus();
        window.show();
        window.activateWindow();
    }
};

// The editor under test in a paste or typing child: the program's or the bare one.
struct EditorUnderTest
{
    ProgramStart program;
    std::unique_ptr<BareWindow> bare;
    QWidget *window = nullptr;
    QsciScintillaBase *editor = nullptr;

    explicit EditorUnderTest(bool isProgram)
    {
        if (isProgram) {
            program.create();
            window = program.window.get();
            editor = &program.window->editor();
        } else {
            bare = std::make_unique<BareWindow>();
            window = &bare->window;
            editor = bare->editor;
        }
        waitUntilExposed(*window);
        settleFor(300);
    }
};

// HTML lines mixing Chinese and ASCII, as a forum post's source looks; `utf8Bytes` long in
// UTF-8, with `lineEnd` after each line (none: one single line).
QString postText(qsizetype utf8Bytes, const QString &lineEnd)
{
    const QString line = QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                        "border=0> 春江潮水连海平，海上明月共潮生。</P>") +
                         lineEnd;
    QString text;
    text.reserve(utf8Bytes);
    qsizetype bytes = 0;
    for (int i = 0; bytes < utf8Bytes; ++i) {
        const QString one = line.arg(i);
        text += one;
        bytes += one.toUtf8().size();
    }
    return text;
}

// While the editor finishes its work in the background (wrapping lines): how long until the
// process is idle, and the longest time the event loop was blocked meanwhile.
std::pair<double, double> followUntilIdle(int capMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestStall = 0, lastBusy = 0, idleSince = -1;
    qint64 cpuBefore = cpuNs();
    QEventLoop loop;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = cpuNs();
        // Busy: more than a tenth of the last quarter second on the CPU.
        if (cpu - cpuBefore > 25000000) {
            lastBusy = now;
            idleSince = -1;
        } else if (idleSince < 0) {
            idleSince = now;
        }
        cpuBefore = cpu;
        if ((idleSince >= 0 && now - idleSince >= 750) || now > capMs)
            loop.quit();
    });
    probe.start(10);
    tick.start(250);
    loop.exec();
    return {double(lastBusy), double(longestStall)};
}

// ---------------------------------------------------------------------------------------
// Child: paste. Prints "<click to caret shown ms> <document length> <busy after ms>
// <longest stall ms> <peak RSS KiB>", the peak read before the program's exit (which may
// keep a draft of the text) so that it is the paste's.

int runPasteChild(bool isProgram, int megabytes, bool follow, int argc, char **argv)
{
    if (isProgram)
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    EditorUnderTest under(isProgram);
    QGuiApplication::clipboard()->setText(postText(qsizetype(megabytes) * 1048576, "\n"));
    settleFor(200);

    const qint64 clickedAt = nowNs();
    if (isProgram) {
        qobject_cast<QAbstractButton *>(under.program.window->control(QStringLiteral("粘贴按钮1")))
            ->click();
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(under.editor, &press);
    }
    under.editor->viewport()->repaint();
    const double ms = (nowNs() - clickedAt) / 1e6;
    const long length = under.editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto [busy, stall] = follow ? followUntilIdle(300000) : std::pair<double, double>(-1, -1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld %.0f %.0f %ld\n", ms, length, busy, stall, usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Child: typing at the end of a 1 MB single line. Prints one time in ms per key, key press
// to the editor repainted.

int runTypingChild(bool isProgram, int keys, int argc, char **argv)
{
    if (isProgram)
        prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    EditorUnderTest under(isProgram);
    const QByteArray line = postText(1048576, QStringLiteral(" ")).toUtf8();
    under.editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                static_cast<unsigned long>(line.size()), line.constData());
    under.editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    under.editor->setFocus();
    followUntilIdle(60000);

    std::string out;
    for (int i = 0; i < keys; ++i) {
        const qint64 t0 = nowNs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(under.editor, &press);
        under.editor->viewport()->repaint();
        out += format("%.2f ", (nowNs() - t0) / 1e6);
        settleFor(50);
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Child: previews in one program process, new or old mode by the environment.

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
        if (up == self)
            total += std::max<qint64>(0, smapsRollup(it.key(), "Pss:"));
    }
    return total;
}

// The probe the post carries: a block of this colour, 200 x 40 pixels.
constexpr QRgb ProbeColour = 0x3060C0;

// Whether the browser's place on the X server shows the page: the probe block whole and the
// Chinese text's dark strokes.
bool pagePainted(PreviewWindow &preview)
{
    QWidget *place = preview.control(QStringLiteral("互联网浏览器1"));
    if (!place || !preview.windowHandle() || !preview.windowHandle()->isExposed())
        return false;
    const QPoint at = place->mapTo(&preview, QPoint(0, 0));
    const QImage shot =
        preview.screen()
            ->grabWindow(preview.winId(), at.x(), at.y(), place->width(), place->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    int probe = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            probe += (line[x] & 0xFFFFFF) == ProbeColour;
            dark += qGray(line[x]) < 64;
        }
    }
    return probe >= 200 * 40 && dark > 200;
}

// Clicks 实时预览1 and returns the time from the click to the page painted on the X server,
// or -1. `whileOpen` runs once the page is painted, before the window is closed.
double timePreviewClick(MainWindow &window, const std::function<void()> &whileOpen)
{
    qint64 paintedAt = 0;
    QTimer poll;
    poll.setInterval(4);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        if (!preview || paintedAt || !pagePainted(*preview))
            return;
        paintedAt = nowNs();
        poll.stop();
        if (whileOpen)
            whileOpen();
        preview->reject();
    });
    // A page that never paints is given up after 30 s.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget()))
            preview->reject();
    });
    auto *button = qobject_cast<QAbstractButton *>(window.control(QStringLiteral("实时预览1")));
    poll.start();
    giveUp.start(30000);
    const qint64 clickedAt = nowNs();
    button->click(); // returns once the preview window has closed
    return paintedAt > 0 ? (paintedAt - clickedAt) / 1e6 : -1;
}

// Prints "<cold ms> <idle PSS KiB> <program PSS KiB, preview open> <helpers PSS KiB, preview
// open> <warm ms>...".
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
    const qint64 idlePss = smapsRollup(QCoreApplication::applicationPid(), "Pss:");

    // A typical post (Chinese text, a picture from the web, not reachable here) and the probe.
    QTemporaryDir folder;
    window.workFolder().moveTo(folder.path());
    InsertAtCaret(
        window.editor(),
        platform::toEightBit(
            QStringLiteral(
                "<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n"
                "<P>春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明！</P>\r\n"
                "<DIV style=\"width:200px;height:40px;background:#3060C0\"></DIV>\r\n"
                "<IMG src=\"http://127.0.0.1:9/pic.jpg\" border=0>\r\n"))
            .value());

    qint64 programPss = -1, helpersPss = -1;
    const double cold = timePreviewClick(window, [&] {
        settleFor(1000);
        programPss = smapsRollup(QCoreApplication::applicationPid(), "Pss:");
        helpersPss = descendantsPss();
    });
    std::string line = format("%.1f", cold) + format(" %.0f", double(idlePss)) +
                       format(" %.0f", double(programPss)) + format(" %.0f", double(helpersPss));
    for (int i = 0; i < warmRuns; ++i) {
        settleFor(200);
        line += format(" %.1f", timePreviewClick(window, {}));
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Parent side.

// Starts this benchmark again with `args` (and `extraEnvironment`), returns what it printed,
// or nothing when it failed.
std::optional<std::string> spawnChild(std::vector<std::string> args,
                                      const std::vector<std::string> &extraEnvironment = {})
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // The browser's start-up chatter would bury the table; OHE_BENCH_VERBOSE=1 keeps it.
    if (!std::getenv("OHE_BENCH_VERBOSE"))
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    static const std::string self =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    std::vector<char *> argv{const_cast<char *>(self.c_str())};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program keeps drafts: each child a folder of its own, so that no child restores
    // what an earlier one typed or pasted.
    QTemporaryDir state;
    std::vector<std::string> env(extraEnvironment);
    env.push_back("XDG_STATE_HOME=" + QFile::encodeName(state.path()).toStdString());
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::vector<double> numbers(const std::string &text)
{
    std::vector<double> v;
    std::istringstream in(text);
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

std::vector<std::string> environmentWith(const std::string &extra = {})
{
    std::vector<std::string> env;
    if (!extra.empty())
        env.push_back(extra);
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

// The main window's Chinese texts drawn with Qt's fonts (the picture buttons' captions are
// part of their pictures), as ohe_floor --labels reads them.
std::string writeLabelFile(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("labels.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const ControlDesign &c : mainWindowDesign().controls) {
        if (c.kind != ControlKind::CaptionedPictureButton &&
            c.kind != ControlKind::TransparentLabel && c.kind != ControlKind::HyperlinkLabel)
            continue;
        QString text = c.qText();
        text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        file.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(c.left)
                       .arg(c.top)
                       .arg(c.width)
                       .arg(c.height)
                       .arg((c.flags & SongFont) ? 1 : 0)
                       .arg(text)
                       .toUtf8());
    }
    return path.toStdString();
}

void measureStartUp(int runs, const QString &folder)
{
    StartWatch watch;
    std::string why;
    if (!watch.open(&why)) {
        addRow("start-up", "not measured: " + why);
        return;
    }
    const WindowDesign &design = mainWindowDesign();
    const ControlDesign *editor = design.find(QStringLiteral("代码编辑框1"));
    std::vector<std::string> floorArgs{
        OHE_FLOOR_FILE,
        "--size",
        std::to_string(design.clientSize.width()),
        std::to_string(design.clientSize.height()),
        "--outer",
        std::to_string(design.outerSize.width()),
        std::to_string(design.outerSize.height()),
        "--editor",
        std::to_string(editor->left),
        std::to_string(editor->top),
        std::to_string(editor->width),
        std::to_string(editor->height),
    };
    std::vector<std::string> floorZhArgs = floorArgs;
    floorZhArgs.push_back("--labels");
    floorZhArgs.push_back(writeLabelFile(folder));

    struct Kind
    {
        const char *name;
        std::vector<std::string> argv;
        std::vector<std::string> env;
        Sample frame, cpu, pss, rss;
    };
    std::vector<Kind> kinds{
        {"bare window (floor)", floorArgs, environmentWith(), {}, {}, {}, {}},
        {"program", {OHE_PROGRAM_FILE}, environmentWith(), {}, {}, {}, {}},
        {"floor + the main window's Chinese texts as labels",
         floorZhArgs,
         environmentWith(),
         {},
         {},
         {},
         {}},
        {"program, old mode (OpenGL at start)",
         {OHE_PROGRAM_FILE},
         environmentWith(std::string(OldModeVariable) + "=1"),
         {},
         {},
         {},
         {}},
    };
    // The first start of each kind only fills the page cache.
    for (Kind &k : kinds)
        watch.measure(k.argv, k.env, &why);
    for (int i = 0; i < runs; ++i) {
        // Rotate the order so that drift on a shared machine hits every kind alike.
        for (size_t j = 0; j < kinds.size(); ++j) {
            Kind &k = kinds[(i + j) % kinds.size()];
            const auto f = watch.measure(k.argv, k.env, &why);
            if (!f) {
                std::fprintf(stderr, "a start failed: %s\n", why.c_str());
                continue;
            }
            k.frame.add(f->frameMs);
            k.cpu.add(f->cpuMs);
            k.pss.add(f->pssMiB);
            k.rss.add(f->rssMiB);
        }
    }
    const Kind &floor = kinds[0], &program = kinds[1], &floorZh = kinds[2], &old = kinds[3];
    if (floor.frame.empty() || program.frame.empty()) {
        addRow("start-up", "failed", "", false);
        return;
    }
    addRow("start-up, spawn to first frame on the X server", "");
    for (const Kind &k : kinds)
        addRow(std::string("  ") + k.name, k.frame.spread("%.0f", "ms"));
    addRatioRow("  program / floor", program.frame.median() / floor.frame.median(), 1.15);
    addRow("CPU time to first frame, for reference", "");
    for (const Kind &k : kinds)
        addRow(std::string("  ") + k.name, k.cpu.spread("%.0f", "ms"));
    addRow("idle memory (PSS)", "");
    for (const Kind &k : kinds)
        addRow(std::string("  ") + k.name, k.pss.spread("%.1f", "MiB"));
    if (!floorZh.pss.empty())
        addRatioRow("  program / (floor + Chinese labels)",
                    program.pss.median() / floorZh.pss.median(), 1.05);
    if (!old.pss.empty())
        addRow("  program / old mode, for reference",
               format("%.2f x", program.pss.median() / old.pss.median()));
    // PSS shares a library's pages among all processes that map it, the machine's other
    // programs included; RSS does not depend on them.
    addRow("idle memory (RSS), for reference", "");
    for (const Kind &k : kinds)
        addRow(std::string("  ") + k.name, k.rss.spread("%.1f", "MiB"));
}

void measurePreview(int runs, int warmRuns)
{
    struct Mode
    {
        const char *name;
        std::string env;
        Sample cold, warm, idlePss, programPss, helpersPss, treePss;
    } modes[2] = {{"program", {}, {}, {}, {}, {}, {}, {}},
                  {"old mode", std::string(OldModeVariable) + "=1", {}, {}, {}, {}, {}, {}}};
    for (int i = 0; i < runs; ++i) {
        for (int j = 0; j < 2; ++j) {
            Mode &m = modes[(i + j) % 2];
            std::vector<std::string> env;
            if (!m.env.empty())
                env.push_back(m.env);
            const auto child = spawnChild({"--preview", std::to_string(warmRuns)}, env);
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.size() < 4 || v[0] < 0 || v[2] < 0) {
                std::fprintf(stderr, "a preview run (%s) failed\n", m.name);
                continue;
            }
            m.cold.add(v[0]);
            m.idlePss.add(v[1] / 1024);
            m.programPss.add(v[2] / 1024);
            m.helpersPss.add(v[3] / 1024);
            m.treePss.add((v[2] + v[3]) / 1024);
            for (size_t k = 4; k < v.size(); ++k)
                if (v[k] >= 0)
                    m.warm.add(v[k]);
        }
    }
    const Mode &now = modes[0], &old = modes[1];
    if (now.cold.empty() || old.cold.empty()) {
        addRow("preview", "failed", "", false);
        return;
    }
    addRow("preview, click to page painted on the X server, cold", "");
    addRow("  program", now.cold.spread("%.0f", "ms"));
    addRow("  old mode", old.cold.spread("%.0f", "ms"));
    addRatioRow("  program / old mode", now.cold.median() / old.cold.median(), 0.8);
    addRow("preview, warm (a new window each time), for reference", "");
    addRow("  program", now.warm.spread("%.0f", "ms"));
    addRow("  old mode", old.warm.spread("%.0f", "ms"));
    addRow("PSS of the process tree with the preview open", "");
    addRow("  program", now.treePss.spread("%.1f", "MiB"));
    addRow("    of which the browser's helper processes", now.helpersPss.spread("%.1f", "MiB"));
    addRow("  old mode", old.treePss.spread("%.1f", "MiB"));
    addRow("    of which the browser's helper processes", old.helpersPss.spread("%.1f", "MiB"));
    addRatioRow("  program / old mode", now.treePss.median() / old.treePss.median(), 0.8);
}

void measurePaste(int runs, int megabytes, bool follow)
{
    struct Kind
    {
        const char *name;
        Sample ms, peak, busy, stall;
    } kinds[2] = {{"bare QScintilla", {}, {}, {}, {}}, {"program", {}, {}, {}, {}}};
    long lengths[2] = {-1, -1};
    for (int i = 0; i < runs; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            Kind &k = kinds[which];
            const auto child = spawnChild({"--paste", which ? "program" : "bare",
                                           std::to_string(megabytes), follow ? "follow" : "once"});
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.size() < 5) {
                std::fprintf(stderr, "a %d MB paste (%s) failed\n", megabytes, k.name);
                continue;
            }
            k.ms.add(v[0]);
            lengths[which] = long(v[1]);
            k.peak.add(v[4] / 1024);
            if (follow) {
                k.busy.add(v[2] / 1000);
                k.stall.add(v[3]);
            }
        }
    }
    const Kind &bare = kinds[0], &program = kinds[1];
    const std::string size = std::to_string(megabytes) + " MB";
    if (bare.ms.empty() || program.ms.empty()) {
        addRow("paste of " + size, "failed", "", false);
        return;
    }
    // Both must hold the same text: the program's own paste may not lose or add anything.
    addRow("paste of " + size + ", click to caret shown" +
               (lengths[0] == lengths[1] ? "" : " (DOCUMENTS DIFFER)"),
           "");
    addRow("  bare QScintilla", bare.ms.spread("%.0f", "ms"));
    addRow("  program", program.ms.spread("%.0f", "ms"));
    addRatioRow("  program / bare", program.ms.median() / bare.ms.median(), 3.0);
    if (follow) {
        addRow("  then busy wrapping lines in the background: bare", bare.busy.spread("%.1f", "s"));
        addRow("  then busy wrapping lines in the background: program",
               program.busy.spread("%.1f", "s"));
        addRow("  longest UI stall meanwhile: bare", bare.stall.spread("%.0f", "ms"));
        addRow("  longest UI stall meanwhile: program", program.stall.spread("%.0f", "ms"));
    }
    addRow("  peak RSS: bare", bare.peak.spread("%.0f", "MiB"));
    addRow("  peak RSS: program", program.peak.spread("%.0f", "MiB"));
    if (megabytes >= 100) {
        addRatioRow("  peak RSS program / bare", program.peak.median() / bare.peak.median(), 1.5);
        // What the program does after such a paste (wrapping lines, checking the fragment,
        // keeping a draft) until it is idle: once, in the program only, since the bare editor
        // takes far longer to wrap 100 MB in the background.
        const auto child = spawnChild({"--paste", "program", std::to_string(megabytes), "follow"});
        const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
        if (v.size() >= 5) {
            addRow("  then the program's own work until idle, once: busy",
                   format("%.0f s", v[2] / 1000));
            addRow("    longest UI stall meanwhile", format("%.0f ms", v[3]));
            addRow("    peak RSS, the paste and that work", format("%.0f MiB", v[4] / 1024));
        }
    }
}

void measureTyping(int runs)
{
    Sample kinds[2];
    const int keysPerProcess = 7;
    const int processes = std::max(1, (runs + keysPerProcess - 1) / keysPerProcess);
    for (int i = 0; i < processes; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            const auto child =
                spawnChild({"--type", which ? "program" : "bare", std::to_string(keysPerProcess)});
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.empty())
                std::fprintf(stderr, "a typing run failed\n");
            for (double ms : v)
                kinds[which].add(ms);
        }
    }
    if (kinds[0].empty() || kinds[1].empty()) {
        addRow("typing", "failed", "", false);
        return;
    }
    addRow("typing at the end of a 1 MB single line, per key to repainted", "");
    addRow("  bare QScintilla", kinds[0].spread("%.0f", "ms"));
    addRow("  program", kinds[1].spread("%.0f", "ms"));
    addRatioRow("  program / bare", kinds[1].median() / kinds[0].median(), 1.5);
}

// The bare editor must answer as the program's does, or the comparisons compare other things.
void checkBareEditorSettings(platform::ScintillaEditor &program)
{
    BareWindow bare;
    using S = QsciScintillaBase;
    // Asked as the widget underneath, message by message, as the bare editor is.
    QsciScintillaBase &programWidget = program;
    const struct
    {
        unsigned message;
        unsigned long wParam;
    } queries[] = {
        {S::SCI_GETMARGINTYPEN, 0},
        {S::SCI_GETMARGINWIDTHN, 0},
        {S::SCI_GETMARGINWIDTHN, 1},
        {S::SCI_GETREADONLY, 0},
        {S::SCI_GETHSCROLLBAR, 0},
        {S::SCI_GETVSCROLLBAR, 0},
        {S::SCI_GETVIEWWS, 0},
        {S::SCI_GETCURSOR, 0},
        {S::SCI_GETEOLMODE, 0},
        {S::SCI_GETVIEWEOL, 0},
        {S::SCI_GETCARETFORE, 0},
        {S::SCI_GETCARETLINEVISIBLE, 0},
        {S::SCI_GETCARETLINEBACK, 0},
        {S::SCI_GETINDENTATIONGUIDES, 0},
        {S::SCI_GETWRAPMODE, 0},
        {S::SCI_GETCARETPERIOD, 0},
        {S::SCI_GETCARETWIDTH, 0},
        {S::SCI_GETCODEPAGE, 0},
        {S::SCI_STYLEGETSIZE, 1},
        {S::SCI_STYLEGETFORE, 6},
        {S::SCI_GETPASTECONVERTENDINGS, 0},
        {S::SCI_GETLAYOUTCACHE, 0},
    };
    std::string differing;
    for (const auto &q : queries)
        if (bare.editor->SendScintilla(q.message, q.wParam) !=
            programWidget.SendScintilla(q.message, q.wParam))
            differing += " " + std::to_string(q.message);
    for (unsigned long style : {0, 1, 6}) {
        char fontBare[64] = {}, fontProgram[64] = {};
        bare.editor->SendScintilla(S::SCI_STYLEGETFONT, style, fontBare);
        programWidget.SendScintilla(S::SCI_STYLEGETFONT, style, fontProgram);
        if (std::strcmp(fontBare, fontProgram) != 0)
            differing += " font of style " + std::to_string(style);
    }
    addRow("bare QScintilla has the program's editor settings",
           differing.empty() ? "yes" : "NO, messages" + differing, "same", differing.empty());
}

// About 5 MB of 8-bit text: HTML lines mixing Chinese and ASCII, CR LF line ends.
QByteArray fiveMegabyteDocument()
{
    const QByteArray line =
        platform::toEightBit(QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                            "border=0> 春江潮水连海平，海上明月共潮生。</P>\r\n"))
            .value();
    QByteArray text;
    const qsizetype size = 5 * 1024 * 1024;
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray(line).replace("%1", QByteArray::number(i));
    return text;
}

void measureInsert(MainWindow &window, const QByteArray &document, int runs)
{
    platform::ScintillaEditor &editor = window.editor();
    ClearAll(editor);
    InsertAtCaret(editor, document);
    QCoreApplication::processEvents();
    const long lines =
        static_cast<QsciScintillaBase &>(editor).SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    std::mt19937 random(7);
    Sample call, withFrame;
    for (int i = 0; i < runs; ++i) {
        // A line start is always a character boundary.
        const long line = long(random() % unsigned(lines));
        static_cast<QsciScintillaBase &>(editor).SendScintilla(
            QsciScintillaBase::SCI_SETEMPTYSELECTION,
            static_cast<unsigned long>(editor.positionFromLine(line)));
        QCoreApplication::processEvents();
        const qint64 t0 = nowNs();
        InsertAtCaret(editor, FixedSnippets::FullScreenDiv);
        const qint64 t1 = nowNs();
        editor.viewport()->repaint();
        const qint64 t2 = nowNs();
        call.add((t1 - t0) / 1e6);
        withFrame.add((t2 - t0) / 1e6);
    }
    // The target of this and of capture + save is "no worse than before", which one run of
    // this benchmark cannot see: an earlier build's benchmark, run beside it, can.
    addRow("InsertAtCaret of the DIV template into 5 MB", call.spread("%.2f", "ms"),
           "no worse than before");
    addRow("  the same, with the editor repainted", withFrame.spread("%.2f", "ms"));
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
    Sample total, capture;
    bool bytesRight = true;
    for (int i = 0; i < runs; ++i) {
        const qint64 t0 = nowNs();
        const QByteArray text =
            CaptureEditorText(editor, window.capturedTextBox()).value_or("<conversion failed>");
        const qint64 t1 = nowNs();
        const platform::Result<void> written = platform::writeFileAtomically(
            path, BuildPage(window.capturedTextBox().text(), PageVariant::Save));
        const qint64 t2 = nowNs();
        total.add((t2 - t0) / 1e6);
        capture.add((t1 - t0) / 1e6);
        bytesRight = bytesRight && written.has_value() && text == document &&
                     QFileInfo(path).size() == 398 + document.size() + 22;
        QCoreApplication::processEvents();
    }
    addRow(std::string("capture + page + save of 5 MB") + (bytesRight ? "" : " (BYTES WRONG)"),
           total.spread("%.1f", "ms"), "no worse than before",
           bytesRight ? std::optional<bool>() : std::optional<bool>(false));
    addRow("  of which CaptureEditorText", capture.spread("%.1f", "ms"));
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
    Sample ms, cpuMs;
    size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const qint64 t0 = nowNs();
        found = checkFragment(post, formats).size();
        ms.add((nowNs() - t0) / 1e6);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        cpuMs.add((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
    }
    addRow("fragment check of a 1 MB post (" + std::to_string(found) + " findings)",
           ms.spread("%.0f", "ms"), "<= 200 ms", ms.median() <= 200);
    // Less disturbed than wall time when the machine is busy.
    addRow("  its CPU time", cpuMs.spread("%.0f", "ms"));
}

// Children and this process get a home of their own (no draft or setting of anyone's), the
// program's fontconfig file, and the X server (not the offscreen platform).
void prepareEnvironment(const QString &folder)
{
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        setenv(name, QFile::encodeName(path).constData(), 1);
    }
    const QString runtime = QDir(folder).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    chmod(QFile::encodeName(runtime).constData(), 0700);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
    setenv("FONTCONFIG_FILE", OHE_BENCH_PROGRAM_FOLDER "/ostrelhtml-fonts.conf", 0);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv(OldModeVariable);
}

int runBenchmarks(int argc, char **argv)
{
    int runs = 21, pasteRuns = 5;
    bool starts = true, previews = true, pastes = true, typing = true, editor = true;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--runs") == 0 && hasValue)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--paste-runs") == 0 && hasValue)
            pasteRuns = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--no-start") == 0)
            starts = false;
        else if (std::strcmp(argv[i], "--no-preview") == 0)
            previews = false;
        else if (std::strcmp(argv[i], "--no-paste") == 0)
            pastes = false;
        else if (std::strcmp(argv[i], "--no-typing") == 0)
            typing = false;
        else if (std::strcmp(argv[i], "--no-editor") == 0)
            editor = false;
    }
    const auto say = [](const std::string &what) {
        std::printf("%s\n", what.c_str());
        std::fflush(stdout);
    };

    QTemporaryDir folder;
    prepareEnvironment(folder.path());

    // Start-ups first, before this process maps and touches Qt's pages itself: pages it
    // shares with a child lower the child's PSS.
    if (starts) {
        say("measuring " + std::to_string(runs) + " starts of each kind...");
        measureStartUp(runs, folder.path());
    }
    if (previews) {
        say("measuring " + std::to_string(runs) +
            " previews in each mode, each in a fresh program...");
        measurePreview(runs, 5);
    }
    if (pastes) {
        say("measuring " + std::to_string(pasteRuns) + " pastes of 5 MB and of 100 MB...");
        measurePaste(pasteRuns, 5, true);
        measurePaste(pasteRuns, 100, false);
    }
    if (typing) {
        say("measuring typing at the end of a 1 MB line...");
        measureTyping(runs);
    }

    if (editor || pastes || typing) {
        QApplication app(argc, argv);
        // Nothing measured here opens a box or a dialog.
        platform::SystemMessageBoxes messageBoxes;
        platform::SystemSaveFileDialog saveDialog;
        platform::DesktopShellOpener shellOpener;
        platform::SystemOpenFileDialog openDialog;
        MainWindow window(Services{messageBoxes, saveDialog, shellOpener, openDialog},
                          platform::startFolder(QCoreApplication::applicationDirPath()));
        window.show();
        waitUntilExposed(window);
        checkBareEditorSettings(window.editor());
        if (editor) {
            const QByteArray document = fiveMegabyteDocument();
            say(format("measuring the editor paths on a %.1f MB document...",
                       document.size() / 1048576.0));
            // Single inserts are short: many, so the median is not one busy moment's.
            measureInsert(window, document, std::max(runs, 201));
            measureCaptureAndSave(window, document, runs);
            measureFragmentCheck(runs);
        }
    }

    std::printf("\nmedian [min..max] on this machine (%ld cores):\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    printRows();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return runPreviewChild(std::atoi(argv[2]), argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--paste") == 0)
        return runPasteChild(std::strcmp(argv[2], "program") == 0, std::atoi(argv[3]),
                             std::strcmp(argv[4], "follow") == 0, argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--type") == 0)
        return runTypingChild(std::strcmp(argv[2], "program") == 0, std::atoi(argv[3]), argc, argv);
    return runBenchmarks(argc, argv);
}
