#pragma once

#include <QString>
#include <QStringList>

// The command line: `ostrelhtml [选项] [文件]`.

struct CommandLineRequest
{
    enum class Action
    {
        Run,         // start the window, opening `file` when one is given
        ShowHelp,    // -h, --help
        ShowVersion, // -v, --version
        Refuse,      // an unknown option or more than one file
    };
    Action action = Action::Run;
    QString file;  // Run: absolute path of the file to open; empty when none is given
    QString error; // Refuse: what is wrong, in Chinese

    // Help, version and a refusal end the process before any window or display is needed.
    bool answersAtOnce() const { return action != Action::Run; }
};

// `arguments` as QCoreApplication::arguments() gives them, the program first. Help and version
// win over anything else on the line. A relative file is made absolute against the current
// directory, where the user started the program.
CommandLineRequest parseCommandLine(const QStringList &arguments);

// The arguments as main() received them, for a parse before the application object exists.
QStringList argumentsOf(int argc, char **argv);

// The arguments without the options Qt's application object takes for itself (-platform
// offscreen, -style fusion, -reverse, ...), so that a parse before that object exists, which
// needs no display, refuses only what the program itself would refuse.
QStringList withoutToolkitOptions(const QStringList &arguments);

// What --help prints: usage, options and argument, in Chinese.
QString commandLineHelp();

// What --version prints: "ostrelhtml" and the version the build was configured with.
QString versionLine();

// Answers a request that needs no window: help or version on standard output (exit code 0),
// a refusal and the usage on standard error (exit code 2). Returns the exit code.
int answerWithoutWindow(const CommandLineRequest &request);

// Without a graphical display the program cannot open its window: it says so on standard
// error, in Chinese and in English, and ends with this code.
inline constexpr int noDisplayExitCode = 1;

// What it says then.
QString noDisplayMessage();

// Says it on standard error. Returns noDisplayExitCode.
int answerWithoutDisplay();
