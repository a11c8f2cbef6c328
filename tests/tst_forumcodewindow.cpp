// 论坛代码 against the real editor and the real Qt WebEngine (the browser module, as the program
// loads it): the window follows the typing, lists what is lost and leads to its place, copies,
// counts the forum's bytes, previews the forum's rules, imports code, and the round trip
// HTML → code → HTML shows the same text, links, pictures, colours, sizes and alignment. An
// executable of its own: Chromium starts once per process.
#include "MainWindowFixture.h"
#include "StandInWeb.h"
#include "check/ForumCode.h"
#include "check/ForumLength.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/ControlFactory.h"
#include "ui/editor/ForumSettings.h"
#include "ui/windows/ForumCodeWindow.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

// Upper bound in milliseconds for each wait on the web side: a page finishing, a preview settling
// or an in-place page being shown. It is three times the 5000 ms that evaluate allows a single
// script.
constexpr int WebTimeout = 15000;

// Runs a script in the page and spins the event loop until its answer arrives, since runJavaScript
// only answers through a callback. After 5000 ms it gives up and returns an invalid QVariant, so a
// hung page makes a comparison fail rather than the test hang.
QVariant evaluate(platform::BrowserView &browser, const QString &script)
{
    // Held in shared pointers because a callback arriving after a timeout still writes into
    // objects that are alive, not into a finished stack frame.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    browser.runJavaScript(script, [result, done](const QVariant &v) {
        *result = v;
        *done = true;
    });
    // qWaitFor processes events while it polls, which is what lets the callback be delivered at
    // all.
    if (!QTest::qWaitFor([done] { return *done; }, 5000))
        return QVariant();
    return *result;
}

// What a reader sees of a page: its text, and per stretch of text its colour, size, weight,
// slant and alignment, its links and its pictures.
const char *const VisibleScript = R"(
(function () {
    const text = document.body.innerText.replace(/\s+/g, ' ').trim();
    const looks = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const t = n.textContent.replace(/\s+/g, ' ');
        if (!t.trim())
            continue;
        const s = getComputedStyle(n.parentElement);
        // Alignment by attribute is the engine's own -webkit- value of the same alignment.
        const align = s.textAlign.replace('-webkit-', '').replace('start', 'left');
        const look = [s.color, s.fontSize, Number(s.fontWeight) >= 600, s.fontStyle, align].join('|');
        // Neighbouring text of one look is one stretch, however the nodes are cut.
        if (looks.length && looks[looks.length - 1].look === look)
            looks[looks.length - 1].text += t;
        else
            looks.push({text: t, look: look});
    }
    const stretches = looks.map(l => l.text.trim() + '|' + l.look);
    const links = Array.from(document.links).map(a => a.href + ' ' + a.innerText.trim()).sort();
    const pictures = Array.from(document.images).map(i => i.src + ' ' + i.width + 'x' + i.height).sort();
    return JSON.stringify({text: text, looks: stretches, links: links, pictures: pictures});
})()
)";

} // namespace

// QtTest calls initTestCase once, then wraps every test function (and every data row of the round
// trip) in init and cleanup. Each one therefore starts from a freshly opened main window in its
// own work folder.
class TestForumCodeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFromKeyAndMenuWithoutTakingTheCaret();
    void followsTheEditorOnceTypingRests();
    void lossListLeadsToThePlaceInTheEditor();
    void copiesTheWholeCode();
    void byteCountAgainstTheForumsLimit();
    void previewShowsTheForumsRules();
    void importsCodeAsOneUndoStep();
    void importRefusesHostileAddresses();
    void roundTripShowsTheSame_data();
    void roundTripShowsTheSame();

private:
    // The fixture's editor, the same one the forum code window reads.
    platform::ScintillaEditor &editor() const { return m_fixture.editor(); }
    // Null while the window is closed, which is why tests check it before use and wait for it to
    // become null after closing.
    ForumCodeWindow *window() const { return m_fixture.window->forumCode().window(); }
    bool openWindow();
    // Chooses an item of the editor's right-click menu; false when it is not there.
    bool chooseFromEditorMenu(const QString &item);
    bool waitUntilIdle();
    // Runs a script in the current window's preview; the window must be open.
    QVariant page(const QString &script) { return evaluate(*window()->browser(), script); }
    QJsonObject visible(const QByteArray &page);

    MainWindowFixture m_fixture;
    QTemporaryDir m_pages;
};

void TestForumCodeWindow::initTestCase()
{
    // The browser module file comes from a build-time macro and is set once, before any window
    // loads the module.
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
}

void TestForumCodeWindow::init()
{
    // The work folder is entered before the main window opens and left after it closes, so
    // workPath and saved settings stay inside it.
    QVERIFY(m_fixture.enterWorkFolder());
    QVERIFY(m_fixture.open());
}

void TestForumCodeWindow::cleanup()
{
    m_fixture.close();
    m_fixture.leaveWorkFolder();
}

bool TestForumCodeWindow::waitUntilIdle()
{
    // Four conditions together: the window exists, it has no conversion pending, it has shown at
    // least one preview, and the page has finished loading. The preview count keeps the blank page
    // from before the first preview from passing. Each poll calls evaluate, which may itself wait
    // up to 5 s.
    return QTest::qWaitFor(
        [this] {
            return window() && window()->isIdle() && window()->previewCount() > 0 &&
                   evaluate(*window()->browser(), QStringLiteral("document.readyState")) ==
                       QStringLiteral("complete");
        },
        WebTimeout);
}

// Opens through the same entry the key and menu use, then waits for exposure and a settled
// preview. It returns false instead of failing, so each caller's QVERIFY names the test.
bool TestForumCodeWindow::openWindow()
{
    m_fixture.window->forumCode().open();
    // The order matters: window() is checked before exposure, and browser() before any script is
    // run in it.
    return window() && QTest::qWaitForWindowExposed(window()) && window()->browser() &&
           waitUntilIdle();
}

// Shows an HTML fragment in the window's browser and reads what a reader would see. Both sides of
// a round trip go through here alike. It returns an empty object when the page cannot be made
// eight-bit, is not shown in time, or fails.
QJsonObject TestForumCodeWindow::visible(const QByteArray &html)
{
    // A plain page around the fragment, as the preview wraps it, for both sides alike.
    const platform::Result<QByteArray> whole = platform::toEightBit(QString::fromUtf8(
        "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=gb2312\"></head><body>" +
        html + "</body></html>"));
    // A failed conversion yields an empty object, which the round trip's check on the before side
    // catches.
    if (!whole)
        return {};
    // -1 stands for "no outcome yet"; the wait ends at the first outcome the browser reports.
    auto outcome = std::make_shared<int>(-1);
    window()->browser()->showPageInPlace(
        m_fixture.workPath(QStringLiteral("roundtrip.htm")), *whole,
        [outcome](platform::InPlaceOutcome o) { *outcome = int(o); });
    // A timeout and a Failed outcome are treated the same: nothing to compare.
    if (!QTest::qWaitFor([outcome] { return *outcome >= 0; }, WebTimeout) ||
        *outcome == int(platform::InPlaceOutcome::Failed))
        return {};
    // VisibleScript returns a JSON string. If evaluate timed out, the string is empty, fromJson
    // yields a null document, and object() is empty.
    return QJsonDocument::fromJson(page(QString::fromUtf8(VisibleScript)).toString().toUtf8())
        .object();
}

// Opens the editor's real context menu and picks an item by its exact text, as a user would.
bool TestForumCodeWindow::chooseFromEditorMenu(const QString &item)
{
    bool found = false;
    // The timer is armed before the context menu event is sent, so that it fires while the menu is
    // up. found is read only after the send returns.
    QTimer::singleShot(50, this, [&] {
        // The menu that is currently showing, if any; without one there is nothing to choose and
        // found stays false.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == item) {
                found = true;
                // Making the action current and pressing Return triggers it through the menu
                // itself, not by calling the action directly.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // No item with that text: closing the menu lets the send return, with found left false.
        menu->close();
    });
    // A mouse-reason event at viewport point (20, 20), with the matching global position, as a
    // right click there would give.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            editor().viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(editor().viewport(), &event);
    return found;
}

void TestForumCodeWindow::opensFromKeyAndMenuWithoutTakingTheCaret()
{
    // From the editor's menu, with its key shown beside it.
    QVERIFY(chooseFromEditorMenu(QStringLiteral("转为论坛代码")));
    // QTRY because the chosen action runs only once the menu has closed and events are processed.
    QTRY_VERIFY(window() && window()->isVisible());
    QVERIFY(!window()->isModal());
    window()->close();
    // After closing, the accessor returns null only once the window is gone, so the wait shows
    // that closing destroys it.
    QTRY_VERIFY(!window());

    editor().setFocus();
    QTest::keyClick(&editor(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    // Checked at once: the key opens the window synchronously, with no wait needed.
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QCOMPARE(window()->windowTitle(), QStringLiteral("论坛代码"));
    QVERIFY(waitUntilIdle());
    // The typing goes on where it was.
    QTRY_COMPARE(QApplication::activeWindow(), m_fixture.window.get());
    QCOMPARE(QApplication::focusWidget(), &editor());
    QTest::keyClicks(&editor(), "ab");
    // Exactly "ab" shows the keys reached the editor and the opening inserted nothing.
    QCOMPARE(editor().rawText(), QByteArray("ab"));

    // The controls are those of its design table.
    for (const char *name : {"论坛代码框1", "复制按钮1", "字节标签1", "无法转换列表1", "论坛预览1"})
        QVERIFY2(window()->control(name), name);

    // The key again keeps the one window.
    ForumCodeWindow *first = window();
    // A second press while open must return the same window pointer, not a new one.
    QTest::keyClick(&editor(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window(), first);
}

void TestForumCodeWindow::followsTheEditorOnceTypingRests()
{
    QVERIFY(openWindow());
    // Conversions are counted from here, so earlier refreshes from opening do not matter.
    const int before = window()->refreshCount();
    editor().setFocus();
    QTest::keyClicks(&editor(), "<b>spring</b>");
    // Typing does not wait for the window: nothing is converted while the keys come.
    QCOMPARE(window()->refreshCount(), before);
    QTRY_COMPARE_WITH_TIMEOUT(window()->codeBox().toPlainText(), QStringLiteral("[b]spring[/b]"),
                              WebTimeout);
    // Exactly one refresh for the whole burst of keys, not one per key.
    QCOMPARE(window()->refreshCount(), before + 1);
    QVERIFY(waitUntilIdle());
    // The preview renders [b] as a strong element. While it is absent the expression is null,
    // which reads as an empty string, so QTRY keeps polling.
    QTRY_COMPARE_WITH_TIMEOUT(page(QStringLiteral("document.querySelector('strong') && "
                                                  "document.querySelector('strong').textContent"))
                                  .toString(),
                              QStringLiteral("spring"), WebTimeout);
    QCOMPARE(QApplication::focusWidget(), &editor());
}

void TestForumCodeWindow::lossListLeadsToThePlaceInTheEditor()
{
    const QByteArray text = "<p>a</p>\n<p>b<script>x()</script></p>\n<marquee>c</marquee>";
    editor().replaceAllRaw(text);
    QVERIFY(openWindow());
    QListWidget &list = window()->lossList();
    QCOMPARE(list.count(), 2);
    QVERIFY(list.item(0)->text().startsWith(QStringLiteral("第 2 行：脚本")));
    QVERIFY(list.item(1)->text().startsWith(QStringLiteral("第 3 行：滚动字幕")));

    // Enter on a row selects the tag in the editor.
    list.setFocus();
    list.setCurrentRow(1);
    QTest::keyClick(&list, Qt::Key_Return);
    // The selection covers the opening tag: "<marquee>" is 9 bytes, so the end is its offset plus
    // 9. Byte offsets match the editor's positions because these bytes are all ASCII.
    const qsizetype marquee = text.indexOf("<marquee>");
    QCOMPARE(editor().selectionStart(), long(marquee));
    QCOMPARE(editor().selectionEnd(), long(marquee + 9));

    // A double-click on a row does the same.
    const QPoint row = list.visualItemRect(list.item(0)).center();
    // A first click makes the row current before the double-click acts on it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row);
    const qsizetype script = text.indexOf("<script>");
    QCOMPARE(editor().selectionStart(), long(script));
    // "<script>" is 8 bytes, so the selection ends 8 past its start.
    QCOMPARE(editor().selectionEnd(), long(script + 8));

    // A text the code carries whole says so.
    editor().replaceAllRaw("<b>x</b>");
    // refresh converts at once, so the list is checked without waiting for typing to rest.
    window()->refresh();
    QCOMPARE(list.count(), 1);
    QVERIFY(list.item(0)->text().contains(QStringLiteral("没有")));
    QTest::keyClick(&list, Qt::Key_Return); // leads nowhere, breaks nothing
}

void TestForumCodeWindow::copiesTheWholeCode()
{
    editor().replaceAllRaw("<b>x</b><br><i>y</i>");
    QVERIFY(openWindow());
    // The <br> between the two stretches comes out as a newline in the code.
    const QString code = QStringLiteral("[b]x[/b]\n[i]y[/i]");
    QCOMPARE(window()->codeBox().toPlainText(), code);

    // The window is made active so that Ctrl+C goes to its focused box and not to the main window.
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    // Ctrl+C in the box with nothing selected: all of it.
    window()->codeBox().setFocus();
    // Cleared first so that a stale clipboard cannot pass the check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&window()->codeBox(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    // With a selection: the selection.
    QTextCursor cursor = window()->codeBox().textCursor();
    cursor.setPosition(0);
    // Positions 0 to 3 select exactly "[b]".
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    window()->codeBox().setTextCursor(cursor);
    QTest::keyClick(&window()->codeBox(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[b]"));
    // Ctrl+C in the list, and 复制.
    QGuiApplication::clipboard()->clear();
    window()->lossList().setFocus();
    QTest::keyClick(&window()->lossList(), Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C in the loss list copies the whole code, not the list's rows.
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(window()->control("复制按钮1"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    // The box is read-only.
    QTest::keyClicks(&window()->codeBox(), "zz");
    QCOMPARE(window()->codeBox().toPlainText(), code);
}

void TestForumCodeWindow::byteCountAgainstTheForumsLimit()
{
    ForumProfile profile;
    // A limit small enough that the text below exceeds it.
    profile.maxBytes = 20;
    saveForumProfile(profile);
    // [b]中文[/b] LF 😀: 3 + 4 + 4 bytes, CR LF, and "&#128512;" in GBK.
    editor().replaceAllRaw("<b>中文</b><br>😀");
    QVERIFY(openWindow());
    QLabel &label = window()->lengthLabel();
    // Summing the comment above: "[b]" 3 + 中文 4 + "[/b]" 4 = 11, then 2 for CR LF, then 9 for
    // "&#128512;", giving 22.
    QCOMPARE(label.text(), forumLengthLine(QByteArray("[b]中文[/b]\n😀"), profile));
    QVERIFY(label.text().contains(QStringLiteral("22 字节")));
    QVERIFY(label.text().contains(QStringLiteral("20 字节")));
    // 22 is over 20, so the label takes the trouble style.
    QCOMPARE(label.styleSheet(), troubleStyle()); // over the limit

    editor().replaceAllRaw("<b>中</b>");
    window()->refresh();
    // "[b]中[/b]" is 3 + 2 + 4 = 9 bytes, under 20, so the style sheet is cleared.
    QVERIFY(label.text().contains(QStringLiteral("9 字节")));
    QVERIFY(label.styleSheet().isEmpty());
}

void TestForumCodeWindow::previewShowsTheForumsRules()
{
    editor().replaceAllRaw(
        "<img src=\"http://web.test:1/p.png\" width=\"900\" height=\"300\">\n"
        "<table width=\"800\"><tr><td>a</td></tr></table>\n"
        "<audio src=\"http://web.test:1/s.mp3\" controls></audio>\n"
        "<video src=\"http://web.test:1/v.mp4\" width=\"320\" height=\"200\"></video>\n"
        "<ol><li>一</li><li>二</li></ol>");
    QVERIFY(openWindow());
    // [img] shrunk to the forum's picture width.
    QCOMPARE(page(QStringLiteral("document.images[0].width")).toInt(), 600);
    QCOMPARE(page(QStringLiteral("document.images[0].height")).toInt(), 200);
    // [table=800] is 98 % of the post's column.
    QCOMPARE(page(QStringLiteral("document.querySelector('table').style.width")).toString(),
             QStringLiteral("98%"));
    // [audio] as its 400×66 player; [media] keeps its size.
    QCOMPARE(page(QStringLiteral("document.querySelector('audio').getBoundingClientRect().width"))
                 .toInt(),
             400);
    QCOMPARE(page(QStringLiteral("document.querySelector('audio').getBoundingClientRect().height"))
                 .toInt(),
             66);
    // A video's own width of 320 is kept, unlike a picture's.
    QCOMPARE(page(QStringLiteral("document.querySelector('video').width")).toInt(), 320);
    // The numbered list as the forum marks it up.
    QCOMPARE(page(QStringLiteral("getComputedStyle(document.querySelector('li')).listStyleType"))
                 .toString(),
             QStringLiteral("decimal"));

    // The trap: a closing code without its opening one still closes the forum's element. The
    // code never writes such a thing, so the preview of what it writes keeps the text inside.
    editor().replaceAllRaw("<div style=\"text-align:justify\"><b>x</b></div>y");
    // Called directly, so the new text is converted without waiting for typing to rest.
    window()->refresh();
    QVERIFY(waitUntilIdle());
    QTRY_COMPARE_WITH_TIMEOUT(page(QStringLiteral("document.body.innerText.trim()")).toString(),
                              QStringLiteral("x\ny"), WebTimeout);
    QCOMPARE(page(QStringLiteral("document.body.innerText.indexOf('[align')")).toInt(), -1);
}

void TestForumCodeWindow::importsCodeAsOneUndoStep()
{
    editor().replaceAllRaw("<p>前</p>");
    // The caret is put at the end so the import lands after the existing paragraph.
    editor().setCaretPosition(editor().length());
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "[b]粗[/b]\n[url=http://a.com/?x=1&y=2]链[/url][img=800,400]http://a.com/p.jpg[/img]"));
    QVERIFY(chooseFromEditorMenu(QStringLiteral("从论坛代码导入")));
    // [b] becomes strong, the newline becomes "<br />" plus a newline, & in the address is
    // escaped, and links open in a new window. [img=800,400] is cut to 600 wide, with the height
    // halved alike to 300.
    QCOMPARE(
        QString::fromUtf8(editor().rawText()),
        QStringLiteral("<p>前</p><strong>粗</strong><br />\n<a href=\"http://a.com/?x=1&amp;y=2\" "
                       "target=\"_blank\">链</a><img width=\"600\" height=\"300\" "
                       "src=\"http://a.com/p.jpg\" border=\"0\" alt=\"\" />"));
    // One undo takes back the whole import.
    editor().undo();
    QCOMPARE(editor().rawText(), QByteArray("<p>前</p>"));

    // An empty clipboard is said, not inserted.
    QGuiApplication::clipboard()->clear();
    m_fixture.window->forumCode().importFromClipboard();
    // The fixture records message boxes instead of showing them; exactly one tells of the empty
    // clipboard.
    QCOMPARE(m_fixture.messageBoxes.shown.size(), 1);
    QCOMPARE(editor().rawText(), QByteArray("<p>前</p>"));
}

void TestForumCodeWindow::importRefusesHostileAddresses()
{
    QGuiApplication::clipboard()->setText(
        QStringLiteral("[url=javascript:alert(1)]a[/url][img]data:image/svg+xml,x[/img]"
                       "[url=http://a.com/\"onclick=\"x]b[/url][font=x\"onmouseover=\"y]c[/font]"));
    m_fixture.window->forumCode().importFromClipboard();
    // The javascript: link keeps only its text "a", and the data: picture stays as plain text. The
    // quotes in the other address and font name become &quot;, so they stay inside their attribute
    // value.
    QCOMPARE(QString::fromUtf8(editor().rawText()),
             QStringLiteral(
                 "adata:image/svg+xml,x<a href=\"http://a.com/&quot;onclick=&quot;x\" "
                 "target=\"_blank\">b</a><font face=\"x&quot;onmouseover=&quot;y\">c</font>"));
}

void TestForumCodeWindow::roundTripShowsTheSame_data()
{
    QTest::addColumn<QString>("html");

    QTest::newRow("text styles") << "<p>普通 <b>粗</b> <i>斜</i> <u>线</u> <s>删</s></p>";
    // The same kind of look written three ways: a named colour, hex and rgb().
    QTest::newRow("colours") << "<font color=red>红</font> <span style=\"color:#0000ff\">蓝</span> "
                                "<span style=\"color:rgb(0,128,0)\">绿</span>";
    QTest::newRow("sizes") << "<font size=5>大</font> <span style=\"font-size:12px\">小</span> "
                              "<span style=\"font-size:x-large\">更大</span>";
    QTest::newRow("faces") << "<font face=\"serif\">宋</font>";
    QTest::newRow("alignment") << "<p align=center>中</p><div style=\"text-align:right\">右</div>"
                                  "<center>居中</center>左";
    QTest::newRow("links and pictures")
        << "<a href=\"http://web.test:1/a?x=1&amp;y=2\">链接</a> "
           "<img src=\"http://web.test:1/p.png\" width=\"20\" height=\"10\"> "
           "<a href=\"mailto:me@a.com\">信</a>";
    QTest::newRow("picture in a link")
        << "<a href=\"http://web.test:1/\"><img "
           "src=\"http://web.test:1/q.png\" width=\"30\" height=\"30\"></a>";
    QTest::newRow("lists") << "<ul><li>一</li><li>二</li></ul><ol><li>三</li></ol>";
    QTest::newRow("table") << "<table width=\"300\"><tr><td>甲</td><td>乙</td></tr>"
                              "<tr><td colspan=\"2\">丙</td></tr></table>";
    // Non-breaking spaces, runs of spaces and character references must show the same after the
    // trip.
    QTest::newRow("whitespace and references") << "a&nbsp;&nbsp;b  c &lt;d&gt; &amp; &copy;";
    // Brackets in plain text must stay text and not become codes.
    QTest::newRow("text like a code") << "写 [b] 和 [/url] 的文字";
    QTest::newRow("nesting") << "<p><b>粗<i>斜<font color=\"#FF0000\">红</font></i></b>尾</p>";
}

void TestForumCodeWindow::roundTripShowsTheSame()
{
    QFETCH(QString, html);
    QVERIFY(openWindow());
    // Each row is chosen so that nothing is lost; the failure message shows the first reason
    // given.
    const ForumCodeConversion c = convertToForumCode(html.toUtf8());
    QVERIFY2(c.losses.empty(), qPrintable(c.losses.empty() ? QString() : c.losses.front().reason));
    const QJsonObject before = visible(html.toUtf8());
    // The code is rendered back as an import would render it, then shown through the same wrapper
    // as the original.
    const QJsonObject after = visible(renderForumCode(c.code, ForumCodeUse::Import));
    QVERIFY(!before.isEmpty());
    // Two empty pages would compare equal, so at least some text or a picture must have been read.
    QVERIFY2(!before.value(QStringLiteral("text")).toString().isEmpty() ||
                 !before.value(QStringLiteral("pictures")).toArray().isEmpty(),
             "nothing read");
    // All four parts must match. On failure the message carries the code and both readings as
    // JSON.
    for (const char *part : {"text", "looks", "links", "pictures"})
        QVERIFY2(before.value(QLatin1String(part)) == after.value(QLatin1String(part)),
                 qPrintable(QStringLiteral("%1\n%2\n%3")
                                .arg(QString::fromUtf8(c.code),
                                     QString::fromUtf8(QJsonDocument(before).toJson()),
                                     QString::fromUtf8(QJsonDocument(after).toJson()))));
}

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The QApplication takes its arguments from web, while qExec gets the original ones so
    // QtTest's own options still apply.
    StandInWeb web(argv[0]);
    QApplication app(web.argc(), web.argv());
    // The test object is made after QApplication, which QObject-based tests and the browser need.
    TestForumCodeWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forumcodewindow.moc"
