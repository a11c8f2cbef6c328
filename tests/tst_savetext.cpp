/*
 * Drives the main window's text-save button end to end, with the save dialog and message boxes
 * replaced by fakes from MainWindowFixture. Each test types eight-bit text into the editor, queues
 * the paths the fake dialog will answer, clicks the button, and then inspects the file system, the
 * settings the dialog was opened with and the errors shown. The cases cover a normal save, a
 * cancel, replacing a longer file and a second save. They also cover writes that fail through
 * permissions, the immutable flag, a file-size limit or an unusable folder, as well as a
 * conversion failure and targets that are not regular files; POSIX calls set up these situations.
 * init() and cleanup() give each test a fresh work folder and window and undo the process-wide
 * changes a test made.
 */
#include "FakeMessageBoxes.h"
#include "FakeSaveDialog.h"
#include "MainWindowFixture.h"
#include "document/Capture.h"
#include "document/Page.h"
#include "document/SaveFlow.h"
#include "platform/CapturedTextBox.h"
#include "platform/EightBitText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using Sci = QsciScintillaBase;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

unsigned modeOf(const QString &path)
{
    struct stat st = {};
    // Keeps only the permission bits, so results compare to plain octal values such as 0640; the
    // ~0u returned on a failed stat cannot match any of them.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : ~0u;
}

// Sets or clears the immutable attribute, which even root cannot write past.
bool setImmutable(const QString &path, bool on)
{
    // Read-only access is enough for the flag ioctls. The current flags are read first so that
    // only the immutable bit changes. Returns false if any step fails, and callers then skip the
    // test.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

class TestSaveText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savesThePage_data();
    void savesThePage();
    void cancelWritesNothing();
    void replacesALongerFileEntirely();
    void secondSaveStartsAtTheFirstPath();
    void failedSaveKeepsTheOldFileAndTellsTheUser_data();
    void failedSaveKeepsTheOldFileAndTellsTheUser();
    void runningOutOfRoomKeepsTheOldFile();
    void failedSaveLeavesTheWorkFolder_data();
    void failedSaveLeavesTheWorkFolder();
    void conversionFailureWritesNothingAndTellsTheUser();
    void targetThatIsNoFileIsRefused_data();
    void targetThatIsNoFileIsRefused();

private:
    // Inserts raw eight-bit bytes at the caret, the same encoding the saved page is compared in.
    void type(const QByteArray &eightBit) { InsertAtCaret(m_window->editor(), eightBit); }
    void clickSave()
    {
        // Finds the button by object name on the window and clicks it with the mouse, so the whole
        // path from the click runs.
        QTest::mouseClick(
            qobject_cast<QAbstractButton *>(m_window->control(QStringLiteral("保存文本1"))),
            Qt::LeftButton);
    }
    QStringList filesIn(const QString &folder) const
    {
        // Hidden entries are included, so a leftover temporary file beside the target would show
        // up.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    MainWindowFixture m_fixture;
    // These references bind to the fixture's members, so m_fixture must stay declared before them.
    std::unique_ptr<MainWindow> &m_window = m_fixture.window;
    FakeSaveDialog &m_dialog = m_fixture.saveDialog;
    FakeMessageBoxes &m_messages = m_fixture.messageBoxes;
    QString m_immutable; // a file made immutable by a test, cleared in cleanup()
};

void TestSaveText::init()
{
    QVERIFY(m_fixture.enterWorkFolder());
    // Reset so that answers and records from the previous test do not carry over.
    m_dialog = FakeSaveDialog();
    QVERIFY(m_fixture.open(false));
}

void TestSaveText::cleanup()
{
    m_window.reset();
    // An immutable file cannot be deleted, so the flag must come off before the work folder is
    // left and removed.
    if (!m_immutable.isEmpty())
        setImmutable(m_immutable, false);
    m_immutable.clear();
    m_fixture.leaveWorkFolder();
    // Undoes a converter name set by a test, so later tests convert with the default again.
    platform::setEightBitConverterName(QByteArray());
}

void TestSaveText::savesThePage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    // The expected sizes differ by the text length: the empty editor gives 420, "abc" gives 423,
    // and the 26 bytes of the doubled Chinese line give 420 + 26 = 446.
    QTest::newRow("abc") << QByteArray("abc") << "page.txt" << 423;
    QTest::newRow("empty editor, whatever the clipboard holds")
        << QByteArray() << "empty.html" << 420;
    // <p>音画</p> CRLF, twice.
    const QByteArray chinese = QByteArray("<p>\xD2\xF4\xBB\xAD</p>\r\n").repeated(2);
    QTest::newRow("Chinese and CRLF") << chinese << "中文名.htm" << 398 + 26 + 22;
}

void TestSaveText::savesThePage()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fileName);
    QFETCH(int, size);
    // Filled before every click, so the empty-editor row shows that the clipboard's old contents
    // never reach the page.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard before the click"));
    type(text);
    const QString path = m_fixture.workPath(fileName);
    m_dialog.answers = {path};

    clickSave();

    QCOMPARE(m_dialog.opened.size(), 1);
    const platform::SaveDialogSettings &s = m_dialog.opened.first();
    QCOMPARE(s.filter, QStringLiteral("文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*"));
    // The first type is preselected, ".txt" is the default, overwrite confirmation and an existing
    // folder are required, and the start is the work folder in native form.
    QCOMPARE(s.filterIndex, 0);
    QCOMPARE(s.defaultExtension, QStringLiteral(".txt"));
    QCOMPARE(s.initialDirectory, QDir::toNativeSeparators(m_fixture.workPath()));
    QCOMPARE(s.fileName, QString());
    QCOMPARE(s.title, QString());
    QVERIFY(s.confirmOverwrite);
    QVERIFY(s.folderMustExist);
    QCOMPARE(m_dialog.owner, m_window.get());
    // The text was captured before the dialog opened.
    QCOMPARE(m_dialog.capturedAtOpening.value(0), text);

    const QByteArray saved = readFile(path);
    QCOMPARE(saved.size(), size);
    QCOMPARE(saved, BuildPage(text, PageVariant::Save));
    QCOMPARE(m_messages.errors(), QStringList());
    // Only the target is in the folder, so nothing temporary was left beside it.
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList{fileName});
    // A new file gets the usual rights, not a temporary file's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(path), 0666u & ~unsigned(mask));
}

void TestSaveText::cancelWritesNothing()
{
    // Eight-bit bytes and a CRLF, so the clipboard check also covers conversion to Unicode.
    const QByteArray text("<b>\xD2\xF4\xBB\xAD</b>\r\nabc");
    type(text);
    // An empty answer is how the fake dialog reports a cancel.
    m_dialog.answers = {QString()};

    clickSave();

    QCOMPARE(m_dialog.opened.size(), 1);
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList());
    QCOMPARE(m_window->workFolder().path(), m_fixture.workPath());
    QCOMPARE(m_messages.errors(), QStringList());
    QCOMPARE(m_dialog.opened.first().fileName, QString());
    // The capture's traces stay: all selected, caret at the start, the clipboard holds it.
    platform::ScintillaEditor &editor = m_window->editor();
    QCOMPARE(editor.caretPosition(), 0L);
    // Caret at 0 and anchor at the end: the whole text is selected, from the end back to the
    // start.
    QCOMPARE(editor.anchorPosition(), editor.length());
    QCOMPARE(QGuiApplication::clipboard()->text(), platform::fromEightBit(text).value());
}

void TestSaveText::replacesALongerFileEntirely()
{
    const QString path = m_fixture.workPath(QStringLiteral("old.html"));
    // 10000 bytes, far longer than the page, so leftover tail bytes would show if the old file
    // were not fully replaced.
    QVERIFY(writeFile(path, QByteArray(10000, 'x')));
    // Owner read/write plus group read, which is mode 0640, checked again after the save.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup));
    type("abc");
    m_dialog.answers = {path};

    clickSave();

    QCOMPARE(readFile(path), BuildPage("abc", PageVariant::Save));
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList{QStringLiteral("old.html")});
    // The replacement keeps the rights the user gave the file.
    QCOMPARE(modeOf(path), 0640u);
    QCOMPARE(m_messages.errors(), QStringList());
}

void TestSaveText::secondSaveStartsAtTheFirstPath()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString first = other.filePath(QStringLiteral("first.html"));
    const QString second = other.filePath(QStringLiteral("second.txt"));
    type("one");
    // One answer per click: save to first, cancel, save to second.
    m_dialog.answers = {first, QString(), second};

    clickSave();
    // A successful save moves the work folder to the saved file's folder.
    QCOMPARE(m_window->workFolder().path(), other.path());
    clickSave(); // cancelled: the dialog keeps the first path
    // The first capture left the caret at the start, so "two" lands before "one" and the second
    // page holds "twoone".
    type("two");
    clickSave();

    QCOMPARE(m_dialog.opened.size(), 3);
    QCOMPARE(m_dialog.opened.at(0).initialDirectory,
             QDir::toNativeSeparators(m_fixture.workPath()));
    for (int i : {1, 2}) {
        // Both later openings start from the first saved path; the cancel in between did not clear
        // it.
        QCOMPARE(m_dialog.opened.at(i).fileName, first);
        QCOMPARE(m_dialog.opened.at(i).initialDirectory, QDir::toNativeSeparators(other.path()));
    }
    QCOMPARE(readFile(first), BuildPage("one", PageVariant::Save));
    QCOMPARE(readFile(second), BuildPage("twoone", PageVariant::Save));
    // Nothing was written into the original work folder.
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList());
}

void TestSaveText::failedSaveKeepsTheOldFileAndTellsTheUser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("immutable file") << "immutable";
    QTest::newRow("folder without write rights") << "locked folder";
    QTest::newRow("parent is a file") << "parent is a file";
    QTest::newRow("target is a folder") << "folder";
}

void TestSaveText::failedSaveKeepsTheOldFileAndTellsTheUser()
{
    QFETCH(QString, kind);
    const QByteArray old("old content, kept");
    const QString folder = m_fixture.workPath();
    QString path = m_fixture.workPath(QStringLiteral("page.html"));
    QByteArray expected = old; // what the path holds afterwards; null: nothing there
    if (kind == QLatin1String("read-only") || kind == QLatin1String("locked folder")) {
        if (::geteuid() == 0)
            QSKIP("root writes past permission bits");
        QVERIFY(writeFile(path, old));
        if (kind == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (kind == QLatin1String("immutable")) {
        QVERIFY(writeFile(path, old));
        if (!setImmutable(path, true))
            QSKIP("this file system or user cannot set the immutable attribute");
        m_immutable = path;
    } else if (kind == QLatin1String("parent is a file")) {
        QVERIFY(writeFile(m_fixture.workPath(QStringLiteral("page.html")), old));
        // A path below a regular file, where nothing can be created; expected is null because
        // nothing should be there afterwards.
        path = m_fixture.workPath(QStringLiteral("page.html/inner.txt"));
        expected = QByteArray();
    } else {
        // A folder with the target's name, so the path names a folder and there is no file to read
        // back.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("page.html")));
        expected = QByteArray();
    }
    type("new text");
    m_dialog.answers = {path};

    clickSave();

    // Write rights come back before the checks and before the temporary folder is removed.
    if (kind == QLatin1String("locked folder"))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    if (!expected.isNull())
        QCOMPARE(readFile(path), expected);
    else
        QVERIFY(!QFileInfo(path).isFile());
    // Only page.html remains, so the failure left no temporary file beside it.
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page.html")});
    QCOMPARE(m_messages.errors().size(), 1);
    const QString message = m_messages.errors().first();
    QVERIFY2(message.contains(path), qPrintable(message));
    // The reason follows the path.
    QVERIFY2(message.size() > message.indexOf(path) + path.size() + 10, qPrintable(message));
    // The capture itself succeeded: the box holds the new text even though the file kept its old
    // contents.
    QCOMPARE(m_window->capturedTextBox().text(), QByteArray("new text"));
}

void TestSaveText::runningOutOfRoomKeepsTheOldFile()
{
    const QString path = m_fixture.workPath(QStringLiteral("page.html"));
    const QByteArray old("old content, kept");
    QVERIFY(writeFile(path, old));
    // 13 bytes times 10000 makes 130000 bytes, far over the 4096-byte limit set below.
    type(QByteArray("<p>\xD2\xF4\xBB\xAD</p>\r\n").repeated(10000));
    m_dialog.answers = {path};

    // A file-size limit makes every write past 4 KiB fail as a full disk would.
    struct rlimit before = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 4096;
    // SIGXFSZ is ignored before the limit is lowered. Otherwise writing past the limit would kill
    // the test process instead of making the write fail with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    clickSave();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    // The limit and the handler were restored before any check, so a failing QCOMPARE cannot leave
    // them in place.
    QCOMPARE(readFile(path), old);
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList{QStringLiteral("page.html")});
    QCOMPARE(m_messages.errors().size(), 1);
    const QString message = m_messages.errors().first();
    QVERIFY2(message.contains(path), qPrintable(message));
    // The message carries the system's text for EFBIG as its reason.
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
}

void TestSaveText::failedSaveLeavesTheWorkFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder not there") << "missing";
    QTest::newRow("folder that takes no file") << "proc";
    QTest::newRow("folder without write rights") << "locked";
}

void TestSaveText::failedSaveLeavesTheWorkFolder()
{
    // Saved into another folder, where the save fails: the next preview and save still start
    // in the work folder, not where no file can go.
    QFETCH(QString, kind);
    QTemporaryDir other;
    QVERIFY(other.isValid());
    // For the "missing" kind the path stays inside a subfolder of other that does not exist.
    QString path = other.filePath(QStringLiteral("missing/page.html"));
    if (kind == QLatin1String("proc")) {
        path = QStringLiteral("/proc/page.html"); // not even root makes a file there
    } else if (kind == QLatin1String("locked")) {
        if (::geteuid() == 0)
            QSKIP("root writes past permission bits");
        path = other.filePath(QStringLiteral("page.html"));
        QVERIFY(
            QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    type("text");
    // The second answer cancels, so the second opening is recorded without another write.
    m_dialog.answers = {path, QString()};

    clickSave();
    clickSave();

    // Rights are restored for every kind; for the kinds that did not change them, the folder
    // already has these rights.
    QFile::setPermissions(other.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(m_messages.errors().size(), 1);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(m_window->workFolder().path(), m_fixture.workPath());
    QCOMPARE(m_dialog.opened.size(), 2);
    // The second opening still starts in the work folder, not in the folder where the save failed.
    QCOMPARE(m_dialog.opened.at(1).initialDirectory,
             QDir::toNativeSeparators(m_fixture.workPath()));
}

void TestSaveText::conversionFailureWritesNothingAndTellsTheUser()
{
    const QByteArray text("<p>\xD2\xF4\xBB\xAD</p>");
    type(text);
    // An earlier capture sits in the box, and a failed conversion must leave it as it is.
    m_window->capturedTextBox().setText("earlier capture");
    // A converter ICU does not have: the captured text cannot become GBK.
    platform::setEightBitConverterName("no-such-converter");
    m_dialog.answers = {m_fixture.workPath(QStringLiteral("page.html"))};

    clickSave();

    // Told before any dialog opens; nothing is written and the directory stays.
    QCOMPARE(m_dialog.opened.size(), 0);
    QCOMPARE(filesIn(m_fixture.workPath()), QStringList());
    QCOMPARE(m_window->workFolder().path(), m_fixture.workPath());
    // Exactly one box appears, an error with the save caption and the capture-failure text.
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.shown.first().error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("保存文本"));
    QCOMPARE(m_messages.shown.first().text, captureFailedMessage());
    // The text stays in the editor, and the last good capture in its box.
    platform::setEightBitConverterName(QByteArray());
    QCOMPARE(m_window->editor().text(), text);
    QCOMPARE(m_window->capturedTextBox().text(), QByteArray("earlier capture"));
}

void TestSaveText::targetThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named"); // what the message calls it
    QTest::newRow("device") << "device"
                            << "设备文件";
    QTest::newRow("FIFO") << "fifo"
                          << "命名管道";
    QTest::newRow("socket") << "socket"
                            << "套接字";
    QTest::newRow("folder") << "folder"
                            << "文件夹";
    QTest::newRow("link to a FIFO") << "link to fifo"
                                    << "命名管道";
}

void TestSaveText::targetThatIsNoFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    const QString path = m_fixture.workPath(QStringLiteral("page.html"));
    // The path in file-system encoding, used by the POSIX calls below.
    const QByteArray name = QFile::encodeName(path);
    int socketFd = -1;
    if (kind == QLatin1String("device")) {
        // A node of the null device: replacing it with a file would go unseen.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("this user cannot make a device node here");
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("socket")) {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-filled, so the copied name stays terminated; the size check leaves room for that
        // final zero byte.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind creates the socket's node at the path. The socket is closed only after the click,
        // so it is still bound while the save runs.
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_fixture.workPath()).mkdir(QStringLiteral("page.html")));
    } else {
        const QByteArray fifo = QFile::encodeName(m_fixture.workPath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        // The target is a symlink to a FIFO, so the message must name what the link points at.
        QCOMPARE(::symlink(fifo.constData(), name.constData()), 0);
    }
    struct stat before = {};
    // lstat does not follow links, so in the link case the link itself is what must stay
    // unchanged.
    QCOMPARE(::lstat(name.constData(), &before), 0);
    const QStringList filesBefore = filesIn(m_fixture.workPath());
    type("new text");
    m_dialog.answers = {path};

    clickSave(); // after the dialog's own "替换" confirmation

    if (socketFd >= 0)
        ::close(socketFd);
    struct stat after = {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // Same type and same inode: the node was neither replaced nor removed.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    // The folder lists the same entries as before, so no temporary file was left.
    QCOMPARE(filesIn(m_fixture.workPath()), filesBefore);
    QCOMPARE(m_messages.errors().size(), 1);
    const QString message = m_messages.errors().first();
    // The message names both the path and the kind of node found there.
    QVERIFY2(message.contains(path) && message.contains(named), qPrintable(message));
}

QTEST_MAIN(TestSaveText)
#include "tst_savetext.moc"
