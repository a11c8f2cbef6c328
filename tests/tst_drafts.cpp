#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "platform/DraftStore.h"
#include "platform/EightBitText.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include "ModalRun.h"
#include "document/DraftKeeper.h"
#include "document/OpenPage.h"
#include "platform/FileEntries.h"
#include "platform/Settings.h"
#include "ui/windows/DraftListWindow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace editortest;

namespace {

// The texts of the drafts in a folder, the newest first: the sessions' own drafts, or with
// `pattern` "kept-*.txt" the older ones kept when a file was opened.
QByteArrayList draftTexts(const QString &folder,
                          const QString &pattern = QStringLiteral("draft-*.txt"))
{
    QByteArrayList texts;
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Time);
    // Without following a link or waiting on a FIFO: some tests leave such entries there.
    for (const QFileInfo &info : files) {
        const platform::Result<platform::FileContents> read =
            platform::readRegularFile(info.filePath(), 1 << 20);
        texts << (read ? read->bytes : QByteArray("<unreadable>"));
    }
    return texts;
}

QStringList draftNames(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("draft-*")}, QDir::Files, QDir::Name);
}

// A draft as an earlier run left it, written `age` seconds ago.
void leaveDraft(const QString &folder, const QString &id, const QByteArray &text, int age)
{
    const platform::DraftFiles files{folder + QLatin1Char('/') + id + QStringLiteral(".txt"),
                                     folder + QLatin1Char('/') + id + QStringLiteral(".caret")};
    QVERIFY(platform::writeDraft(files, {text, {1, 1, 0}}).has_value());
    QFile file(files.text);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                             QFileDevice::FileModificationTime));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString programFile()
{
    return QStringLiteral(OHE_PROGRAM_FILE);
}

// The state letter of a running process ('Z' for one ended but not yet reaped), and its
// parent; from /proc, so Linux only.
std::pair<char, qint64> processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...", where the name may hold blanks and parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const QByteArray state = fields.value(0);
    return {state.isEmpty() ? char(0) : state[0], fields.value(1).toLongLong()};
}

// The check helpers a process has started that still run.
QList<qint64> checkHelpersOf(qint64 parent)
{
    QList<qint64> helpers;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || processState(pid).second != parent)
            continue;
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        // The system keeps the first 15 bytes of the name.
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "ostrelhtml-chec")
            helpers << pid;
    }
    return helpers;
}

void makeFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
    Q_UNUSED(path);
    QSKIP("FIFOs are a POSIX thing");
#endif
}

// The most memory this process has held, in kB; 0 where /proc does not tell.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

class TestDrafts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void draftFolderFollowsXdg_data();
    void draftFolderFollowsXdg();
    void writtenAndReadBackExactly();
    void claimsTheNewestDraftNoCopyHolds();
    void keepsAFewOlderDrafts();
    void thousandsOfOldDraftsPrunedOffTheWindowsThread();
    void olderDraftsListedFromTheirStart_data();
    void olderDraftsListedFromTheirStart();

    void restoredAfterClosing_data();
    void restoredAfterClosing();
    void writtenWhenTypingPauses();
    void clearingEmptiesTheDraft();
    void openingAFileKeepsTheEarlierDraft();
    void restoredWithoutSelection();
    void clearedEditorStartsEmptyAndOffersOlderDrafts();
    void unwritableDraftIsToldOnceAndRetried();
    void unusableFolderAsksAtEveryClose_data();
    void unusableFolderAsksAtEveryClose();
    void answersToTheCloseQuestion_data();
    void answersToTheCloseQuestion();

    void hostileStateEntriesAreNotRead_data();
    void hostileStateEntriesAreNotRead();
    void draftReplacedByALinkIsNotWrittenThrough();
    void writtenInPiecesOrNotAtAll();
    void largeTextKeptAndRestored();
    void linkedStateFolderIsRefused();
    void settingsFileThatIsNoFileIsNotOpened_data();
    void settingsFileThatIsNoFileIsNotOpened();
    void startsWithAFifoForSettings();
    void storedSettingsAreCheckedAsDeclared_data();
    void storedSettingsAreCheckedAsDeclared();

    void restoredAfterKill9();
    void steadyTypingLosesAtMostTwoSecondsToKill9();
    void writtenOnSigterm();
    void sigtermEndsTheProgramWhileACheckRuns();
    void twoCopiesKeepTheirOwnDrafts();

private:
    std::unique_ptr<MainWindow> newWindow();
    // Makes the draft folder unusable in the way `how` names; false when this user cannot.
    bool spoilDraftFolder(const QString &how);
    // Chooses 恢复草稿... in the editor's menu and acts on the window it opens.
    ModalRun chooseOlderDraft(MainWindow &window,
                              const std::function<void(DraftListWindow &)> &act);
    QAbstractButton *button(const MainWindow &w, const char *name) const
    {
        return qobject_cast<QAbstractButton *>(w.control(QString::fromUtf8(name)));
    }
    // Starts the program itself, as a user would, on `file` in `folder`.
    std::unique_ptr<QProcess> startProgram(const QString &folder, const QString &file);

    // Where this test's home keeps the drafts.
    QString draftFolder() const { return platform::draftFolder(); }

    FakeMessageBoxes m_boxes;
    FakeSaveDialog m_saveDialog;
    FakeShellOpener m_shellOpener;
    FakeOpenDialog m_openDialog;
    std::optional<TemporaryHome> m_home;
};

void TestDrafts::init()
{
    m_boxes.shown.clear();
    m_boxes.asked.clear();
    m_boxes.answers.clear();
    m_home.emplace();
}

void TestDrafts::cleanup()
{
    // The next case's settings are those of its own home.
    platform::reopenProgramSettings();
    m_home.reset();
}

std::unique_ptr<MainWindow> TestDrafts::newWindow()
{
    auto window = std::make_unique<MainWindow>(
        Services{m_boxes, m_saveDialog, m_shellOpener, m_openDialog}, QDir::currentPath());
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the window did not become active");
    QCoreApplication::processEvents();
    return window;
}

std::unique_ptr<QProcess> TestDrafts::startProgram(const QString &folder, const QString &file)
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(programFile(), {file});
    if (!process->waitForStarted())
        qWarning("the program did not start");
    return process;
}

void TestDrafts::draftFolderFollowsXdg_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("folder"); // "~": the home folder
    QTest::newRow("set") << QByteArray("/tmp/state") << "/tmp/state/ostrelhtml";
    QTest::newRow("unset") << QByteArray() << "~/.local/state/ostrelhtml";
    QTest::newRow("empty") << QByteArray("") << "~/.local/state/ostrelhtml";
    QTest::newRow("relative, which the rules ignore")
        << QByteArray("state") << "~/.local/state/ostrelhtml";
}

void TestDrafts::draftFolderFollowsXdg()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, folder);
    if (stateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    QCOMPARE(platform::draftFolder(), folder.replace(QLatin1Char('~'), QDir::homePath()));
}

void TestDrafts::writtenAndReadBackExactly()
{
    const QString folder = draftFolder() + QStringLiteral("/new/folder");
    const platform::DraftFiles files{folder + QStringLiteral("/draft-x.txt"),
                                     folder + QStringLiteral("/draft-x.caret")};
    const QByteArray text = QStringLiteral("<p>音画😀</p>\r\n\r\nend\n\t").toUtf8();
    QVERIFY(platform::writeDraft(files, {text, {12, 3, 40}}).has_value());
    // Drafts are the user's own words: the folder is made for the user alone.
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    const platform::Result<platform::Draft> back = platform::readDraft(files, 1 << 20);
    QVERIFY(back);
    QCOMPARE(back->text, text);
    QCOMPARE(back->place, (platform::DraftPlace{12, 3, 40}));

    // An empty text keeps nothing.
    QVERIFY(platform::writeDraft(files, {QByteArray(), {}}).has_value());
    QVERIFY(!QFile::exists(files.text));
    QVERIFY(!QFile::exists(files.place));
}

void TestDrafts::claimsTheNewestDraftNoCopyHolds()
{
    const QString folder = draftFolder();
    leaveDraft(folder, QStringLiteral("draft-old"), "old", 300);
    leaveDraft(folder, QStringLiteral("draft-middle"), "middle", 200);
    leaveDraft(folder, QStringLiteral("draft-new"), "new", 100);

    // Each store stands for a running copy: it holds what it claimed.
    auto first = std::make_unique<platform::DraftStore>(folder);
    platform::DraftStore second(folder), third(folder), fourth(folder);
    QCOMPARE(first->claimNewest().value_or(platform::Draft{}).text, QByteArray("new"));
    QCOMPARE(second.claimNewest().value_or(platform::Draft{}).text, QByteArray("middle"));
    QCOMPARE(third.claimNewest().value_or(platform::Draft{}).text, QByteArray("old"));
    QVERIFY(!fourth.claimNewest());
    QVERIFY(fourth.hasDraft()); // a new draft of its own
    QVERIFY(first->files().text.endsWith(QStringLiteral("/draft-new.txt")));
    // Nobody removed anybody's draft.
    QCOMPARE(draftTexts(folder), (QByteArrayList{"new", "middle", "old"}));

    // A copy that ends lets go of its draft, and the next start takes it.
    first.reset();
    platform::DraftStore fifth(folder);
    QCOMPARE(fifth.claimNewest().value_or(platform::Draft{}).text, QByteArray("new"));
}

void TestDrafts::keepsAFewOlderDrafts()
{
    const QString folder = draftFolder();
    const int older = platform::DraftStore::KeptOlderDrafts;
    // One draft a running copy holds, then one more than kept besides the one claimed next.
    leaveDraft(folder, QStringLiteral("draft-held"), "held", 50);
    platform::DraftStore running(folder);
    QCOMPARE(running.claimNewest().value_or(platform::Draft{}).text, QByteArray("held"));
    running.waitForPruning(); // before the drafts below are there
    for (int i = 0; i < older + 2; ++i)
        leaveDraft(folder, QStringLiteral("draft-%1").arg(i), QByteArray::number(i), 100 + i);
    // What a copy killed before its first draft leaves: a stale lock (its process is gone).
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    writeFile(folder + QStringLiteral("/draft-killed.lock"),
              QByteArray::number(deadPid) + "\ntrue\n");

    platform::DraftStore starting(folder);
    QCOMPARE(starting.claimNewest().value_or(platform::Draft{}).text, QByteArray("0"));
    starting.waitForPruning();
    // The held and the claimed draft stay, and the newest `older` of the rest; the oldest goes
    // with its place file, and so does the stale lock.
    QByteArrayList expected{"held"};
    for (int i = 0; i <= older; ++i)
        expected << QByteArray::number(i);
    QCOMPARE(draftTexts(folder), expected);
    const QStringList names = draftNames(folder);
    QVERIFY2(!names.contains(QStringLiteral("draft-%1.caret").arg(older + 1)),
             qPrintable(names.join(' ')));
    QVERIFY2(!names.contains(QStringLiteral("draft-killed.lock")), qPrintable(names.join(' ')));
}

void TestDrafts::thousandsOfOldDraftsPrunedOffTheWindowsThread()
{
    const QString folder = draftFolder();
    QVERIFY(platform::makePrivateFolder(folder));
    const int many = 2000;
    for (int i = 0; i < many; ++i)
        writeFile(folder + QStringLiteral("/draft-old-%1.txt").arg(i), "old");
    leaveDraft(folder, QStringLiteral("draft-newest"), "newest", -60); // newer than them all

    // Stopped between two files when the store goes, however many are left.
    {
        platform::DraftStore stopped(folder);
        QCOMPARE(stopped.claimNewest().value_or(platform::Draft{}).text, QByteArray("newest"));
    }
    QStringList left = QDir(folder).entryList({QStringLiteral("draft-old-*.txt")}, QDir::Files);
    QVERIFY(left.size() >= platform::DraftStore::KeptOlderDrafts);
    // What is left is drafts and nothing half-removed: no lock of a draft stays behind.
    QVERIFY(QDir(folder).entryList({QStringLiteral("draft-old-*.lock")}, QDir::Files).isEmpty());

    platform::DraftStore store(folder);
    QCOMPARE(store.claimNewest().value_or(platform::Draft{}).text, QByteArray("newest"));
    store.waitForPruning();
    left = QDir(folder).entryList({QStringLiteral("draft-old-*.txt")}, QDir::Files);
    QCOMPARE(left.size(), platform::DraftStore::KeptOlderDrafts);
    QCOMPARE(readFile(folder + QStringLiteral("/draft-newest.txt")), QByteArray("newest"));
}

void TestDrafts::olderDraftsListedFromTheirStart_data()
{
    // 恢复草稿 lists a draft by its first line, read from its first bytes alone.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("with a NUL") << QByteArray("a\0b\nc", 5) << QStringLiteral("a\uFFFDb");
    QByteArray tenMegabytes = "<p>第一行</p>\n";
    tenMegabytes += QByteArray(10 << 20, 'x');
    QTest::newRow("10 MB") << tenMegabytes << QStringLiteral("<p>第一行</p>");
    // A character cut at the end of the bytes read is left out, not shown broken.
    QTest::newRow("a character across the end of the start")
        << QByteArray(platform::OlderDraft::StartBytes - 2, 'a') + QStringLiteral("音").toUtf8()
        << QString(60, QLatin1Char('a')) + QStringLiteral("…");
    QTest::newRow("the start all Chinese") << QString(3000, QChar(0x97F3)).toUtf8()
                                           << QString(60, QChar(0x97F3)) + QStringLiteral("…");
}

void TestDrafts::olderDraftsListedFromTheirStart()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, firstLine);
    const QString folder = draftFolder();
    QVERIFY(platform::makePrivateFolder(folder));
    writeFile(folder + QStringLiteral("/kept-draft-1.txt"), text);
    platform::ScintillaEditor editor;
    FakeMessageBoxes boxes;
    DraftKeeper keeper(editor, boxes, folder);
    const QList<DraftKeeper::Offered> offered = keeper.olderDrafts();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().size, qint64(text.size()));
    QCOMPARE(offered.first().firstLine, firstLine);
    // Opened, the whole draft comes back.
    QVERIFY(keeper.openOlderDraft(offered.first().files));
    QCOMPARE(editor.rawText().size(), platform::withNulsShown(text).size());
}

void TestDrafts::restoredAfterClosing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Esc") << true;
    QTest::newRow("close box") << false;
}

void TestDrafts::restoredAfterClosing()
{
    QFETCH(bool, byEscape);
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("第%1行 <p>音画</p>\r\n").arg(i).toUtf8();
    long caretAt = 0, anchorAt = 0, firstAt = 0;
    {
        std::unique_ptr<MainWindow> window = newWindow();
        platform::ScintillaEditor &editor = window->editor();
        InsertAtCaret(editor, platform::toEightBit(QString::fromUtf8(text)).value());
        // A selection far down, scrolled into view.
        anchorAt = editor.positionFromLine(200);
        caretAt = editor.positionFromLine(201) + 3;
        select(editor, anchorAt, caretAt);
        // In view, but not where scrolling to the caret alone would put it.
        sci(editor, Sci::SCI_SETFIRSTVISIBLELINE,
            sci(editor, Sci::SCI_VISIBLEFROMDOCLINE, 200) - 3);
        firstAt = sci(editor, Sci::SCI_GETFIRSTVISIBLELINE);
        if (byEscape)
            QTest::keyClick(&editor, Qt::Key_Escape);
        else
            QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QVERIFY(m_boxes.shown.isEmpty()); // asks nothing
    }
    const QString draft =
        QDir(draftFolder()).entryInfoList({QStringLiteral("draft-*.txt")}).value(0).filePath();
    QCOMPARE(draftTexts(draftFolder()), QByteArrayList{text});
    const QDateTime written = QFileInfo(draft).lastModified();

    std::unique_ptr<MainWindow> window = newWindow();
    platform::ScintillaEditor &editor = window->editor();
    QCOMPARE(editor.rawText(), text);
    QCOMPARE(caret(editor), caretAt);
    // The caret alone: a selection would make the first key replace it.
    QCOMPARE(anchor(editor), caretAt);
    QVERIFY(!editor.isUndoAvailable());
    const long caretLine =
        sci(editor, Sci::SCI_VISIBLEFROMDOCLINE, sci(editor, Sci::SCI_LINEFROMPOSITION, caretAt));
    const long first = sci(editor, Sci::SCI_GETFIRSTVISIBLELINE);
    QCOMPARE(first, firstAt);
    QVERIFY2(caretLine >= first && caretLine < first + sci(editor, Sci::SCI_LINESONSCREEN),
             qPrintable(QStringLiteral("caret line %1, first %2").arg(caretLine).arg(first)));

    // Closing again without a change writes nothing.
    QVERIFY(window->close());
    QCOMPARE(QFileInfo(draft).lastModified(), written);
}

void TestDrafts::writtenWhenTypingPauses()
{
    std::unique_ptr<MainWindow> window = newWindow();
    QTest::keyClicks(&window->editor(), "<b>");
    // Not at each keystroke, but once typing has paused.
    QCOMPARE(draftTexts(draftFolder()), QByteArrayList());
    QTest::keyClicks(&window->editor(), "x");
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList{"<b>x"}, 5000);
}

void TestDrafts::clearingEmptiesTheDraft()
{
    std::unique_ptr<MainWindow> window = newWindow();
    InsertAtCaret(window->editor(), "keep me");
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList{"keep me"}, 5000);
    QTest::mouseClick(button(*window, "清空代码1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList(), 5000);
    QVERIFY(draftNames(draftFolder()).filter(QStringLiteral(".caret")).isEmpty());
    // Still undoable while the program runs, and kept again.
    QTest::mouseClick(button(*window, "撤销按钮1"), Qt::LeftButton);
    QCOMPARE(window->editor().text(), QByteArray("keep me"));
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList{"keep me"}, 5000);
}

void TestDrafts::openingAFileKeepsTheEarlierDraft()
{
    const QString file = m_home->path() + QStringLiteral("/page.txt");
    writeFile(file, "from the file");
    {
        std::unique_ptr<MainWindow> window = newWindow();
        InsertAtCaret(window->editor(), "typed before");
        QVERIFY(window->openFile(file));
        QCOMPARE(window->editor().text(), QByteArray("from the file"));
        QVERIFY(window->close());
    }
    // The earlier text stays on disk, kept apart; the next start shows what was in the editor
    // last.
    QCOMPARE(draftTexts(draftFolder()), QByteArrayList{"from the file"});
    QCOMPARE(draftTexts(draftFolder(), QStringLiteral("kept-*.txt")),
             QByteArrayList{"typed before"});
    std::unique_ptr<MainWindow> window = newWindow();
    QCOMPARE(window->editor().text(), QByteArray("from the file"));
}

void TestDrafts::restoredWithoutSelection()
{
    long caretAt = 0;
    {
        std::unique_ptr<MainWindow> window = newWindow();
        InsertAtCaret(window->editor(), "<p>first</p>\r\n<p>second</p>");
        // 全选复制 leaves the whole text selected.
        QTest::mouseClick(button(*window, "全选复制1"), Qt::LeftButton);
        QVERIFY(window->editor().hasSelectedText());
        caretAt = caret(window->editor());
        QVERIFY(window->close());
    }
    std::unique_ptr<MainWindow> window = newWindow();
    platform::ScintillaEditor &editor = window->editor();
    QCOMPARE(editor.text(), QByteArray("<p>first</p>\r\n<p>second</p>"));
    QVERIFY(!editor.hasSelectedText());
    QCOMPARE(caret(editor), caretAt);
    QVERIFY(editor.hasFocus());
    // The first key adds to the post instead of replacing it.
    QTest::keyClicks(&editor, "x");
    QCOMPARE(editor.text(), QByteArray("<p>first</p>\r\n<p>second</p>").insert(caretAt, 'x'));
}

ModalRun TestDrafts::chooseOlderDraft(MainWindow &window,
                                      const std::function<void(DraftListWindow &)> &act)
{
    return runWhileModal<DraftListWindow>(
        [&] {
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                poll.stop();
                QAction *item = nullptr;
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("恢复草稿..."))
                        item = a;
                menu->close();
                if (item)
                    item->trigger();
            });
            poll.start(5);
            emit window.editor().contextMenuRequested(window.editor().mapToGlobal(QPoint(20, 20)));
        },
        act);
}

void TestDrafts::clearedEditorStartsEmptyAndOffersOlderDrafts()
{
    const QString file = m_home->path() + QStringLiteral("/page.txt");
    writeFile(file, "from the file");
    {
        std::unique_ptr<MainWindow> window = newWindow();
        InsertAtCaret(window->editor(), "typed before\r\nsecond line");
        QVERIFY(window->openFile(file));
        QTest::mouseClick(button(*window, "清空代码1"), Qt::LeftButton);
        QVERIFY(window->close());
    }
    // The member cleared the editor: it stays empty, whatever older drafts there are.
    std::unique_ptr<MainWindow> window = newWindow();
    platform::ScintillaEditor &editor = window->editor();
    QCOMPARE(editor.text(), QByteArray());
    InsertAtCaret(editor, "new");

    QStringList rows;
    const ModalRun run = chooseOlderDraft(*window, [&](DraftListWindow &list) {
        auto *view = list.findChild<QListWidget *>(QStringLiteral("草稿列表"));
        QVERIFY(view);
        QCOMPARE(list.windowTitle(), QStringLiteral("恢复草稿"));
        for (int i = 0; i < view->count(); ++i)
            rows << view->item(i)->text();
        QTest::keyClick(view, Qt::Key_Return);
    });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().contains(QStringLiteral("typed before")) &&
                 rows.first().contains(QStringLiteral("25 字节")) &&
                 !rows.first().contains(QStringLiteral("second line")),
             qPrintable(rows.first()));
    QCOMPARE(editor.text(), QByteArray("typed before\r\nsecond line"));
    // One undo step brings back what was there.
    QTest::mouseClick(button(*window, "撤销按钮1"), Qt::LeftButton);
    QCOMPARE(editor.text(), QByteArray("new"));

    // Esc closes the list and changes nothing.
    const ModalRun escaped = chooseOlderDraft(
        *window, [](DraftListWindow &list) { QTest::keyClick(&list, Qt::Key_Escape); });
    QVERIFY(escaped.opened);
    QVERIFY(!escaped.leftOpen);
    QCOMPARE(editor.text(), QByteArray("new"));
}

void TestDrafts::unwritableDraftIsToldOnceAndRetried()
{
    // A file where the state folder should be: nothing can be written under it.
    const QString blocker = m_home->path() + QStringLiteral("/blocker");
    writeFile(blocker, "");
    qputenv("XDG_STATE_HOME", (blocker + QStringLiteral("/state")).toLocal8Bit());
    std::unique_ptr<MainWindow> window = newWindow();
    platform::ScintillaEditor &editor = window->editor();
    QTest::keyClicks(&editor, "one");
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.errors().size(), 1, 5000);
    QVERIFY2(m_boxes.errors().first().contains(blocker), qPrintable(m_boxes.errors().first()));
    QCOMPARE(m_boxes.shown.first().caption, QStringLiteral("草稿"));
    // Editing goes on, and the user is not told again.
    QTest::keyClicks(&editor, " two");
    QTest::qWait(1500);
    QCOMPARE(editor.text(), QByteArray("one two"));
    QCOMPARE(m_boxes.errors().size(), 1);

    // Once the folder can be made, the draft is written at the next try.
    QVERIFY(QFile::remove(blocker));
    QTest::keyClicks(&editor, " three");
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(blocker + QStringLiteral("/state/ostrelhtml")),
                              QByteArrayList{"one two three"}, 5000);
    QCOMPARE(m_boxes.errors().size(), 1);
    QVERIFY(window->close());
}

bool TestDrafts::spoilDraftFolder(const QString &how)
{
    const QString state = m_home->path() + QStringLiteral("/spoilt");
    if (how == QStringLiteral("plain file")) {
        // A file where the state folder should be: nothing can be written under it.
        writeFile(state, "");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state + QStringLiteral("/state")));
    } else if (how == QStringLiteral("read-only folder")) {
        if (runningAsRoot())
            return false; // root writes there anyway
        QDir().mkpath(state + QStringLiteral("/ostrelhtml"));
        QFile::setPermissions(state + QStringLiteral("/ostrelhtml"),
                              QFile::ReadOwner | QFile::ExeOwner);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    } else { // a link
        QDir().mkpath(state + QStringLiteral("/elsewhere"));
        QFile::link(state + QStringLiteral("/elsewhere"), state + QStringLiteral("/ostrelhtml"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    }
    return true;
}

void TestDrafts::unusableFolderAsksAtEveryClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why"); // part of the reason the question gives
    QTest::newRow("a plain file in its place") << "plain file"
                                               << "";
    QTest::newRow("a read-only folder") << "read-only folder"
                                        << "";
    QTest::newRow("a link to a folder") << "link"
                                        << "符号链接";
}

void TestDrafts::unusableFolderAsksAtEveryClose()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
    if (!spoilDraftFolder(how))
        QSKIP("permission bits do not stop root");
    std::unique_ptr<MainWindow> window = newWindow();
    InsertAtCaret(window->editor(), "unsaved");
    // Told while typing, once; still asked at every close after that.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.errors().size(), 1, 5000);
    m_boxes.answers = {-1, -1};
    QTest::keyClick(&window->editor(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(m_boxes.asked.size(), 2);
    const QString question = m_boxes.asked.last().text;
    QVERIFY2(question.contains(QDir::toNativeSeparators(platform::draftFolder())) &&
                 question.contains(why),
             qPrintable(question));
    // Nothing landed where the link leads.
    QCOMPARE(QDir(m_home->path() + QStringLiteral("/spoilt/elsewhere"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());

    // Once a draft can be written again, closing asks nothing.
    if (how == QStringLiteral("plain file"))
        QVERIFY(QFile::remove(m_home->path() + QStringLiteral("/spoilt")));
    else
        QVERIFY(QFile::remove(m_home->path() + QStringLiteral("/spoilt/ostrelhtml")) ||
                QDir(m_home->path() + QStringLiteral("/spoilt/ostrelhtml")).removeRecursively());
    QVERIFY(window->close());
    QCOMPARE(m_boxes.asked.size(), 2);
    QCOMPARE(draftTexts(platform::draftFolder()), QByteArrayList{"unsaved"});
}

void TestDrafts::answersToTheCloseQuestion_data()
{
    QTest::addColumn<int>("answer");      // -1: 取消
    QTest::addColumn<QString>("savedAs"); // what the save dialog answers; null: 取消
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("onClipboard");
    QTest::newRow("copy to the clipboard and close") << 0 << QString() << true << true;
    QTest::newRow("save, and close once saved") << 1 << "post.txt" << true << false;
    QTest::newRow("save cancelled: stays open") << 1 << QString() << false << false;
    QTest::newRow("close anyway") << 2 << QString() << true << false;
    QTest::newRow("cancel: stays open") << -1 << QString() << false << false;
}

void TestDrafts::answersToTheCloseQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, closed);
    QFETCH(bool, onClipboard);
    QVERIFY(spoilDraftFolder(QStringLiteral("plain file")));
    QTemporaryDir saveFolder;
    const QString savePath = savedAs.isNull() ? QString() : saveFolder.filePath(savedAs);
    m_saveDialog.answers = {savePath};
    m_saveDialog.opened.clear();
    QGuiApplication::clipboard()->clear();
    std::unique_ptr<MainWindow> window = newWindow();
    m_saveDialog.capturedTextBox = &window->capturedTextBox();
    InsertAtCaret(window->editor(), platform::toEightBit(QStringLiteral("<p>音画</p>")).value());

    m_boxes.answers = {answer};
    QTest::keyClick(&window->editor(), Qt::Key_Escape);
    QCOMPARE(m_boxes.asked.size(), 1);
    QCOMPARE(m_boxes.asked.first().answers,
             (QStringList{QStringLiteral("复制到剪贴板并关闭"), QStringLiteral("保存文本..."),
                          QStringLiteral("直接关闭")}));
    QCOMPARE(window->isVisible(), !closed);
    // Saving captures the text through the clipboard anyway.
    if (answer != 1)
        QCOMPARE(QGuiApplication::clipboard()->text() == QStringLiteral("<p>音画</p>"),
                 onClipboard);
    QCOMPARE(m_saveDialog.opened.size(), answer == 1 ? 1 : 0);
    if (!savePath.isEmpty())
        QVERIFY(readFile(savePath).contains("<p>\xd2\xf4\xbb\xad</p>")); // GBK
    m_saveDialog.capturedTextBox = nullptr;
}

void TestDrafts::hostileStateEntriesAreNotRead_data()
{
    QTest::addColumn<QString>("file");        // which of a draft's files is hostile
    QTest::addColumn<QString>("entry");       // what it is
    QTest::addColumn<QByteArray>("restored"); // what the start shows
    QTest::newRow("draft links to /dev/zero") << "txt"
                                              << "link:/dev/zero" << QByteArray();
    QTest::newRow("draft is a FIFO") << "txt"
                                     << "fifo" << QByteArray();
    QTest::newRow("draft links to a FIFO") << "txt"
                                           << "link:fifo" << QByteArray();
    QTest::newRow("draft of 200 MB") << "txt"
                                     << "large" << QByteArray();
    // Never skipped for its content: a NUL comes back as U+FFFD, the rest as it was.
    QTest::newRow("draft with a NUL") << "txt"
                                      << "binary" << QByteArray("<p>x</p>\xEF\xBF\xBD\x01\x02");
    QTest::newRow("draft links to a file outside") << "txt"
                                                   << "link:outside" << QByteArray();
    QTest::newRow("draft links to /proc/self/environ") << "txt"
                                                       << "link:/proc/self/environ" << QByteArray();
    QTest::newRow("caret file is a FIFO") << "caret"
                                          << "fifo" << QByteArray("kept text");
    QTest::newRow("caret file links to /dev/zero") << "caret"
                                                   << "link:/dev/zero" << QByteArray("kept text");
    // A lock that is no lock of this program's: the draft is left alone.
    QTest::newRow("lock file is a FIFO") << "lock"
                                         << "fifo" << QByteArray();
    QTest::newRow("lock file links to /dev/zero") << "lock"
                                                  << "link:/dev/zero" << QByteArray();
}

void TestDrafts::hostileStateEntriesAreNotRead()
{
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QByteArray, restored);
    const QString folder = draftFolder();
    QVERIFY(platform::makePrivateFolder(folder));
    const QString outside = m_home->path() + QStringLiteral("/outside.txt");
    writeFile(outside, "outside");
    const QString fifo = m_home->path() + QStringLiteral("/fifo");
    makeFifo(fifo);
    const QString base = folder + QStringLiteral("/draft-hostile.");
    if (file != QStringLiteral("txt"))
        writeFile(base + QStringLiteral("txt"), "kept text");
    const QString path = base + file;
    if (entry.startsWith(QStringLiteral("link:"))) {
        QString target = entry.mid(5);
        if (target == QStringLiteral("fifo"))
            target = fifo;
        else if (target == QStringLiteral("outside"))
            target = outside;
        QVERIFY(QFile::link(target, path));
    } else if (entry == QStringLiteral("fifo")) {
        makeFifo(path);
    } else if (entry == QStringLiteral("large")) {
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(200 << 20)); // sparse: no disk space taken
    } else {
        writeFile(path, QByteArray("<p>x</p>\0\x01\x02", 11));
    }

    const qint64 peakBefore = peakMemoryKb();
    QByteArray last;
    {
        std::unique_ptr<MainWindow> window = newWindow();
        QCOMPARE(window->editor().rawText(), restored);
        if (peakBefore > 0)
            QVERIFY2(peakMemoryKb() - peakBefore < 64 * 1024,
                     qPrintable(QStringLiteral("%1 kB more").arg(peakMemoryKb() - peakBefore)));
        InsertAtCaret(window->editor(), "typed");
        last = window->editor().rawText();
        QVERIFY(window->close());
    }
    // Whatever the entry led to is as it was.
    QCOMPARE(readFile(outside), QByteArray("outside"));
    QCOMPARE(platform::lookAtEntry(fifo).kind, platform::EntryKind::Fifo);
    QVERIFY(draftTexts(folder).contains(last));
}

void TestDrafts::draftReplacedByALinkIsNotWrittenThrough()
{
    const QString folder = draftFolder();
    const QString outside = m_home->path() + QStringLiteral("/outside.txt");
    writeFile(outside, "outside");
    platform::DraftStore store(folder);
    QVERIFY(!store.claimNewest());
    const platform::DraftFiles files = store.files();
    QVERIFY(platform::writeDraft(files, {"first", {1, 1, 0}}));
    // The state folder is the user's alone.
    QCOMPARE(QFileInfo(folder).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    for (const QString &path : {files.text, files.place}) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(outside, path));
    }
    QVERIFY(platform::writeDraft(files, {"second", {2, 2, 0}}));
    QCOMPARE(readFile(outside), QByteArray("outside"));
    QCOMPARE(platform::lookAtEntry(files.text).kind, platform::EntryKind::RegularFile);
    QCOMPARE(platform::lookAtEntry(files.place).kind, platform::EntryKind::RegularFile);
    QCOMPARE(platform::readDraft(files, 1000)->text, QByteArray("second"));

    // An empty text removes the link, not what it leads to.
    QVERIFY(QFile::remove(files.text));
    QVERIFY(QFile::link(outside, files.text));
    QVERIFY(platform::writeDraft(files, {QByteArray(), {}}));
    QCOMPARE(platform::lookAtEntry(files.text).kind, platform::EntryKind::Missing);
    QCOMPARE(readFile(outside), QByteArray("outside"));
}

void TestDrafts::writtenInPiecesOrNotAtAll()
{
    const QString folder = draftFolder();
    const QString outside = m_home->path() + QStringLiteral("/outside.txt");
    writeFile(outside, "outside");
    platform::DraftStore store(folder);
    QVERIFY(!store.claimNewest());
    const platform::DraftFiles files = store.files();
    QVERIFY(platform::writeDraft(files, {"before", {1, 1, 0}}));
    {
        platform::DraftWriter givenUp(files);
        QVERIFY(givenUp.append("half of "));
    }
    // Given up before its commit: the draft is as it was, and nothing is left beside it.
    QCOMPARE(platform::readDraft(files, 1000)->text, QByteArray("before"));
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
             QStringList());

    // A link in the draft's place is replaced, not written through.
    QVERIFY(QFile::remove(files.text));
    QVERIFY(QFile::link(outside, files.text));
    platform::DraftWriter writer(files);
    for (const QByteArray &piece : {QByteArray("<p>音画"), QByteArray(), QByteArray("</p>")})
        QVERIFY(writer.append(piece));
    QVERIFY(writer.commit({4, 2, 0}));
    QCOMPARE(readFile(outside), QByteArray("outside"));
    QCOMPARE(platform::lookAtEntry(files.text).kind, platform::EntryKind::RegularFile);
    const platform::Result<platform::Draft> read = platform::readDraft(files, 1000);
    QCOMPARE(read->text, QByteArray("<p>音画</p>"));
    QCOMPARE(read->place, (platform::DraftPlace{4, 2, 0}));

    // Nothing appended is an empty text, which keeps no draft.
    QVERIFY(platform::DraftWriter(files).commit({}));
    QCOMPARE(platform::lookAtEntry(files.text).kind, platform::EntryKind::Missing);
}

void TestDrafts::largeTextKeptAndRestored()
{
    // Larger than a file that may be opened, in many pieces.
    const QByteArray line = QStringLiteral("<p>音画 春江潮水连海平</p>\r\n").toUtf8();
    QByteArray text;
    text.reserve(MaxOpenFileSize + 2 * line.size() + (1 << 20));
    while (text.size() <= MaxOpenFileSize + (1 << 20))
        text += line;
    QVERIFY(text.size() > 4 * DraftKeeper::PieceBytes);
    const auto draftOnDisk = [this] {
        const QFileInfoList drafts =
            QDir(draftFolder()).entryInfoList({QStringLiteral("draft-*.txt")}, QDir::Files);
        if (drafts.size() != 1)
            return QByteArray("<not one draft>");
        return platform::readRegularFile(drafts[0].filePath(), DraftKeeper::MaxDraftSize)
            .value_or(platform::FileContents{})
            .bytes;
    };
    {
        std::unique_ptr<MainWindow> window = newWindow();
        platform::ScintillaEditor &editor = window->editor();
        editor.replaceAllRaw(text);
        // Typing on while the pieces of that text may be on their way: what is kept is one
        // text or the other, never a mix, and at last the text as it stands.
        QTest::qWait(DraftKeeper::PauseMs + 20);
        editor.setCaretPosition(editor.length());
        QTest::keyClicks(&editor, "x");
        text += 'x';
        QTRY_VERIFY_WITH_TIMEOUT(draftOnDisk().size() == text.size(), 60000);
        QVERIFY(draftOnDisk() == text);
        QVERIFY(window->close());
    }
    std::unique_ptr<MainWindow> window = newWindow();
    QVERIFY(window->editor().rawText() == text);
}

void TestDrafts::linkedStateFolderIsRefused()
{
    const QString elsewhere = m_home->path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    leaveDraft(elsewhere, QStringLiteral("draft-there"), "there", 10);
    QVERIFY(QDir().mkpath(QFileInfo(draftFolder()).path()));
    QVERIFY(QFile::link(elsewhere, draftFolder()));

    platform::DraftStore store(draftFolder());
    QVERIFY(!store.claimNewest());
    const platform::Result<void> written =
        platform::writeDraft(store.files(), {"typed", {0, 0, 0}});
    QVERIFY(!written);
    QVERIFY2(written.error().message.contains(QStringLiteral("符号链接")),
             qPrintable(written.error().message));
    // Nothing read, written or removed where the link leads.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files),
             (QStringList{"draft-there.caret", "draft-there.txt"}));
}

void TestDrafts::settingsFileThatIsNoFileIsNotOpened_data()
{
    QTest::addColumn<QString>("file"); // "conf" or "lock"
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("usable");
    QTest::newRow("settings file is a FIFO") << "conf"
                                             << "fifo" << false;
    QTest::newRow("settings file links to a FIFO") << "conf"
                                                   << "link:fifo" << false;
    QTest::newRow("settings file links to /dev/zero") << "conf"
                                                      << "link:/dev/zero" << false;
    QTest::newRow("settings lock is a FIFO") << "lock"
                                             << "fifo" << false;
    QTest::newRow("settings file is a regular file") << "conf"
                                                     << "file" << true;
    QTest::newRow("settings file links to a regular file") << "conf"
                                                           << "link:file" << true;
}

void TestDrafts::settingsFileThatIsNoFileIsNotOpened()
{
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(bool, usable);
    const QString conf = platform::programSettingsFile();
    QVERIFY(conf.startsWith(m_home->path()));
    QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
    const QString path = file == QStringLiteral("lock") ? conf + QStringLiteral(".lock") : conf;
    const QString fifo = m_home->path() + QStringLiteral("/fifo");
    const QString regular = m_home->path() + QStringLiteral("/regular.conf");
    writeFile(regular, "[editor]\nhtmlColouring=true\n");
    if (entry == QStringLiteral("fifo")) {
        makeFifo(path);
    } else if (entry == QStringLiteral("file")) {
        QVERIFY(QFile::copy(regular, path));
    } else {
        makeFifo(fifo);
        const QString target = entry.mid(5);
        QVERIFY(QFile::link(target == QStringLiteral("fifo")   ? fifo
                            : target == QStringLiteral("file") ? regular
                                                               : target,
                            path));
    }
    QCOMPARE(platform::programSettingsFileUsable(), usable);
    // The program looks at the file when it opens its settings, once.
    platform::reopenProgramSettings();
    if (usable) {
        QCOMPARE(platform::settings::htmlColouring().get(), true);
        return;
    }
    // Read and written without waiting, kept for this run only, and the entry is left as
    // it was.
    platform::settings::htmlColouring().set(true);
    QCOMPARE(platform::settings::htmlColouring().get(), true);
    platform::programSettings().sync();
    platform::reopenProgramSettings();
    QCOMPARE(platform::settings::htmlColouring().get(), false);
    QVERIFY(platform::lookAtEntry(path).kind != platform::EntryKind::RegularFile);
}

void TestDrafts::startsWithAFifoForSettings()
{
    const QString conf = platform::programSettingsFile();
    QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
    makeFifo(conf);
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("post.txt")), "a post");
    std::unique_ptr<QProcess> program = startProgram(folder.path(), QStringLiteral("post.txt"));
    // Up and running: the post it opened is kept as its draft.
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList{"a post"}, 20000);
    program->terminate();
    QVERIFY(program->waitForFinished());
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(platform::lookAtEntry(conf).kind, platform::EntryKind::Fifo);
}

void TestDrafts::storedSettingsAreCheckedAsDeclared_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // as the file holds it, edited by hand
    QTest::addColumn<QVariant>("read");
    QTest::newRow("zoom in range") << "editor/zoom"
                                   << "-3" << QVariant(-3);
    QTest::newRow("zoom beyond Scintilla's") << "editor/zoom"
                                             << "99" << QVariant(0);
    QTest::newRow("zoom no number") << "editor/zoom"
                                    << "big" << QVariant(0);
    QTest::newRow("forum limit") << "forum/maxBytes"
                                 << "0" << QVariant(0);
    QTest::newRow("forum limit negative") << "forum/maxBytes"
                                          << "-5" << QVariant(10000);
    QTest::newRow("forum encoding known") << "forum/encoding"
                                          << "UTF-8" << QVariant(QStringLiteral("UTF-8"));
    QTest::newRow("forum encoding unknown") << "forum/encoding"
                                            << "latin1" << QVariant(QStringLiteral("GBK"));
    QTest::newRow("forum software unknown") << "forum/software"
                                            << "phpBB" << QVariant(QStringLiteral("DiscuzX"));
}

void TestDrafts::storedSettingsAreCheckedAsDeclared()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, read);
    const QString conf = platform::programSettingsFile();
    QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
    const QStringList group = key.split(QLatin1Char('/'));
    writeFile(conf, QStringLiteral("[%1]\n%2=%3\n").arg(group[0], group[1], stored).toUtf8());
    platform::reopenProgramSettings();
    namespace settings = platform::settings;
    const QVariant got =
        key == QStringLiteral("editor/zoom")      ? QVariant(settings::editorZoom().get())
        : key == QStringLiteral("forum/maxBytes") ? QVariant(settings::forumMaxBytes().get())
        : key == QStringLiteral("forum/encoding") ? QVariant(settings::forumEncoding().get())
                                                  : QVariant(settings::forumSoftware().get());
    QCOMPARE(got, read);
}

void TestDrafts::restoredAfterKill9()
{
    QTemporaryDir folder;
    const QByteArray text = QStringLiteral("<p>音画论坛</p>\r\n第二行").toUtf8();
    writeFile(folder.filePath(QStringLiteral("post.txt")), text);
    // A name relative to the folder it is started in, as a shell passes it.
    std::unique_ptr<QProcess> program = startProgram(folder.path(), QStringLiteral("post.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(draftTexts(draftFolder()), QByteArrayList{text}, 10000);
    program->kill();
    QVERIFY(program->waitForFinished());
    QCOMPARE(program->exitStatus(), QProcess::CrashExit);

    std::unique_ptr<MainWindow> window = newWindow();
    QCOMPARE(window->editor().rawText(), text);
    QVERIFY(!window->editor().isUndoAvailable());
}

namespace {

// The steady typist's keys, one a line on its standard output as each is typed.
constexpr int TypingIntervalMs = 270;
char typedKey(int i)
{
    return char('a' + i % 26);
}

// Run as a child process of this test: the main window, typed into by key events at a
// steady pace until it is killed.
int typeSteadily(int argc, char **argv)
{
    QApplication app(argc, argv);
    FakeMessageBoxes boxes;
    FakeSaveDialog saveDialog;
    FakeShellOpener shellOpener;
    FakeOpenDialog openDialog;
    MainWindow window(Services{boxes, saveDialog, shellOpener, openDialog}, QDir::currentPath());
    window.show();
    window.activateWindow();
    QTimer typist;
    int typed = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        QTest::keyClick(&window.editor(), typedKey(typed++));
        std::printf("%d\n", typed);
        std::fflush(stdout);
    });
    typist.start(TypingIntervalMs);
    return app.exec();
}

} // namespace

void TestDrafts::steadyTypingLosesAtMostTwoSecondsToKill9()
{
    QProcess typist;
    typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    std::vector<qint64> typedAt; // when each key was typed, as this process saw it
    connect(&typist, &QProcess::readyReadStandardOutput, this, [&] {
        while (typist.canReadLine()) {
            typist.readLine();
            typedAt.push_back(clock.elapsed());
        }
    });
    clock.start();
    typist.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--type-steadily")});
    QVERIFY(typist.waitForStarted());
    // About 9 s of steady typing: never a pause long enough for the draft's pause alone.
    QTRY_VERIFY_WITH_TIMEOUT(typedAt.size() >= 34, 30000);
    const qint64 killedAt = clock.elapsed();
    typist.kill();
    QVERIFY(typist.waitForFinished());
    QCoreApplication::processEvents();
    // Were the typing stalled, the pace this test relies on would not be steady.
    QVERIFY2(killedAt - typedAt.front() < 34 * 2 * TypingIntervalMs,
             qPrintable(QStringLiteral("%1 keys in %2 ms").arg(typedAt.size()).arg(killedAt)));

    const QByteArrayList drafts = draftTexts(draftFolder());
    QCOMPARE(drafts.size(), 1);
    const QByteArray draft = drafts.front();
    QByteArray typed;
    for (size_t i = 0; i < typedAt.size(); ++i)
        typed += typedKey(int(i));
    QVERIFY2(typed.startsWith(draft), draft.constData());
    QVERIFY(!draft.isEmpty());
    // The typing the draft lacks began no more than about 2 s before the kill.
    const qint64 lostMs =
        size_t(draft.size()) < typedAt.size() ? killedAt - typedAt[size_t(draft.size())] : 0;
    qInfo("%lld ms of typing lost to the kill", lostMs);
    QVERIFY2(lostMs <= 2500, qPrintable(QStringLiteral("%1 ms of typing lost (%2 of %3 keys)")
                                            .arg(lostMs)
                                            .arg(typedAt.size() - size_t(draft.size()))
                                            .arg(typedAt.size())));
}

void TestDrafts::writtenOnSigterm()
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("post.txt")), "until the end");
    std::unique_ptr<QProcess> program = startProgram(folder.path(), QStringLiteral("post.txt"));
    // The file is open once the program has let go of its first, empty draft for a new one.
    QTRY_VERIFY_WITH_TIMEOUT(
        draftNames(draftFolder()).filter(QRegularExpression(QStringLiteral("-2\\.lock$"))).size() ==
            1,
        10000);
    if (!draftTexts(draftFolder()).isEmpty())
        QSKIP("the machine was too slow: the typing pause came before the signal");
    program->terminate(); // SIGTERM
    QVERIFY(program->waitForFinished());
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(draftTexts(draftFolder()), QByteArrayList{"until the end"});
}

void TestDrafts::sigtermEndsTheProgramWhileACheckRuns()
{
#ifndef Q_OS_LINUX
    QSKIP("the check helper is found through /proc");
#else
    // A post that makes libtidy run away for minutes, were it not stopped.
    QTemporaryDir folder;
    const QByteArray text = QByteArray("<font>").repeated(400) + QByteArray("<p>x").repeated(10000);
    writeFile(folder.filePath(QStringLiteral("post.txt")), text);
    std::unique_ptr<QProcess> program = startProgram(folder.path(), QStringLiteral("post.txt"));
    QList<qint64> helpers;
    QTRY_VERIFY_WITH_TIMEOUT(!(helpers = checkHelpersOf(program->processId())).isEmpty(), 10000);

    program->terminate(); // SIGTERM
    // A bound on a hang, far beyond what ending takes.
    QVERIFY(program->waitForFinished(10000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(draftTexts(draftFolder()), QByteArrayList{text});
    // The helper went with it.
    for (const qint64 helper : helpers) {
        const char state = processState(helper).first;
        QVERIFY2(state == 0 || state == 'Z', qPrintable(QString::number(helper)));
    }
#endif
}

void TestDrafts::twoCopiesKeepTheirOwnDrafts()
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("a.txt")), "copy A");
    writeFile(folder.filePath(QStringLiteral("b.txt")), "copy B");
    std::unique_ptr<QProcess> a = startProgram(folder.path(), QStringLiteral("a.txt"));
    std::unique_ptr<QProcess> b = startProgram(folder.path(), QStringLiteral("b.txt"));
    auto sorted = [this] {
        QByteArrayList texts = draftTexts(draftFolder());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sorted(), (QByteArrayList{"copy A", "copy B"}), 10000);

    // A third start takes neither: both are in use.
    {
        std::unique_ptr<MainWindow> third = newWindow();
        QCOMPARE(third->editor().text(), QByteArray());
    }
    // A ends; the next start takes its draft, and changes it.
    a->terminate();
    QVERIFY(a->waitForFinished());
    {
        std::unique_ptr<MainWindow> next = newWindow();
        QCOMPARE(next->editor().text(), QByteArray("copy A"));
        InsertAtCaret(next->editor(), "edited ");
    }
    QCOMPARE(sorted(), (QByteArrayList{"copy B", "edited copy A"}));

    // B dies. A start takes the newest draft; one more start, while that one runs, takes B's.
    b->kill();
    QVERIFY(b->waitForFinished());
    std::unique_ptr<MainWindow> newest = newWindow();
    QCOMPARE(newest->editor().text(), QByteArray("edited copy A"));
    std::unique_ptr<MainWindow> other = newWindow();
    QCOMPARE(other->editor().text(), QByteArray("copy B"));
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--type-steadily") == 0)
        return typeSteadily(argc, argv);
    QApplication app(argc, argv);
    TestDrafts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_drafts.moc"
