// 插入网络音乐 and 论坛设置 in the real main window: how they open, what the music dialog puts
// into the editor (or refuses to), its undo step, and how the forum's limits reach 检查代码.
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "TemporaryHome.h"
#include "WidgetTyping.h"
#include "platform/EightBitText.h"
#include "platform/Settings.h"
#include "snippets/NetMusic.h"
#include "ui/editor/CheckReportWindow.h"
#include "ui/editor/CodeChecker.h"
#include "ui/editor/EditorOperations.h"
#include "ui/editor/ForumSettings.h"
#include "ui/windows/ForumSettingsDialog.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/NetMusicDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace editortest;
using namespace widgettest;

// Qt Test runs init before and cleanup after every slot below. Each case therefore starts from an
// opened main window, with program settings emptied and the checker's forum profile taken from
// those empty settings.
class TestForumDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void musicDialogOpens_data();
    void musicDialogOpens();
    void musicDialogInsertsOrRefuses_data();
    void musicDialogInsertsOrRefuses();
    void oneUndoTakesTheMusicBack();
    void forumSettingsReachTheCheck_data();
    void forumSettingsReachTheCheck();
    void forumSettingsCancelKeepsThem();
    void savedProfileReadsTheSettings_data();
    void savedProfileReadsTheSettings();

private:
    platform::ScintillaEditor &editor() const { return m_fixture.editor(); }
    // Opens the editor's right-click menu and chooses the item; false when it is not there.
    bool chooseFromEditorMenu(const QString &item);
    // Hands open and act to runWhileModal for NetMusicDialog. The tests read only the returned
    // run's opened and leftOpen fields: whether the dialog appeared, and whether it was still
    // showing once act had finished.
    ModalRun runMusicDialog(const std::function<void()> &open,
                            const std::function<void(NetMusicDialog &)> &act);
    // Opens 论坛设置 from the editor's menu, sets the values and presses 确定.
    bool setForum(int maxBytes, const QString &encoding);
    // The text of the next 检查代码 message.
    QString checkCode();

    // Opened in init and closed in cleanup, so every test drives its own window's editor, code
    // checker and dialogs through this fixture.
    MainWindowFixture m_fixture;
};

void TestForumDialogs::init()
{
    QVERIFY(m_fixture.open());
    // QSettings reads its folder once per process, so the stored values go here.
    platform::programSettings().clear();
    // Sets the checker's profile from settings that now hold nothing. The checks before any change
    // to the settings then expect the forum's defaults: a 10000-byte limit in GBK.
    m_fixture.window->codeChecker().setForumProfile(savedForumProfile());
}

void TestForumDialogs::cleanup()
{
    m_fixture.close();
    // Clears again after closing, so values written by the settings dialog during a test are not
    // left for the next test or the next run.
    platform::programSettings().clear();
}

bool TestForumDialogs::chooseFromEditorMenu(const QString &item)
{
    // chosen is read right after the emit below, so the timer's lambda must already have run by
    // then. The timer finds the menu while it is showing, picks the item and closes the menu.
    bool chosen = false;
    QTimer poll;
    // Every 5 ms the lambda looks for an active popup menu and returns quietly until one is up.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopping first makes the lambda act on one menu only. Closing that menu is what lets the
        // emit return.
        poll.stop();
        // The match is on the exact text, dots included, as in "插入网络音乐...". If nothing matches,
        // chosen stays false, but the menu is still closed.
        for (QAction *a : menu->actions())
            if (a->text() == item) {
                chosen = true;
                a->trigger();
            }
        menu->close();
    });
    poll.start(5);
    // The point 20,20 inside the editor is mapped to screen coordinates before the signal is
    // emitted.
    emit editor().contextMenuRequested(editor().mapToGlobal(QPoint(20, 20)));
    return chosen;
}

ModalRun TestForumDialogs::runMusicDialog(const std::function<void()> &open,
                                          const std::function<void(NetMusicDialog &)> &act)
{
    return runWhileModal<NetMusicDialog>(open, act);
}

void TestForumDialogs::musicDialogOpens_data()
{
    // Three ways to open the music dialog: the editor's menu, the shortcut with the editor
    // focused, and the same shortcut sent to the main window.
    QTest::addColumn<QString>("how");
    QTest::newRow("editor menu") << "menu";
    QTest::newRow("Ctrl+Shift+M in the editor") << "key in editor";
    QTest::newRow("Ctrl+Shift+M with the focus off the editor") << "key in window";
}

void TestForumDialogs::musicDialogOpens()
{
    // The dialog is gone once the run returns, so everything to check is copied out inside act and
    // compared afterwards.
    QFETCH(QString, how);
    InsertAtCaret(editor(), "<p>");
    QString title;
    QWidget *focused = nullptr;
    QWidget *address = nullptr;
    bool modal = false;
    bool autoplay = false;
    // small starts true and autoplay starts false, the opposite of what is expected. The checks
    // below can then pass only if act really ran and read both boxes.
    bool small = true;
    const ModalRun run = runMusicDialog(
        [&] {
            if (how == "menu") {
                QVERIFY(chooseFromEditorMenu(QStringLiteral("插入网络音乐...")));
            } else {
                QWidget *target = &editor();
                if (how == "key in window") {
                    // With the editor's focus cleared and the key sent to the window itself, the
                    // shortcut has to work at window level, not only inside the editor.
                    editor().clearFocus();
                    target = m_fixture.window.get();
                }
                QTest::keyClick(target, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
            }
        },
        [&](NetMusicDialog &dialog) {
            title = dialog.windowTitle();
            focused = QApplication::focusWidget();
            address = &child<QLineEdit>(dialog, "音乐地址1");
            // Both must hold: modal, and a top-level window rather than a child widget.
            modal = dialog.isModal() && dialog.isWindow();
            autoplay = child<QCheckBox>(dialog, "自动播放1").isChecked();
            small = child<QCheckBox>(dialog, "小尺寸1").isChecked();
            // A valid address, then Esc: nothing goes in.
            QTest::keyClicks(address, "http://example.com/a.mp3");
            QTest::keyClick(address, Qt::Key_Escape);
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(title, QStringLiteral("插入网络音乐"));
    QVERIFY(focused);
    QCOMPARE(focused, address);
    QVERIFY(modal);
    QVERIFY(autoplay);
    QVERIFY(!small);
    // A valid address followed by Esc leaves the editor as it was before the dialog opened.
    QCOMPARE(editor().text(), QByteArray("<p>"));
}

void TestForumDialogs::musicDialogInsertsOrRefuses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("autoplay");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("inserted"); // empty when refused
    QTest::addColumn<QString>("refusal");

    // %1 is the frame's height, %2 the autoplay flag and %3 the player's height. With the dialog's
    // defaults (autoplay on, small off) these are 86, 1 and 66; small without autoplay gives 52, 0
    // and 32. The frame is 20 taller than the player either way.
    const QString song163 = QStringLiteral(
        "<iframe frameborder=\"no\" border=\"0\" marginwidth=\"0\" marginheight=\"0\" width=330 "
        "height=%1 "
        "src=\"https://music.163.com/outchain/player?type=2&id=186016&auto=%2&height=%3\">"
        "</iframe>");
    QTest::newRow("NetEase song, as opened")
        << "https://music.163.com/#/song?id=186016" << true << false
        << song163.arg(86).arg(1).arg(66) << QString();
    // This row has no "#/" in the address and has blanks and a tab around it. The result matches
    // the first row apart from size and autoplay, so neither difference matters to the player
    // code.
    QTest::newRow("NetEase song, small, no autoplay, blanks around")
        << "  https://music.163.com/song?id=186016 \t" << false << true
        << song163.arg(52).arg(0).arg(32) << QString();
    QTest::newRow("audio file with a Chinese name")
        << "http://example.com/音乐/春.mp3" << true << false
        << "<audio src=\"http://example.com/音乐/春.mp3\" controls autoplay loop></audio>"
        << QString();
    // Into the editor as every snippet goes: what GBK lacks becomes a reference.
    QTest::newRow("audio file with an emoji, no autoplay")
        << "https://example.com/😀.ogg" << false << false
        << "<audio src=\"https://example.com/&#128512;.ogg\" controls loop></audio>" << QString();
    // Both refusals are compared with the messages the program builds, not with copied text. A
    // short link gets its own message; a page address and an empty box share the other.
    QTest::newRow("short link needs the browser")
        << "https://163cn.tv/xyz" << true << false << QString() << needsBrowserMessage();
    QTest::newRow("not a music address")
        << "https://example.com/page.html" << true << false << QString() << notAcceptedMessage();
    QTest::newRow("nothing typed") << "" << true << false << QString() << notAcceptedMessage();
}

void TestForumDialogs::musicDialogInsertsOrRefuses()
{
    QFETCH(QString, address);
    QFETCH(bool, autoplay);
    QFETCH(bool, small);
    QFETCH(QString, inserted);
    QFETCH(QString, refusal);

    // The caret goes to 3, between "<p>" and "</p>", so an insertion has to land inside the
    // paragraph.
    InsertAtCaret(editor(), "<p></p>");
    editor().setCaretPosition(3);
    bool closedByEnter = false;
    bool refusalShown = false;
    QString refusalText;
    bool addressFocused = false;
    const ModalRun run = runMusicDialog(
        [&] { QTest::keyClick(&editor(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); },
        [&](NetMusicDialog &dialog) {
            auto &box = child<QLineEdit>(dialog, "音乐地址1");
            typeText(&box, address);
            auto &autoplayBox = child<QCheckBox>(dialog, "自动播放1");
            // Each box is clicked only when its state differs from the row's. The click is near
            // the box's top-left corner.
            if (autoplayBox.isChecked() != autoplay)
                QTest::mouseClick(&autoplayBox, Qt::LeftButton, {}, QPoint(5, 5));
            auto &smallBox = child<QCheckBox>(dialog, "小尺寸1");
            if (smallBox.isChecked() != small)
                QTest::mouseClick(&smallBox, Qt::LeftButton, {}, QPoint(5, 5));
            // The address box gets the focus back before Return, as when a user presses Enter
            // after typing.
            box.setFocus();
            QTest::keyClick(&box, Qt::Key_Return);
            // Read at once after Return: an accepted dialog is hidden by now, while a refusing
            // dialog is still visible with its label shown.
            closedByEnter = !dialog.isVisible();
            const auto &label = child<QLabel>(dialog, "拒绝说明1");
            refusalShown = label.isVisible();
            refusalText = label.text();
            addressFocused = QApplication::focusWidget() == &box;
            // A refusing dialog stays open, so Esc closes it here. Otherwise runWhileModal would
            // report it as left open.
            if (dialog.isVisible())
                QTest::keyClick(&box, Qt::Key_Escape);
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    if (refusal.isEmpty()) {
        QVERIFY(closedByEnter);
        QCOMPARE(QString::fromUtf8(editor().rawText()), "<p>" + inserted + "</p>");
        // The caret ends just after the insertion, counted in editor bytes, with no selection. For
        // the Chinese file name each of 音, 乐 and 春 adds 3 bytes. The emoji row's insertion is pure
        // ASCII, because the emoji went in as &#128512;.
        const long after = long(3 + inserted.toUtf8().size());
        QCOMPARE(caret(editor()), after);
        QCOMPARE(anchor(editor()), after);
    } else {
        QVERIFY(!closedByEnter);
        QVERIFY(refusalShown);
        QCOMPARE(refusalText, refusal);
        QVERIFY(addressFocused);
        QCOMPARE(editor().text(), QByteArray("<p></p>"));
    }
}

void TestForumDialogs::oneUndoTakesTheMusicBack()
{
    // Typed text, a selection in it (kept, as the fixed snippets keep it), the music at the
    // caret, more typing: each undo takes back one of them.
    editor().setFocus();
    QTest::keyClicks(&editor(), "<p>x");
    // The selection covers the x. The music goes in after it and does not replace it: the expected
    // text keeps "<p>x", and the second undo puts the caret back at 4.
    editor().setSelection(3, 4);
    const QByteArray audio =
        "<audio src=\"http://example.com/a.mp3\" controls autoplay loop></audio>";
    const ModalRun run = runMusicDialog(
        [&] { QTest::keyClick(&editor(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); },
        [&](NetMusicDialog &dialog) {
            auto &box = child<QLineEdit>(dialog, "音乐地址1");
            QTest::keyClicks(&box, "http://example.com/a.mp3");
            // This time the dialog is accepted with its OK button instead of Enter.
            child<QAbstractButton>(dialog, "确定按钮1").click();
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(editor().text(), "<p>x" + audio);
    QTest::keyClicks(&editor(), "</p>");
    QCOMPARE(editor().text(), "<p>x" + audio + "</p>");

    // One undo each, newest first: the typed "</p>", then the whole audio tag, then the typed
    // "<p>x". So both the typing and the insertion are single undo steps.
    Undo(editor());
    QCOMPARE(editor().text(), "<p>x" + audio);
    Undo(editor());
    QCOMPARE(editor().text(), QByteArray("<p>x"));
    QCOMPARE(caret(editor()), 4L);
    Undo(editor());
    QCOMPARE(editor().text(), QByteArray());
}

// True only when the dialog opened and was closed during act, by its OK button.
bool TestForumDialogs::setForum(int maxBytes, const QString &encoding)
{
    const ModalRun run = runWhileModal<ForumSettingsDialog>(
        [&] { chooseFromEditorMenu(QStringLiteral("论坛设置...")); },
        [&](ForumSettingsDialog &dialog) {
            auto &limit = child<QSpinBox>(dialog, "上限1");
            // The spin box's text is selected first, so the typed digits replace the current value
            // rather than add to it.
            limit.selectAll();
            QTest::keyClicks(&limit, QString::number(maxBytes));
            auto &encodings = child<QComboBox>(dialog, "论坛编码1");
            // If the name is not in the list, findText gives -1, and setCurrentIndex(-1) leaves no
            // encoding chosen.
            encodings.setCurrentIndex(encodings.findText(encoding));
            child<QAbstractButton>(dialog, "确定按钮1").click();
        });
    return run.opened && !run.leftOpen;
}

QString TestForumDialogs::checkCode()
{
    // The report window: its header lines, then a line for each finding.
    if (!chooseFromEditorMenu(QStringLiteral("检查代码")))
        return QString();
    const auto *report = m_fixture.window->findChild<CheckReportWindow *>();
    if (!report || !report->isVisible())
        return QString();
    // In the expected text this label holds two lines: the length line, then "没有发现问题。" or "发现 1
    // 处问题：".
    QStringList lines{report->findChild<QLabel *>(QStringLiteral("检查结果说明"))->text()};
    const QTableWidget &list = report->list();
    for (int row = 0; row < list.rowCount(); ++row)
        lines << QStringLiteral("第 %1 行：%2")
                     .arg(list.item(row, 0)->text(), list.item(row, 1)->text());
    return lines.join(QLatin1Char('\n'));
}

void TestForumDialogs::forumSettingsReachTheCheck_data()
{
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("excess"); // the finding's message, or empty
    QTest::addColumn<int>("excessAt");   // where its mark starts in the editor

    // "<p>一二三四五六七八九十</p>": 27 bytes in GBK, 37 in UTF-8.
    QTest::newRow("20 bytes, UTF-8: 六 is the first past")
        << 20 << "UTF-8" << QStringLiteral("帖子长度：37 字节（论坛上限 20 字节，UTF-8）")
        << QStringLiteral("帖子 37 字节，超过论坛上限 20 字节") << 3 + 5 * 3;
    QTest::newRow("20 bytes, GBK: 九 is the first past")
        << 20 << "GBK" << QStringLiteral("帖子长度：27 字节（论坛上限 20 字节，GBK）")
        << QStringLiteral("帖子 27 字节，超过论坛上限 20 字节") << 3 + 8 * 3;
    // A post exactly at the limit (27 of 27) is not flagged. A limit of 0 is reported as no limit
    // at all.
    QTest::newRow("just fits") << 27 << "GBK"
                               << QStringLiteral("帖子长度：27 字节（论坛上限 27 字节，GBK）")
                               << QString() << -1;
    QTest::newRow("no limit") << 0 << "GBK"
                              << QStringLiteral("帖子长度：27 字节（论坛不限长度，GBK）")
                              << QString() << -1;
}

void TestForumDialogs::forumSettingsReachTheCheck()
{
    QFETCH(int, maxBytes);
    QFETCH(QString, encoding);
    QFETCH(QString, firstLine);
    QFETCH(QString, excess);
    QFETCH(int, excessAt);

    // The text goes in through toEightBit, and .value() requires that conversion to succeed.
    InsertAtCaret(editor(),
                  platform::toEightBit(QStringLiteral("<p>一二三四五六七八九十</p>")).value());
    // Before: the forum's defaults.
    QCOMPARE(checkCode(),
             QStringLiteral("帖子长度：27 字节（论坛上限 10000 字节，GBK）\n没有发现问题。"));

    QVERIFY(setForum(maxBytes, encoding));
    // All three values are stored by OK. The software is stored as "DiscuzX", although the
    // dialog's only choice reads "Discuz! X".
    QCOMPARE(platform::settings::forumMaxBytes().stored(), std::optional<int>(maxBytes));
    QCOMPARE(platform::settings::forumEncoding().stored(), std::optional<QString>(encoding));
    QCOMPARE(platform::settings::forumSoftware().stored(), std::optional<QString>("DiscuzX"));

    const QStringList lines = checkCode().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), firstLine);
    // The findings are read from the checker after the report, so they belong to the check just
    // run.
    const std::vector<Finding> &findings = m_fixture.window->codeChecker().findings();
    if (excess.isEmpty()) {
        QCOMPARE(lines.mid(1), QStringList({QStringLiteral("没有发现问题。")}));
        QVERIFY(findings.empty());
    } else {
        QCOMPARE(lines.mid(1), QStringList({QStringLiteral("发现 1 处问题："),
                                            QStringLiteral("第 1 行：") + excess}));
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(findings[0].kind, FindingKind::PostTooLong);
        QCOMPARE(findings[0].start, qsizetype(excessAt));
        // QTRY_VERIFY keeps retrying until the forum indicator is set at the first byte past the
        // limit, or until its timeout, since the editor's mark may follow the report.
        QTRY_VERIFY(sci(editor(), Sci::SCI_INDICATORVALUEAT, CodeChecker::ForumPostIndicator,
                        excessAt) != 0);
    }
}

void TestForumDialogs::forumSettingsCancelKeepsThem()
{
    // Stores 500 and UTF-8 through the dialog first, so that a reopened dialog has to show stored
    // values, not the defaults.
    QVERIFY(setForum(500, "UTF-8"));
    int shownLimit = -1;
    QString shownEncoding;
    QStringList software;
    const ModalRun run = runWhileModal<ForumSettingsDialog>(
        [&] { chooseFromEditorMenu(QStringLiteral("论坛设置...")); },
        [&](ForumSettingsDialog &dialog) {
            auto &limit = child<QSpinBox>(dialog, "上限1");
            shownLimit = limit.value();
            shownEncoding = child<QComboBox>(dialog, "论坛编码1").currentText();
            auto &programs = child<QComboBox>(dialog, "论坛程序1");
            for (int i = 0; i < programs.count(); ++i)
                software << programs.itemText(i);
            // A 7 is typed over the limit and the dialog is left with Esc. Neither the stored
            // setting nor the checker's profile may take the 7.
            limit.selectAll();
            QTest::keyClicks(&limit, "7");
            QTest::keyClick(&limit, Qt::Key_Escape);
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(shownLimit, 500);
    QCOMPARE(shownEncoding, QStringLiteral("UTF-8"));
    QCOMPARE(software, QStringList({"Discuz! X"}));
    QCOMPARE(platform::settings::forumMaxBytes().get(), 500);
    QCOMPARE(m_fixture.window->codeChecker().forumProfile().maxBytes, 500);
}

void TestForumDialogs::savedProfileReadsTheSettings_data()
{
    // An invalid QVariant in these columns means the key is not written at all.
    QTest::addColumn<QVariant>("maxBytes");
    QTest::addColumn<QVariant>("encoding");
    QTest::addColumn<int>("expectedMaxBytes");
    QTest::addColumn<bool>("expectedUtf8");

    QTest::newRow("nothing stored: the forum's defaults")
        << QVariant() << QVariant() << 10000 << false;
    QTest::newRow("stored") << QVariant(300) << QVariant("UTF-8") << 300 << true;
    // A negative limit and an encoding not in the list both fall back to the defaults: 10000 bytes
    // and GBK.
    QTest::newRow("a negative limit and an unknown encoding")
        << QVariant(-5) << QVariant("latin1") << 10000 << false;
}

void TestForumDialogs::savedProfileReadsTheSettings()
{
    QFETCH(QVariant, maxBytes);
    QFETCH(QVariant, encoding);
    QFETCH(int, expectedMaxBytes);
    QFETCH(bool, expectedUtf8);

    if (maxBytes.isValid())
        platform::programSettings().setValue(platform::settings::forumMaxBytes().key(), maxBytes);
    if (encoding.isValid())
        platform::programSettings().setValue(platform::settings::forumEncoding().key(), encoding);
    const ForumProfile profile = savedForumProfile();
    QCOMPARE(profile.maxBytes, expectedMaxBytes);
    QCOMPARE(profile.encoding,
             expectedUtf8 ? ForumProfile::Encoding::Utf8 : ForumProfile::Encoding::Gbk);
    // Only when nothing was stored is the whole profile compared with a default-constructed
    // ForumProfile. This ties that type's defaults to the 10000 and GBK expected above.
    if (!maxBytes.isValid())
        QVERIFY(profile == ForumProfile());
}

QTEST_MAIN(TestForumDialogs)
#include "tst_forumdialogs.moc"
