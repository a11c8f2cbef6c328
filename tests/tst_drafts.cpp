#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "platform/DraftStore.h"
#include "platform/EightBitText.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

using namespace editortest;

namespace {

// The texts of the drafts in a folder, the newest first.
QByteArrayList draftTexts(const QString &folder)
{
    QByteArrayList texts;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("draft-*.txt")}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        texts << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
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

    void restoredAfterClosing_data();
    void restoredAfterClosing();
    void writtenWhenTypingPauses();
    void clearingEmptiesTheDraft();
    void openingAFileKeepsTheEarlierDraft();
    void unwritableDraftIsToldOnceAndRetried();
    void unwritableDraftKeepsTheWindowOpenOnce();

    void restoredAfterKill9();
    void writtenOnSigterm();
    void twoCopiesKeepTheirOwnDrafts();

private:
    std::unique_ptr<MainWindow> newWindow();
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
    m_home.emplace();
}

void TestDrafts::cleanup()
{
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
    const platform::Result<platform::Draft> back = platform::readDraft(files);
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
    QCOMPARE(anchor(editor), anchorAt);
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
    // The earlier text stays on disk; the next start shows what was in the editor last.
    QCOMPARE(draftTexts(draftFolder()), (QByteArrayList{"from the file", "typed before"}));
    std::unique_ptr<MainWindow> window = newWindow();
    QCOMPARE(window->editor().text(), QByteArray("from the file"));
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

void TestDrafts::unwritableDraftKeepsTheWindowOpenOnce()
{
    const QString blocker = m_home->path() + QStringLiteral("/blocker");
    writeFile(blocker, "");
    qputenv("XDG_STATE_HOME", (blocker + QStringLiteral("/state")).toLocal8Bit());
    std::unique_ptr<MainWindow> window = newWindow();
    InsertAtCaret(window->editor(), "unsaved");
    // Closed before the pause: the text would be lost without a word.
    QTest::keyClick(&window->editor(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(m_boxes.errors().size(), 1);
    // Told now, the user may close after all.
    QTest::keyClick(&window->editor(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(m_boxes.errors().size(), 1);

    // An empty editor has nothing to lose and closes at once.
    std::unique_ptr<MainWindow> empty = newWindow();
    QVERIFY(empty->close());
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

QTEST_MAIN(TestDrafts)
#include "tst_drafts.moc"
