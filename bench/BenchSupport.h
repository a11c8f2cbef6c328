#pragma once

// What the benchmark's parts share: clocks, samples and the report, the program and the bare
// editor as the children start them, and starting a child.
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
#include "ui/windows/FollowPreviewWindow.h"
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

inline const char *const OldModeVariable = "OSTRELHTML_SHARE_OPENGL_CONTEXTS";

qint64 nowNs();

qint64 cpuNs();

// One field ("Pss:", "Rss:") of a process's smaps_rollup, in KiB.
qint64 smapsRollup(qint64 pid, const char *field);

std::string format(const char *fmt, double value);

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
// Helpers of the child processes.

void settleFor(int ms);

void waitUntilExposed(QWidget &window);

// The program as ui/app/main.cpp starts it, through the same functions.
struct ProgramStart
{
    ProgramServices services;
    std::unique_ptr<MainWindow> window;

    void create()
    {
        prepareApplication();
        window = startMainWindow(services);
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
QString postText(qsizetype utf8Bytes, const QString &lineEnd);

// While the editor finishes its work in the background (wrapping lines): how long until the
// process is idle, and the longest time the event loop was blocked meanwhile.
std::pair<double, double> followUntilIdle(int capMs);

// ---------------------------------------------------------------------------------------
// Parent side.

// Starts this benchmark again with `args` (and `extraEnvironment`), returns what it printed,
// or nothing when it failed.
std::optional<std::string> spawnChild(std::vector<std::string> args,
                                      const std::vector<std::string> &extraEnvironment = {});

std::vector<double> numbers(const std::string &text);

std::vector<std::string> environmentWith(const std::string &extra = {});

// The table printed at the end, one row per figure.
class Report
{
public:
    // A figure; `pass` set for a figure with a target (PASS or MISS), unset for a reference.
    void addRow(const std::string &what, const std::string &figure, const std::string &target = {},
                std::optional<bool> pass = {});
    void addRatioRow(const std::string &what, double ratio, double limit);
    void print() const;

private:
    struct Row
    {
        std::string what;
        std::string figure;
        std::string target;
        std::string result; // PASS, MISS, or empty for a reference figure
    };
    std::vector<Row> m_rows;
};

// What each part measures, one file each: start-up (StartUpBench.cpp), the preview
// (PreviewBench.cpp), and the editor's paths, paste and typing (EditorBench.cpp).
void measureStartUp(Report &report, int runs, const QString &folder);
void measurePreview(Report &report, int runs, int warmRuns);
void measurePaste(Report &report, int runs, int megabytes, bool follow);
void measureKeysAfterPaste(Report &report, int runs, int megabytes, int seconds);
void measureTyping(Report &report, int runs);
void checkBareEditorSettings(Report &report, platform::ScintillaEditor &program);
QByteArray fiveMegabyteDocument();
void measureInsert(Report &report, MainWindow &window, const QByteArray &document, int runs);
void measureCaptureAndSave(Report &report, MainWindow &window, const QByteArray &document,
                           int runs);
void measureFragmentCheck(Report &report, int runs);
// 我的片段 on a large library (LibraryBench.cpp).
void measureSnippetLibrary(Report &report, MainWindow &window, int runs);

// The child processes the measurements start: this program again, with an option.
int runPasteChild(bool isProgram, int megabytes, bool follow, int argc, char **argv);
int runKeysAfterPasteChild(bool isProgram, int megabytes, int seconds, int argc, char **argv);
int runTypingChild(bool isProgram, int keys, int argc, char **argv);
int runPreviewChild(int warmRuns, int argc, char **argv);
int runFollowMemoryChild(int argc, char **argv);
