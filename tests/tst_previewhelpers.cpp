// The preview when the browser's helper processes are gone (killed from outside, or by the
// system running out of memory). Chromium starts its helpers once per process and cannot
// start them again, so this runs in an executable of its own.
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

constexpr int WebTimeout = 15000;

// Every running process started by this one, and by those, in turn.
QList<pid_t> descendants()
{
    QHash<pid_t, pid_t> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A killed child stays as a zombie until its parent reaps it; it runs no more.
        if (after.value(0) == "Z" || after.value(0) == "X")
            continue;
        parentOf.insert(pid, pid_t(after.value(1).toInt()));
    }
    QList<pid_t> found{::getpid()};
    for (int i = 0; i < found.size(); ++i)
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (it.value() == found[i])
                found << it.key();
    found.removeFirst();
    return found;
}

QString noteOf(const PreviewWindow &window)
{
    auto *note = qobject_cast<QLabel *>(window.control(QStringLiteral("提示标签1")));
    return note && note->isVisible() ? note->text() : QString();
}

} // namespace

class TestPreviewHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPreviewIsQuiet();
    void goneHelpersAreReported();

private:
    bool preview(const std::function<void(PreviewWindow &)> &inside);

    MainWindowFixture m_fixture;
};

void TestPreviewHelpers::initTestCase()
{
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    QVERIFY(m_fixture.enterWorkFolder());
    QVERIFY(m_fixture.open(false));
}

bool TestPreviewHelpers::preview(const std::function<void(PreviewWindow &)> &inside)
{
    return runWhileModal<PreviewWindow>(
               [&] {
                   QTest::mouseClick(
                       qobject_cast<QAbstractButton *>(m_fixture.control("实时预览1")),
                       Qt::LeftButton);
               },
               inside, 0)
        .opened;
}

void TestPreviewHelpers::firstPreviewIsQuiet()
{
    // Qt WebEngine's two warnings about the start without OpenGL, which is expected, do not
    // reach the terminal; the program's own warnings still do.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(Qt WebEngine seems to be initialized from a plugin\\..*|No suitable "
                       "graphics backend found\\s*)$")));
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(window.browser().rendererProcessId() > 0, WebTimeout);
    }));
    QTest::ignoreMessage(QtWarningMsg, "No suitable graphics backend found for the program");
    qWarning("No suitable graphics backend found for the program");
}

void TestPreviewHelpers::goneHelpersAreReported()
{
    m_fixture.editor().addText(platform::toEightBit(QStringLiteral("abc")).value());
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(window.browser().rendererProcessId() > 0, WebTimeout);
    }));

    // Every helper Chromium started for this process, and nothing else, goes.
    const QList<pid_t> helpers = descendants();
    QVERIFY(!helpers.isEmpty());
    for (pid_t pid : helpers)
        ::kill(pid, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(descendants().isEmpty(), WebTimeout);

    // The window says what happened and what to do, instead of staying blank.
    QString note;
    QVERIFY(preview([&](PreviewWindow &window) {
        QTRY_VERIFY_WITH_TIMEOUT(!noteOf(window).isEmpty(), WebTimeout);
        note = noteOf(window);
    }));
    QVERIFY2(note.contains(QStringLiteral("辅助进程")) &&
                 note.contains(QStringLiteral("重新启动本程序")),
             qPrintable(note));
}

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As in the program, nothing about OpenGL is set before the application object exists:
    // the browser module prepares its own software rendering.
    QApplication app(argc, argv);
    TestPreviewHelpers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewhelpers.moc"
