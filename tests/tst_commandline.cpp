// The command line: what a list of arguments asks for, and what the built program does with
// help, version and wrong arguments: answer and exit by itself, without a window and, for help
// and version, without a display.
#include "TemporaryHome.h"
#include "platform/GraphicalDisplay.h"
#include "ui/app/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void toolkitOptionsSetAside_data();
    void toolkitOptionsSetAside();
    void program_data();
    void program();
    void helpColumnsLineUp();
    void displayFound_data();
    void displayFound();
};

using Action = CommandLineRequest::Action;
// Registers the enum with Qt's meta-type system, which QTest::addColumn<Action> and QFETCH need to
// store and read it in a data row.
Q_DECLARE_METATYPE(CommandLineRequest::Action)

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file"); // relative to the current directory at parse time
    // A fragment that the error text must contain. It is left empty for rows whose action is not
    // Refuse, since those must leave the error empty.
    QTest::addColumn<QString>("errorNames");

    // No arguments means Run with no file: an empty file column stands for a null QString in
    // request.file.
    QTest::newRow("nothing") << QStringList() << Action::Run << QString() << QString();
    // A relative name with Han characters must come back unchanged, only made absolute against the
    // current directory.
    QTest::newRow("relative file")
        << QStringList{"第二帖.html"} << Action::Run << "第二帖.html" << QString();
    // The parsed path must come back with the ".." step removed: "posts/../posts/a.htm" is
    // expected as "<folder>/posts/a.htm". The file need not exist, since the temporary folder is
    // empty.
    QTest::newRow("file in a subfolder")
        << QStringList{"posts/../posts/a.htm"} << Action::Run << "posts/a.htm" << QString();
    // QDir::absoluteFilePath leaves an absolute path as it is, so the expected file here is
    // "/srv/page.htm" itself.
    QTest::newRow("absolute file")
        << QStringList{"/srv/page.htm"} << Action::Run << "/srv/page.htm" << QString();
    // Once "--" has been seen, "--help" is taken as a file name and not as the help option.
    QTest::newRow("a file named like an option, after --")
        << QStringList{"--", "--help"} << Action::Run << "--help" << QString();
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << QString() << QString();
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << QString() << QString();
    QTest::newRow("-help") << QStringList{"-help"} << Action::ShowHelp << QString() << QString();
    // Help wins over a file and even over an unknown option: the action is ShowHelp and the error
    // stays empty.
    QTest::newRow("help beats a file and an unknown option")
        << QStringList{"a.htm", "--frobnicate", "-h"} << Action::ShowHelp << QString() << QString();
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << QString()
                               << QString();
    // Version is chosen even when it comes after a file name.
    QTest::newRow("-v after a file")
        << QStringList{"a.htm", "-v"} << Action::ShowVersion << QString() << QString();
    // The fragment includes the curly quotes, so the message must name the option exactly as
    // given, between those quotes.
    QTest::newRow("unknown long option")
        << QStringList{"--frobnicate"} << Action::Refuse << QString() << "“--frobnicate”";
    // An unknown option is reported whole, with its joined value, even when a valid file comes
    // before it.
    QTest::newRow("unknown option with a value")
        << QStringList{"a.htm", "--size=3"} << Action::Refuse << QString() << "“--size=3”";
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x"} << Action::Refuse << QString() << "“-x”";
    // Two file names are refused, and the message must carry the count "2 个" rather than name an
    // option.
    QTest::newRow("two files") << QStringList{"a.htm", "b.htm"} << Action::Refuse << QString()
                               << "2 个";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(QString, errorNames);

    // The parse runs with an empty temporary folder as the current directory, so relative names
    // resolve against a known place. The old directory is restored before any comparison, so a
    // failed check does not leave the process inside a folder that is removed when `folder` goes
    // out of scope.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // The program name goes first, as in argv, so parseCommandLine sees the same shape of list
    // that main passes it.
    const CommandLineRequest request =
        parseCommandLine(QStringList{QStringLiteral("ostrelhtml")} + arguments);
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(request.action, action);
    // The expected file is rebuilt the same way: "第二帖.html" becomes "<folder>/第二帖.html". An empty
    // column expects a null QString.
    QCOMPARE(request.file, file.isEmpty() ? QString() : QDir(folder.path()).absoluteFilePath(file));
    // On failure, the actual error text is printed, to show what the message said instead.
    if (action == Action::Refuse)
        QVERIFY2(request.error.contains(errorNames), qPrintable(request.error));
    else
        QVERIFY(request.error.isEmpty());
}

void TestCommandLine::toolkitOptionsSetAside_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    // An option that takes a value is removed together with its value, whether it has one dash or
    // two: "-platform offscreen" and "--style fusion" both go.
    QTest::newRow("options with a value, one dash or two")
        << QStringList{"-platform", "offscreen", "--style", "fusion", "a.htm"}
        << QStringList{"a.htm"};
    // Value-less toolkit options ("-reverse", "--sync") and a value joined with "="
    // ("-style=fusion") are removed on their own, and only "a.htm" is left.
    QTest::newRow("options alone and joined values")
        << QStringList{"-reverse", "-style=fusion", "a.htm", "--sync"} << QStringList{"a.htm"};
    // In this row the list is expected back unchanged, "-platform=offscreen" included.
    QTest::newRow("the program's own and unknown options stay")
        << QStringList{"-h", "--frobnicate", "-platform=offscreen"}
        << QStringList{"-h", "--frobnicate", "-platform=offscreen"};
    // "-style" with nothing after it has no value to take, and it is expected to stay in the list.
    QTest::newRow("a value-taking option at the end stays")
        << QStringList{"a.htm", "-style"} << QStringList{"a.htm", "-style"};
    // After "--" nothing is removed, "--" included, so words that look like toolkit options reach
    // the parser as file names.
    QTest::newRow("after --, files only") << QStringList{"--", "-reverse", "-style", "x"}
                                          << QStringList{"--", "-reverse", "-style", "x"};
}

void TestCommandLine::toolkitOptionsSetAside()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    const QString program = QStringLiteral("ostrelhtml");
    // The program name is put on both sides, so it must come through first and untouched.
    QCOMPARE(withoutToolkitOptions(QStringList{program} + arguments), QStringList{program} + kept);
}

void TestCommandLine::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");      // what standard output begins with
    QTest::addColumn<QString>("errorOutput"); // what standard error contains

    // Help output must begin with this line, and refusals write it to standard error after their
    // message.
    const QString usage = QStringLiteral("用法：ostrelhtml [选项] [文件]\n");
    // OHE_VERSION is a build-time macro holding the version string.
    const QString version = QStringLiteral("ostrelhtml %1\n").arg(QStringLiteral(OHE_VERSION));
    // No display in any row: help, version and refusals must not need one, and Qt's own
    // options (-platform, -style, ...) must not count as unknown.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    // A refusal exits with 2, writes nothing to standard output, and puts its message (program
    // name, quoted option) and then the usage on standard error.
    QTest::newRow("unknown option")
        << QStringList{"-platform", "offscreen", "--frobnicate"} << 2 << QString()
        << "ostrelhtml：未知的选项“--frobnicate”。\n" + usage;
    // "-platform" and "-style" with their values and "-reverse" must be set aside first, so "-x"
    // is the option named.
    QTest::newRow("Qt's options before an unknown one")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse", "-x"} << 2
        << QString() << "ostrelhtml：未知的选项“-x”。\n" + usage;
    // Two files with a platform given: only the usage is checked on standard error.
    QTest::newRow("two files") << QStringList{"-platform", "offscreen", "a.htm", "b.htm"} << 2
                               << QString() << usage;
    // With no display variable and no -platform, a refusal must still end with 2 and its message,
    // so the arguments are judged before any display check.
    QTest::newRow("unknown option without a platform")
        << QStringList{"--frobnicate"} << 2 << QString()
        << "ostrelhtml：未知的选项“--frobnicate”。\n" + usage;
    QTest::newRow("Qt's options without a platform, then an unknown one")
        << QStringList{"-style", "fusion", "--reverse", "a.htm", "-x"} << 2 << QString()
        << "ostrelhtml：未知的选项“-x”。\n" + usage;
    // Here standard error must name the count of files.
    QTest::newRow("two files without a platform")
        << QStringList{"a.htm", "b.htm"} << 2 << QString() << "2 个";
    // Starting a window without a display: a plain word in both languages and an exit code,
    // not Qt's abort.
    QTest::newRow("no display") << QStringList{} << 1 << QString() << noDisplayMessage();
    // A valid file does not change the outcome: with nothing to refuse and no display, the program
    // exits with 1 and prints noDisplayMessage().
    QTest::newRow("a file, no display")
        << QStringList{"a.htm"} << 1 << QString() << noDisplayMessage();
}

void TestCommandLine::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);

    const TemporaryHome home; // the child inherits it
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These are the three variables that displayFound's rows count as a display, so the child
    // finds none, whatever the test machine has.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    // OHE_PROGRAM_FILE is a build-time macro holding the path of the built program.
    program.start(QStringLiteral(OHE_PROGRAM_FILE), arguments);
    QVERIFY(program.waitForStarted());
    // A window would keep the program running: it must end by itself.
    const bool ended = program.waitForFinished(30000);
    // The child is killed before the check fails, so a program left running does not outlive the
    // failed test.
    if (!ended)
        program.kill();
    QVERIFY2(ended, "the program did not end by itself");
    // NormalExit rules out a crash or an abort, which QProcess reports as CrashExit whatever the
    // exit code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == exitCode, qPrintable(err));
    // An empty expected stream means the stream must really be empty: help and version write
    // nothing to standard error, and refusals write nothing to standard output.
    if (output.isEmpty())
        QCOMPARE(out, QString());
    else
        QVERIFY2(out.startsWith(output), qPrintable(out));
    if (errorOutput.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(errorOutput), qPrintable(err));
}

// In a terminal a Han character takes two columns: every description starts in one column.
void TestCommandLine::helpColumnsLineUp()
{
    // The lambda counts every QChar at or above U+2E80 as two terminal columns and all others as
    // one, so "ab中" is 4 wide.
    const auto columns = [](const QString &text) {
        int width = 0;
        for (QChar c : text)
            width += c.unicode() >= 0x2E80 ? 2 : 1;
        return width;
    };
    QList<int> starts;
    for (const QString &line : commandLineHelp().split(QLatin1Char('\n'))) {
        // Only lines indented by two spaces are option lines, and headings and the usage line are
        // skipped.
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        // The description starts after the first run of two spaces found from index 2, so single
        // spaces inside an option's names do not end it.
        const int gap = line.indexOf(QStringLiteral("  "), 2);
        // A gap of -1 (no description) or of 2 (more than two spaces of indent) fails the check
        // here.
        QVERIFY2(gap > 2, qPrintable(line));
        int start = gap;
        // For example, "  -h, --help    …" has its gap at 12 and its description at index 16. Its
        // column is measured on the text before it, so Han characters in the option part count
        // double.
        while (line.at(start) == QLatin1Char(' '))
            ++start;
        starts << columns(line.left(start));
    }
    // Every start is compared with the first, so all three descriptions must begin in the same
    // column.
    QCOMPARE(starts.size(), 3); // -h, -v and the file
    QCOMPARE(starts.count(starts.first()), starts.size());
}

void TestCommandLine::displayFound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");

    // With no arguments and an empty environment, no display is found.
    QTest::newRow("nothing") << QStringList{} << QString() << QString() << false;
    // DISPLAY set but empty counts as no display.
    QTest::newRow("empty DISPLAY") << QStringList{} << "DISPLAY" << QString() << false;
    QTest::newRow("X11") << QStringList{} << "DISPLAY"
                         << ":0" << true;
    QTest::newRow("Wayland") << QStringList{} << "WAYLAND_DISPLAY"
                             << "wayland-0" << true;
    // Any QT_QPA_PLATFORM value counts, even "offscreen", which needs no window system.
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << "QT_QPA_PLATFORM"
                                     << "offscreen" << true;
    // A -platform option with a value counts like QT_QPA_PLATFORM.
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << QString() << QString()
                               << true;
    // The joined form with two dashes counts too.
    QTest::newRow("--platform=") << QStringList{"--platform=vnc"} << QString() << QString() << true;
    // "-platform" with no value after it does not count.
    QTest::newRow("-platform without a value")
        << QStringList{"-platform"} << QString() << QString() << false;
    // After "--", "-platform" is a file name and is not read as the option.
    QTest::newRow("a file named like the option")
        << QStringList{"--", "-platform", "x"} << QString() << QString() << false;
    // A variable outside the three does not count, whatever its value.
    QTest::newRow("another variable") << QStringList{} << "XDG_SESSION_TYPE"
                                      << "tty" << false;
}

void TestCommandLine::displayFound()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, found);

    // The environment is a hash built here, not the process's, so each row's answer does not
    // depend on the machine running the tests.
    QHash<QString, QString> environment;
    // An empty variable column leaves the hash empty. "empty DISPLAY" inserts DISPLAY with a null
    // value.
    if (!variable.isEmpty())
        environment.insert(variable, value);
    QCOMPARE(
        platform::graphicalDisplayAvailable(QStringList{"ostrelhtml"} + arguments, environment),
        found);
}

// QTEST_GUILESS_MAIN makes a QCoreApplication, so this test itself needs no display. The
// window-starting rows run the program as a child.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
