/*
 * Parses the program's command line and answers help, version, refusal and a missing display on
 * the terminal before any window opens. parseCommandLine turns the arguments, after
 * withoutToolkitOptions has removed Qt's own options, into a CommandLineRequest.
 * answerWithoutWindow prints the answer to any request other than Run and returns its exit code.
 * The help text is laid out by hand, with columns padded by terminal width rather than by
 * character count, so that Chinese text lines up.
 */
#include "ui/app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

#ifndef OHE_VERSION
#error "OHE_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// The exit code for a refused command line.
const int refusedExitCode = 2;

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("显示本帮助并退出。"));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("显示版本号并退出。"));
}

// Shared by the parser and commandLineHelp.
QString fileArgumentName()
{
    return QStringLiteral("文件");
}

QString fileArgumentDescription()
{
    return QStringLiteral("启动时在编辑器中打开的文件（网页或文本）。");
}

// Terminal columns: Han characters and full-width punctuation take two.
int displayWidth(const QString &text)
{
    // For example 文件 counts as 4 columns and "--help" as 6.
    int width = 0;
    for (QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString padded(const QString &text, int width)
{
    // Text already wider than width gets no padding, not a negative count.
    return text + QString(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
}

QString optionColumn(const QCommandLineOption &option)
{
    QStringList names;
    // One-letter names get one dash and longer names two, so the help option gives "-h, --help".
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return names.join(QStringLiteral(", "));
}

// The argument as the user typed it, for an option name the parser did not know.
QString typedOption(const QStringList &arguments, const QString &name)
{
    // Starts at 1 to skip the program name and stops at "--", after which nothing is an option.
    // Leading dashes and any "=value" are stripped before comparing, so for the name foo the
    // argument "--foo=1" is returned whole. When nothing matches, "--" and the name are shown.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--"))
            break;
        QString bare = argument;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare.section(QLatin1Char('='), 0, 0) == name)
            return argument;
    }
    return QStringLiteral("--") + name;
}

void print(FILE *stream, const QString &text)
{
    // The text is converted to the locale's encoding and flushed at once, so it is written out
    // before the process ends.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLineRequest parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-help" and "-version" work as well as "--help", as Qt's own options use one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = helpOption();
    const QCommandLineOption version = versionOption();
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(fileArgumentName(), fileArgumentDescription(),
                                 QStringLiteral("[%1]").arg(fileArgumentName()));
    // Its only failures are unknown options, and a value given to -h or -v; both are
    // answered below from what it did recognise.
    parser.parse(arguments);

    CommandLineRequest request;
    // Help is checked before version, so a line with both shows help.
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::ShowHelp;
        return request;
    }
    if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::ShowVersion;
        return request;
    }
    const QStringList unknown = parser.unknownOptionNames();
    const QStringList files = parser.positionalArguments();
    // An unknown option is refused before the files are counted, and only the first unknown name
    // is reported.
    if (!unknown.isEmpty()) {
        request.action = CommandLineRequest::Action::Refuse;
        request.error =
            QStringLiteral("未知的选项“%1”。").arg(typedOption(arguments, unknown.first()));
    } else if (files.size() > 1) {
        request.action = CommandLineRequest::Action::Refuse;
        request.error =
            QStringLiteral("一次只能打开一个文件，命令行上有 %1 个。").arg(files.size());
    } else if (files.size() == 1 && !files.first().isEmpty()) {
        // QFileInfo does not need the file to exist, so a missing file still gives an absolute
        // path.
        request.file = QFileInfo(files.first()).absoluteFilePath();
    }
    return request;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    // Those of Qt's GUI and widget application objects and of its X11 platform, with one dash
    // or two.
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("title"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("icon"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("name"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet")};
    static const QStringList withJoinedValue{QStringLiteral("style"), QStringLiteral("stylesheet"),
                                             QStringLiteral("qmljsdebugger")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("testability"),
                                   QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                   QStringLiteral("sync"),    QStringLiteral("widgetcount")};
    // The program name is always kept.
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // "--" and everything after it are kept as they are.
        if (argument == QStringLiteral("--")) {
            kept << arguments.mid(i);
            break;
        }
        QString bare = argument;
        // One dash of a double dash is stripped, so "--style" and "-style" are treated alike
        // below.
        if (bare.startsWith(QStringLiteral("--")))
            bare.remove(0, 1);
        // Anything that does not start with a dash is kept, and so is a lone "-".
        if (bare.size() < 2 || !bare.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        bare.remove(0, 1);
        // Only style, stylesheet and qmljsdebugger are dropped in the name=value form:
        // "-style=fusion" goes, while "-platform=xcb" stays.
        const bool joinedValue = bare.contains(QLatin1Char('=')) &&
                                 withJoinedValue.contains(bare.section(QLatin1Char('='), 0, 0));
        if (alone.contains(bare) || joinedValue)
            continue;
        // An option that takes a value is dropped along with the next argument, so [prog,
        // -platform, offscreen, page.htm] becomes [prog, page.htm]. As the last argument it has no
        // value and is kept.
        if (withValue.contains(bare) && i + 1 < arguments.size()) {
            ++i; // its value
            continue;
        }
        kept << argument;
    }
    return kept;
}

QString commandLineHelp()
{
    const QList<QCommandLineOption> options = {helpOption(), versionOption()};
    // The first column is as wide as the widest of the argument name and the option columns, plus
    // two spaces. Here "-v, --version" gives 13, so the column is 15.
    int column = displayWidth(fileArgumentName());
    for (const QCommandLineOption &option : options)
        column = qMax(column, displayWidth(optionColumn(option)));
    column += 2;

    QString text = QStringLiteral("用法：ostrelhtml [选项] [%1]\n").arg(fileArgumentName());
    text += QStringLiteral("OstrelHTML简易代码编辑器：为音画论坛的帖子编写 HTML 代码。\n\n");
    text += QStringLiteral("选项：\n");
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1%2\n")
                    .arg(padded(optionColumn(option), column), option.description());
    text += QStringLiteral("\n参数：\n");
    text += QStringLiteral("  %1%2\n")
                .arg(padded(fileArgumentName(), column), fileArgumentDescription());
    return text;
}

QString versionLine()
{
    return QStringLiteral("ostrelhtml %1").arg(QStringLiteral(OHE_VERSION));
}

int answerWithoutWindow(const CommandLineRequest &request)
{
    switch (request.action) {
    case CommandLineRequest::Action::ShowHelp:
        print(stdout, commandLineHelp());
        return 0;
    case CommandLineRequest::Action::ShowVersion:
        print(stdout, versionLine() + QLatin1Char('\n'));
        return 0;
    case CommandLineRequest::Action::Refuse:
        // A refusal prints the error line followed by the full help.
        print(stderr, QStringLiteral("ostrelhtml：%1\n").arg(request.error) + commandLineHelp());
        return refusedExitCode;
    case CommandLineRequest::Action::Run:
        break;
    }
    // Run prints nothing and gives 0.
    return 0;
}

QString noDisplayMessage()
{
    return QStringLiteral(
        "ostrelhtml：没有图形显示，无法打开窗口。本程序需要图形桌面（X11 或 Wayland）："
        "请在桌面的终端里启动它（用 su 或 ssh 登录的终端通常没有显示）。\n"
        "ostrelhtml: no graphical display, so no window can open. This program needs a "
        "graphical desktop (X11 or Wayland): start it from a terminal on the desktop (a "
        "terminal logged in with su or ssh usually has no display).\n");
}

int answerWithoutDisplay()
{
    print(stderr, noDisplayMessage());
    return noDisplayExitCode;
}
