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
// - The editor paths InsertAtCaret and capture + page + save, the fragment check, and
//   我的片段 on a library of 600 snippets of 1 MB, in this process.
//
// Options: --runs N (starts, previews, typing; default 21), --paste-runs N (default 5),
// --no-start, --no-preview, --no-paste, --no-typing, --no-editor, --only-keys-after-paste.

#include "BenchSupport.h"

namespace {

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
    bool onlyKeys = false;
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
        else if (std::strcmp(argv[i], "--only-keys-after-paste") == 0)
            onlyKeys = true;
        else if (std::strcmp(argv[i], "--no-typing") == 0)
            typing = false;
        else if (std::strcmp(argv[i], "--no-editor") == 0)
            editor = false;
    }
    if (onlyKeys)
        starts = previews = typing = editor = false;
    const auto say = [](const std::string &what) {
        std::printf("%s\n", what.c_str());
        std::fflush(stdout);
    };

    QTemporaryDir folder;
    prepareEnvironment(folder.path());
    Report report;

    // Start-ups first, before this process maps and touches Qt's pages itself: pages it
    // shares with a child lower the child's PSS.
    if (starts) {
        say("measuring " + std::to_string(runs) + " starts of each kind...");
        measureStartUp(report, runs, folder.path());
    }
    if (previews) {
        say("measuring " + std::to_string(runs) +
            " previews in each mode, each in a fresh program...");
        measurePreview(report, runs, 5);
    }
    if (pastes) {
        if (!onlyKeys) {
            say("measuring " + std::to_string(pasteRuns) + " pastes of 5 MB and of 100 MB...");
            measurePaste(report, pasteRuns, 5, true);
            measurePaste(report, pasteRuns, 100, false);
        }
        say("measuring keys after " + std::to_string(pasteRuns) + " pastes of 100 MB...");
        measureKeysAfterPaste(report, pasteRuns, 100, 10);
    }
    if (typing) {
        say("measuring typing at the end of a 1 MB line...");
        measureTyping(report, runs);
    }

    if (editor || pastes || typing) {
        QApplication app(argc, argv);
        // Nothing measured here opens a box or a dialog.
        ProgramStart program;
        program.create();
        MainWindow &window = *program.window;
        waitUntilExposed(window);
        checkBareEditorSettings(report, window.editor());
        if (editor) {
            const QByteArray document = fiveMegabyteDocument();
            say(format("measuring the editor paths on a %.1f MB document...",
                       document.size() / 1048576.0));
            // Single inserts are short: many, so the median is not one busy moment's.
            measureInsert(report, window, document, std::max(runs, 201));
            measureCaptureAndSave(report, window, document, runs);
            measureFragmentCheck(report, runs);
            say("measuring 我的片段 on 600 snippets of 1 MB...");
            measureSnippetLibrary(report, window, std::min(runs, 5));
        }
    }

    std::printf("\nmedian [min..max] on this machine (%ld cores):\n",
                sysconf(_SC_NPROCESSORS_ONLN));
    report.print();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--follow-memory") == 0)
        return runFollowMemoryChild(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0)
        return runPreviewChild(std::atoi(argv[2]), argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--paste") == 0)
        return runPasteChild(std::strcmp(argv[2], "program") == 0, std::atoi(argv[3]),
                             std::strcmp(argv[4], "follow") == 0, argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--keys-after-paste") == 0)
        return runKeysAfterPasteChild(std::strcmp(argv[2], "program") == 0, std::atoi(argv[3]),
                                      std::atoi(argv[4]), argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--type") == 0)
        return runTypingChild(std::strcmp(argv[2], "program") == 0, std::atoi(argv[3]), argc, argv);
    return runBenchmarks(argc, argv);
}
