// The clipboard after the program's end, on a real X server (clipboard_test.sh starts one):
// the member copies with 全选复制, closes with Esc, and another program pastes. Without a
// clipboard manager the clipboard helper keeps the text until another program takes the
// clipboard or the display goes; with one, the manager gets it the standard way.
#include "FakeMessageBoxes.h"
#include "FakeOpenDialog.h"
#include "FakeSaveDialog.h"
#include "FakeShellOpener.h"
#include "TemporaryHome.h"
#include "platform/ClipboardKeeper.h"
#include "platform/EightBitText.h"
#include "platform/KeptClipboard.h"
#include "platform/ScintillaEditor.h"
#include "ui/app/Startup.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// What the member wrote: Chinese, markup and a line end, as a post has them.
QString post()
{
    return QStringLiteral("<p>音画论坛：春江潮水连海平</p>\r\n<b>第二行</b>");
}

// Run as a child process of this test: the program's window, the post typed in, 全选复制,
// Esc, and the program's own end.
int copyAndClose(int argc, char **argv, bool copy)
{
    QApplication app(argc, argv);
    platform::setClipboardHelperFile(QStringLiteral(OHE_CLIPBOARD_HELPER_FILE));
    FakeMessageBoxes boxes;
    FakeSaveDialog saveDialog;
    FakeShellOpener shellOpener;
    FakeOpenDialog openDialog;
    MainWindow window(Services{boxes, saveDialog, shellOpener, openDialog}, QDir::currentPath());
    window.show();
    QTimer::singleShot(0, &window, [&window, copy] {
        InsertAtCaret(window.editor(), platform::toEightBit(post()).value());
        if (copy)
            QTest::mouseClick(window.control(QStringLiteral("全选复制1")), Qt::LeftButton);
        QTest::keyClick(&window.editor(), Qt::Key_Escape);
    });
    const int exitCode = app.exec();
    finishApplication();
    return exitCode;
}

// Another program's view of a selection ("clipboard" or "primary").
std::optional<QString> readWithXclip(const QString &selection)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                 QStringLiteral("-target"), QStringLiteral("UTF8_STRING")});
    if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Another program takes a selection ("clipboard" or "primary") with `text`, and keeps it
// while the returned process runs.
std::unique_ptr<QProcess> takeWithXclip(const QString &selection, const QString &text)
{
    auto xclip = std::make_unique<QProcess>();
    xclip->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-i"),
                                           QStringLiteral("-selection"), selection});
    if (!xclip->waitForStarted())
        return nullptr;
    xclip->write(text.toUtf8());
    xclip->closeWriteChannel();
    return xclip;
}

QByteArray environmentOf(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : file.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    return {};
}

// The clipboard helpers running on one display.
QList<qint64> helpersOn(const QByteArray &display)
{
    QList<qint64> helpers;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // The system keeps the first 15 bytes of the name.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ostrelhtml-clip" &&
            environmentOf(pid, "DISPLAY") == display)
            helpers << pid;
    }
    return helpers;
}

} // namespace

class TestClipboardKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void protocolRoundTrip_data();
    void protocolRoundTrip();
    void keptAfterTheEndWithoutAManager();
    void handedToAManager();
    void nothingKeptThatIsNotOurs();
    void helperEndsWithTheDisplay();

private:
    // Runs the program's window in a child process as copyAndClose() does; its exit code.
    int runProgram(bool copy, const QByteArray &display = QByteArray());

    std::optional<TemporaryHome> m_home;
    std::vector<std::unique_ptr<QProcess>> m_others; // other programs holding a selection
};

void TestClipboardKeeper::init()
{
    m_home.emplace();
    // No helper of an earlier case may answer for this one.
    QTRY_VERIFY_WITH_TIMEOUT(helpersOn(qgetenv("DISPLAY")).isEmpty(), 10000);
}

void TestClipboardKeeper::cleanup()
{
    // Whatever keeps a selection now lets it go to another program, which then ends.
    m_others.push_back(takeWithXclip(QStringLiteral("clipboard"), QStringLiteral("cleanup")));
    m_others.push_back(takeWithXclip(QStringLiteral("primary"), QStringLiteral("cleanup")));
    QTRY_VERIFY_WITH_TIMEOUT(helpersOn(qgetenv("DISPLAY")).isEmpty(), 10000);
    for (const std::unique_ptr<QProcess> &other : m_others) {
        if (other) {
            other->kill();
            other->waitForFinished();
        }
    }
    m_others.clear();
    m_home.reset();
}

int TestClipboardKeeper::runProgram(bool copy, const QByteArray &display)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        program.setProcessEnvironment(environment);
    }
    program.start(QCoreApplication::applicationFilePath(),
                  {copy ? QStringLiteral("--copy-and-close") : QStringLiteral("--close")});
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    return program.exitCode();
}

void TestClipboardKeeper::protocolRoundTrip_data()
{
    QTest::addColumn<std::optional<QString>>("clipboard");
    QTest::addColumn<std::optional<QString>>("selection");
    QTest::newRow("both") << std::optional<QString>(post())
                          << std::optional<QString>(QStringLiteral("音画"));
    QTest::newRow("clipboard only")
        << std::optional<QString>(QStringLiteral("a\nb\n")) << std::optional<QString>();
    QTest::newRow("selection only, line ends and digits")
        << std::optional<QString>() << std::optional<QString>(QStringLiteral("\n12 34\n"));
}

void TestClipboardKeeper::protocolRoundTrip()
{
    QFETCH(std::optional<QString>, clipboard);
    QFETCH(std::optional<QString>, selection);
    const QByteArray sent = platform::encodeKeptClipboard({clipboard, selection});
    const std::optional<platform::KeptClipboard> got = platform::decodeKeptClipboard(sent);
    QVERIFY(got);
    QCOMPARE(got->clipboard, clipboard);
    QCOMPARE(got->selection, selection);
    // Cut short or added to, it is refused rather than half taken.
    QVERIFY(!platform::decodeKeptClipboard(sent.chopped(1)));
    QVERIFY(!platform::decodeKeptClipboard(sent + sent.mid(sent.indexOf('\n') + 1)));
    QVERIFY(!platform::decodeKeptClipboard("other 1\n" + sent));
}

void TestClipboardKeeper::keptAfterTheEndWithoutAManager()
{
    QVERIFY(!platform::clipboardManagerPresent());
    QCOMPARE(runProgram(true), 0);
    // The program has ended; another program pastes the post, or middle-clicks it.
    QCOMPARE(readWithXclip(QStringLiteral("clipboard")), std::optional<QString>(post()));
    QCOMPARE(readWithXclip(QStringLiteral("primary")), std::optional<QString>(post()));
    const QList<qint64> helpers = helpersOn(qgetenv("DISPLAY"));
    QCOMPARE(helpers.size(), 1);

    // It holds no file, no terminal and no folder of the program's.
    const qint64 helper = helpers.front();
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(helper)).symLinkTarget(),
             QStringLiteral("/"));
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(helper);
    for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096] = {};
        const ssize_t n =
            ::readlink(QFile::encodeName(fds + fd).constData(), target, sizeof target - 1);
        QVERIFY(n > 0);
        // Pipes, sockets and the like have no path; the only file is /dev/null.
        QVERIFY2(target[0] != '/' || std::strcmp(target, "/dev/null") == 0, target);
    }

    // Another program copies: the helper ends, and what is pasted is the other program's.
    m_others.push_back(takeWithXclip(QStringLiteral("clipboard"), QStringLiteral("另一个程序")));
    QTRY_VERIFY_WITH_TIMEOUT(helpersOn(qgetenv("DISPLAY")).isEmpty(), 5000);
    QCOMPARE(readWithXclip(QStringLiteral("clipboard")),
             std::optional<QString>(QStringLiteral("另一个程序")));
}

void TestClipboardKeeper::handedToAManager()
{
    QProcess manager;
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(QStringLiteral(OHE_CLIPBOARD_MANAGER_STANDIN), {});
    QVERIFY(manager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(manager.canReadLine(), 10000);
    QCOMPARE(manager.readLine(), QByteArray("ready\n"));
    QVERIFY(platform::clipboardManagerPresent());

    QCOMPARE(runProgram(true), 0);
    // The manager got the post as the program ended, and keeps it; no helper was needed.
    const QByteArray expected = post().toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT(manager.bytesAvailable() >= expected.size(), 10000);
    QCOMPARE(manager.readAll(),
             "saved " + QByteArray::number(expected.size()) + '\n' + expected + '\n');
    QVERIFY(helpersOn(qgetenv("DISPLAY")).isEmpty());
    QCOMPARE(readWithXclip(QStringLiteral("clipboard")), std::optional<QString>(post()));

    manager.kill();
    QVERIFY(manager.waitForFinished());
}

void TestClipboardKeeper::nothingKeptThatIsNotOurs()
{
    // Another program's text is on the clipboard; the member closes without copying.
    m_others.push_back(takeWithXclip(QStringLiteral("clipboard"), QStringLiteral("别人的")));
    QTRY_COMPARE_WITH_TIMEOUT(readWithXclip(QStringLiteral("clipboard")),
                              std::optional<QString>(QStringLiteral("别人的")), 5000);
    QCOMPARE(runProgram(false), 0);
    QVERIFY(helpersOn(qgetenv("DISPLAY")).isEmpty());
    QCOMPARE(readWithXclip(QStringLiteral("clipboard")),
             std::optional<QString>(QStringLiteral("别人的")));
}

void TestClipboardKeeper::helperEndsWithTheDisplay()
{
    // A display of its own, which this case ends as a logout would.
    int number = 90;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    const QByteArray display = ':' + QByteArray::number(number);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral("Xvfb"), {QString::fromLatin1(display), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("800x600x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted())
        QSKIP("Xvfb cannot be started here");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)),
                             10000);

    QCOMPARE(runProgram(true, display), 0);
    QCOMPARE(helpersOn(display).size(), 1);
    server.terminate();
    QVERIFY(server.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(helpersOn(display).isEmpty(), 5000);
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--copy-and-close") == 0)
        return copyAndClose(argc, argv, true);
    if (argc == 2 && std::strcmp(argv[1], "--close") == 0)
        return copyAndClose(argc, argv, false);
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("SKIP: the clipboard after the end is tested on an X server "
                    "(clipboard_test.sh)\n");
        return 77;
    }
    TestClipboardKeeper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboardkeeper.moc"
