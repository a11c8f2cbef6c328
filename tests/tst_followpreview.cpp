// 跟随预览 against the real Qt WebEngine, loaded from the browser module as the program loads
// it, driven by real typing in the editor. An executable of its own: Chromium starts once per
// process.
#include "FakeMessageBoxes.h"
#include "MainWindowFixture.h"
#include "StandInWeb.h"
#include "document/Capture.h"
#include "platform/BrowserModule.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/FollowPreviewWindow.h"
#include "ui/windows/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

// Upper bound in milliseconds for most waits on the page, since loads, refreshes and script
// results all come from Chromium's own processes.
constexpr int WebTimeout = 15000;

// Stands in for a music server on the web and counts the requests for each path.
class SoundServer : public QObject
{
public:
    // Listens only on the loopback interface, at the port StandInWeb gives; if listening fails,
    // serverPort() is 0 and no request ever arrives.
    SoundServer()
    {
        // Drains every pending connection in a loop, since one newConnection signal can stand for
        // several queued sockets.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, StandInWeb::port());
    }
    // By a web name: the preview refuses addresses of this machine (see StandInWeb.h).
    QString base() const { return QStringLiteral("http://web.test:%1").arg(m_server.serverPort()); }
    // Counts exact matches of the request target, so "/song.wav" and "/song.wav?x" would be
    // different entries.
    int requestsFor(const QString &path) const { return int(requests.count(path)); }
    // Request targets in arrival order, one per request, duplicates kept; a test compares counts
    // before and after edits to show a file was not fetched again.
    QStringList requests;

private:
    // Answers one request per connection: header bytes are gathered across readyRead calls into a
    // buffer the lambda shares, and once the blank line ending the header is seen the target is
    // recorded, a WAV response is written and the connection is closed.
    void serve(QTcpSocket *socket)
    {
        // Held by a shared pointer so the buffer lives as long as the lambda, which may run
        // several times before the header is complete.
        auto request = std::make_shared<QByteArray>();
        // The socket deletes itself once the peer or the server side has disconnected.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the context object, so this connection goes away when the socket is
        // deleted.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            // A header split over several packets returns here until its end arrives; any request
            // body is never read.
            if (!request->contains("\r\n\r\n"))
                return;
            // The second space-separated field of the request line is the target: "GET /song.wav
            // HTTP/1.1" gives "/song.wav"; value(1) gives an empty array if the line has no space.
            requests << QString::fromLatin1(request->split(' ').value(1));
            // A minute: still playing through every edit of a test.
            const QByteArray body = silentWave(60);
            // Content-Length is the body's exact size and the connection is closed after it, so
            // the client can take the whole file in one response.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes once the pending data is written; the disconnected signal then deletes the
            // socket.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

// Runs a script in the page and spins the event loop until its callback delivers the result, for
// at most five seconds; on timeout it returns an invalid QVariant, which converts to false and
// compares unequal to any expected value. Result and flag are shared pointers, so a callback that
// arrives after the timeout still writes into live memory.
QVariant evaluate(platform::BrowserView &browser, const QString &script)
{
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    browser.runJavaScript(script, [result, done](const QVariant &v) {
        *result = v;
        *done = true;
    });
    // qWaitFor processes events while it waits, which is what lets the callback be delivered at
    // all.
    if (!QTest::qWaitFor([done] { return *done; }, 5000))
        return QVariant();
    return *result;
}

// Finds a child by object name anywhere under the window, or null; names are passed as UTF-8
// literals such as "暂停刷新1".
QWidget *windowControl(QWidget *window, const char *name)
{
    return window->findChild<QWidget *>(QString::fromUtf8(name));
}

} // namespace

// init gives each test function a fresh main window in a work folder and cleanup takes both away,
// so every test opens its own preview window.
class TestFollowPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAndClosesFromTheMainWindow_data();
    void opensAndClosesFromTheMainWindow();
    void followsTypingWithoutTakingTheFocus();
    void untouchedElementsStayAndChangedOnesAreReplaced();
    void scrollPositionStays_data();
    void scrollPositionStays();
    void scriptChangeReloads();
    void musicIsNotFetchedAgainWhileEditingAroundIt();
    void playersAddedInPlaceArePlayers();
    void pauseStopsAndResumesFollowing();
    void failedBuildIsReportedAndTheNextRefreshRecovers();
    void deadRendererIsReportedAndTheNextRefreshRecovers();
    void stuckPageIsReportedAndTheNextRefreshRecovers_data();
    void stuckPageIsReportedAndTheNextRefreshRecovers();
    void newWindowLinksOpenInTheUsersBrowser();
    void placeIsRememberedAcrossAReopen();
    void f12InItClosesItAndTheFocusGoesBack();
    void escInTheMainWindowClosesItFirst();
    void closesWithTheMainWindow();

private:
    platform::ScintillaEditor &editor() const { return m_fixture.editor(); }
    // Null whenever the preview is closed; the waits below check it before each use.
    FollowPreviewWindow *follow() const { return m_fixture.window->followPreview().window(); }
    // Opens the preview and waits until it is exposed and its first refresh has ended.
    bool openFollow();
    // Types at the end of the code, as the user would, and waits until the page shows it.
    bool typeAtEnd(const QString &keys, const QString &shownText);
    bool pageContains(const QString &text);
    bool pageShows(const QString &expression);
    bool waitUntilIdle();
    // Needs both the editor's focus and the main window being active, so a preview that took
    // activation fails it even if the editor kept focus inside its own window.
    bool keyboardFocusInEditor() const
    {
        return QApplication::focusWidget() == &editor() &&
               QApplication::activeWindow() == m_fixture.window.get();
    }

    MainWindowFixture m_fixture;
    // Reference into the fixture's message boxes; tests read errors() from it to show that nothing
    // was reported.
    FakeMessageBoxes &m_messages = m_fixture.messageBoxes;
};

void TestFollowPreview::initTestCase()
{
    // Points the program at the browser module built for this test run before any window needs the
    // web engine; the path comes from a compile definition.
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
}

void TestFollowPreview::init()
{
    // A failing QVERIFY here skips the test function that would follow.
    QVERIFY(m_fixture.enterWorkFolder());
    QVERIFY(m_fixture.open());
}

void TestFollowPreview::cleanup()
{
    m_fixture.close();
    m_fixture.leaveWorkFolder();
    // Resets the converter name a test may have broken, so a failed build cannot carry over into
    // the next test.
    platform::setEightBitConverterName(QByteArray());
}

bool TestFollowPreview::openFollow()
{
    m_fixture.window->followPreview().open();
    // Each step short-circuits: a null window fails at once, and waitUntilIdle covers the first
    // page load.
    return follow() && QTest::qWaitForWindowExposed(follow()) && waitUntilIdle();
}

bool TestFollowPreview::waitUntilIdle()
{
    // The first page, or the last change, is shown once a refresh has started and ended.
    return QTest::qWaitFor(
        [this] {
            // refreshCount() > 0 keeps an idle state from before the first refresh from counting,
            // and readyState "complete" means the document has finished loading.
            return follow() && follow()->refreshCount() > 0 && follow()->isIdle() &&
                   evaluate(follow()->browser(), QStringLiteral("document.readyState")) ==
                       QStringLiteral("complete");
        },
        WebTimeout);
}

// Polls a script until it yields true; each poll may itself wait up to five seconds, so the whole
// wait can run a little past WebTimeout.
bool TestFollowPreview::pageShows(const QString &expression)
{
    return QTest::qWaitFor(
        [&] { return follow() && evaluate(follow()->browser(), expression).toBool(); }, WebTimeout);
}

bool TestFollowPreview::pageContains(const QString &text)
{
    // The text is wrapped in single quotes without escaping, so it must hold no quote or
    // backslash: "abc" becomes indexOf('abc'). The body check keeps the result false before a body
    // exists.
    return pageShows(QStringLiteral("document.body && document.body.textContent.indexOf(%1) >= 0")
                         .arg(QStringLiteral("'") + text + QStringLiteral("'")));
}

bool TestFollowPreview::typeAtEnd(const QString &keys, const QString &shownText)
{
    // The caret goes to the end first, so the keys append whatever the caret's earlier place was.
    editor().setCaretPosition(editor().length());
    QTest::keyClicks(&editor(), keys);
    return pageContains(shownText);
}

void TestFollowPreview::opensAndClosesFromTheMainWindow_data()
{
    // The ways tried: F12 with focus in the editor, F12 with focus on a main-window button, and
    // the item in the editor's context menu.
    QTest::addColumn<QString>("how");
    QTest::newRow("F12 in the editor") << QStringLiteral("editor");
    QTest::newRow("F12 on a button") << QStringLiteral("button");
    QTest::newRow("editor menu") << QStringLiteral("menu");
}

void TestFollowPreview::opensAndClosesFromTheMainWindow()
{
    QFETCH(QString, how);
    // Called once to open, expecting the item unchecked, and once to close, expecting it checked.
    // A failing QVERIFY inside returns only from the lambda.
    auto toggle = [&](bool expectChecked) {
        if (how == QLatin1String("editor")) {
            editor().setFocus();
            QTest::keyClick(&editor(), Qt::Key_F12);
        } else if (how == QLatin1String("button")) {
            auto *button = qobject_cast<QAbstractButton *>(m_fixture.control("实时预览1"));
            QVERIFY(button);
            button->setFocus();
            // Waits for the focus to land, so the key reaches the button as a user's would.
            QTRY_COMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_F12);
        } else {
            bool found = false;
            // Set before the event is sent, because the menu is expected to be open while
            // sendEvent runs: the timer checks the item's checked state against expectChecked and
            // picks it with Return, or closes the menu so sendEvent returns and the check on found
            // fails.
            QTimer::singleShot(50, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *action : menu->actions()) {
                    if (action->text() == QStringLiteral("跟随预览")) {
                        found = action->isCheckable() && action->isChecked() == expectChecked;
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                menu->close();
            });
            // A mouse-reason event at (20, 20) in the viewport, with the matching global position.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                    editor().viewport()->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(editor().viewport(), &event);
            QVERIFY(found);
        }
    };

    toggle(false);
    QTRY_VERIFY(follow() && follow()->isVisible());
    FollowPreviewWindow *window = follow();
    QVERIFY(window->isWindow());
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("跟随预览")));
    QVERIFY(!window->isModal());
    // A window of fixed size would have equal minimum and maximum sizes.
    QVERIFY(window->minimumSize() != window->maximumSize()); // resizable
    QVERIFY(m_messages.errors().isEmpty());

    toggle(true);
    // Closing destroys the window, so follow() turns null instead of the window merely hiding.
    QTRY_VERIFY(!follow());
}

void TestFollowPreview::followsTypingWithoutTakingTheFocus()
{
    // The focus is set before opening, so the check after it shows that opening did not take the
    // focus.
    editor().setFocus();
    QVERIFY(openFollow());
    QVERIFY(keyboardFocusInEditor());

    QTest::keyClicks(&editor(), QStringLiteral("<p>abc</p>"));
    QVERIFY(pageContains(QStringLiteral("abc")));
    // The editor's bytes equal exactly what was typed, so no key was lost to the preview.
    QCOMPARE(editor().text(), QByteArray("<p>abc</p>"));
    QTest::keyClicks(&editor(), QStringLiteral("<b>"));
    // Keys that give Chinese text, as an input method hands it over.
    for (const QChar c : QStringLiteral("中文"))
        QTest::sendKeyEvent(QTest::Click, &editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClicks(&editor(), QStringLiteral("</b>"));
    QVERIFY(pageContains(QStringLiteral("abc中文")));
    // The page is the modal preview's: the same template, the editor's text in it.
    QCOMPARE(follow()->browser().title(), QStringLiteral("TMP_NAME"));

    // Undo is a change too.
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    // Passes once '中文' is gone from the page, whatever else the undo removed.
    QVERIFY(pageShows(QStringLiteral("document.body.textContent.indexOf('中文') < 0")));

    // Typing went on in the editor throughout, and the clipboard was never used.
    QVERIFY(keyboardFocusInEditor());
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    // No file was written for it.
    QCOMPARE(QDir(m_fixture.workPath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestFollowPreview::untouchedElementsStayAndChangedOnesAreReplaced()
{
    // Four marked elements on separate lines with CRLF endings; only the player's address and the
    // last paragraph's text are edited below.
    editor().replaceAll(QStringLiteral("<p id=\"one\">first</p>\r\n"
                                       "<iframe id=\"frame\" src=\"about:blank\"></iframe>\r\n"
                                       "<audio id=\"changed\" src=\"a.wav\"></audio>\r\n"
                                       "<p id=\"two\">second</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("second")));
    platform::BrowserView &browser = follow()->browser();
    // Marks in the page's own world, which the update's world does not share.
    evaluate(browser, QStringLiteral("window.sameDocument = 1;"
                                     "['one', 'frame', 'changed', 'two'].forEach(function (id) {"
                                     "  document.getElementById(id).mark = id; })"));

    // An edit of the second paragraph's text and of the player's address.
    const QByteArray text = editor().rawText();
    // Offset in the raw bytes, used as an editor position: selecting the one byte at 'a' and
    // typing 'b' turns "a.wav" into "b.wav".
    const int src = int(text.indexOf("a.wav"));
    editor().setSelection(src, src + 1);
    QTest::keyClicks(&editor(), QStringLiteral("b"));
    // length() - 4 is just before the final "</p>", so " edited" lands right after "second".
    editor().setCaretPosition(editor().length() - 4);
    QTest::keyClicks(&editor(), QStringLiteral(" edited"));
    QVERIFY(pageContains(QStringLiteral("second edited")));
    QVERIFY(pageShows(
        QStringLiteral("document.getElementById('changed').getAttribute('src') === 'b.wav'")));

    // All five values are read in one script, so they describe the page at the same moment; a
    // reload would lose window.sameDocument and a replaced element would lose its mark.
    const QVariantList marks =
        evaluate(browser, QStringLiteral("[window.sameDocument,"
                                         " document.getElementById('one').mark,"
                                         " document.getElementById('frame').mark,"
                                         " document.getElementById('changed').mark,"
                                         " document.getElementById('two').mark]"))
            .toList();
    QCOMPARE(marks.size(), 5);
    QCOMPARE(marks[0], QVariant(1));                      // not reloaded
    QCOMPARE(marks[1].toString(), QStringLiteral("one")); // untouched
    QCOMPARE(marks[2].toString(), QStringLiteral("frame"));
    QVERIFY(marks[3].isNull());                           // a changed player is new
    QCOMPARE(marks[4].toString(), QStringLiteral("two")); // its text changed in place
    QVERIFY(keyboardFocusInEditor());
}

void TestFollowPreview::scrollPositionStays_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("text: in place") << QStringLiteral("<p>end</p>") << false;
    QTest::newRow("a script: reloaded")
        << QStringLiteral("<script>document.title = 'end';</script><p>end</p>") << true;
}

void TestFollowPreview::scrollPositionStays()
{
    QFETCH(QString, edit);
    QFETCH(bool, reloads);
    // A 5000-pixel block gives the page room to scroll to 1200.
    editor().replaceAll(QStringLiteral("<div style=\"height: 5000px\">tall</div>\r\n"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("tall")));
    platform::BrowserView &browser = follow()->browser();
    evaluate(browser, QStringLiteral("window.sameDocument = 1; window.scrollTo(0, 1200)"));
    // The view reports its scroll position asynchronously, hence the retrying compare.
    QTRY_COMPARE_WITH_TIMEOUT(browser.scrollPosition().y(), 1200.0, WebTimeout);

    QVERIFY(typeAtEnd(edit, QStringLiteral("end")));
    QVERIFY(waitUntilIdle());
    QTRY_COMPARE_WITH_TIMEOUT(browser.scrollPosition().y(), 1200.0, WebTimeout);
    // In the text row the page is updated in place, in the script row it is reloaded; in both the
    // scroll position must come back to 1200.
    QCOMPARE(evaluate(browser, QStringLiteral("window.sameDocument === 1")).toBool(), !reloads);
    if (reloads)
        QCOMPARE(browser.title(), QStringLiteral("end"));
    QVERIFY(keyboardFocusInEditor());
}

void TestFollowPreview::scriptChangeReloads()
{
    // runs counts how often the script ran in the current document, since window globals survive
    // only until a reload.
    editor().replaceAll(QStringLiteral("<p>text</p><script>window.runs = (window.runs || 0) + 1;"
                                       "document.title = 'one';</script>"));
    QVERIFY(openFollow());
    platform::BrowserView &browser = follow()->browser();
    QTRY_COMPARE_WITH_TIMEOUT(browser.title(), QStringLiteral("one"), WebTimeout);
    evaluate(browser, QStringLiteral("window.sameDocument = 1"));

    // Outside the script: in place, the script not run again.
    editor().setCaretPosition(7);
    QTest::keyClicks(&editor(), QStringLiteral(" more"));
    QVERIFY(pageContains(QStringLiteral("text more")));
    QVERIFY(waitUntilIdle());
    // Still the same document and the script ran once, so the edit outside it was applied in
    // place.
    QCOMPARE(evaluate(browser, QStringLiteral("[window.sameDocument, window.runs]")).toList(),
             (QVariantList{1, 1}));

    // Inside it: reloaded, and the new script runs.
    const int at = int(editor().rawText().indexOf("'one'")) + 1;
    editor().setSelection(at, at + 3);
    QTest::keyClicks(&editor(), QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.title(), QStringLiteral("two"), WebTimeout);
    QVERIFY(waitUntilIdle());
    // The reload reset the globals: sameDocument is gone and the new script counted its first run.
    QCOMPARE(evaluate(browser, QStringLiteral("[window.sameDocument === undefined, window.runs]"))
                 .toList(),
             (QVariantList{true, 1}));
    // The earlier edit outside the script is still there after the reload.
    QVERIFY(pageContains(QStringLiteral("text more")));
}

void TestFollowPreview::musicIsNotFetchedAgainWhileEditingAroundIt()
{
    // Lives for this test only; the page's request for the song reaches it through the web name
    // from base().
    SoundServer server;
    editor().replaceAll(QStringLiteral("<p>before</p>\r\n<audio id=\"music\" autoplay controls "
                                       "src=\"%1/song.wav\"></audio>\r\n<p>after</p>")
                            .arg(server.base()));
    QVERIFY(openFollow());
    platform::BrowserView &browser = follow()->browser();
    // The autoplay player requests the file soon after the page loads.
    QTRY_VERIFY_WITH_TIMEOUT(server.requestsFor(QStringLiteral("/song.wav")) > 0, WebTimeout);
    // A media readyState of 2 or more means data for the current position is available.
    QVERIFY(pageShows(QStringLiteral("document.getElementById('music').readyState >= 2")));
    evaluate(browser, QStringLiteral("document.getElementById('music').mark = 1"));
    // Count after the first load; the final check requires that no edit added a request.
    const int requests = server.requestsFor(QStringLiteral("/song.wav"));

    // Twenty edits on both sides of the player, each shown before the next; the music never
    // goes back to an earlier moment.
    QString before, after;
    double playedUntil = 0;
    for (int i = 0; i < 20; ++i) {
        // Letters A to T, one per edit, so each page check looks for text that only that edit
        // added.
        const QString edit(QChar(u'A' + i));
        const QByteArray text = editor().rawText();
        // Even edits go right after "before" (6 bytes), odd ones right before "after": edit 0
        // gives "beforeA", edit 1 "Bafter", edit 2 "beforeCA", which is why before prepends and
        // after appends.
        const int at = i % 2 == 0 ? int(text.indexOf("before")) + 6 : int(text.indexOf("after"));
        editor().setCaretPosition(at);
        QTest::keyClicks(&editor(), edit);
        (i % 2 == 0 ? before.prepend(edit) : after.append(edit));
        QVERIFY(
            pageShows(QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(edit)));
        const double played =
            evaluate(browser, QStringLiteral("document.getElementById('music').currentTime"))
                .toDouble();
        // The playing time must never go back; a player replaced by an edit would start again from
        // zero.
        QVERIFY2(
            played >= playedUntil,
            qPrintable(
                QStringLiteral("edit %1: %2 s after %3 s").arg(i).arg(played).arg(playedUntil)));
        playedUntil = played;
    }
    // Without this the checks above would also pass with a player stuck at zero.
    QVERIFY2(playedUntil > 0, "the music never played");
    QVERIFY(pageContains(QStringLiteral("before") + before));
    QVERIFY(pageContains(after + QStringLiteral("after")));
    QVERIFY(waitUntilIdle());
    // The mark survived every edit, so the player element itself was kept.
    QCOMPARE(evaluate(browser, QStringLiteral("document.getElementById('music').mark")),
             QVariant(1));
    QCOMPARE(server.requestsFor(QStringLiteral("/song.wav")), requests);
}

void TestFollowPreview::playersAddedInPlaceArePlayers()
{
    // The update parses the texts with their players renamed (a parsed player would stay in
    // memory for good): what reaches the page is a real player, and text as it was written.
    editor().replaceAll(QStringLiteral("<p>before</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("before")));
    // The renderer's process id, compared at the end to show the update was not a reload.
    const qint64 renderer = follow()->browser().rendererProcessId();
    // The typed markup holds a video element, a title attribute containing "<audio>" and escaped
    // text; the page must show the text unescaped as "x <audio>".
    QVERIFY(typeAtEnd(QStringLiteral("<div><video id=\"v\" width=\"20\"></video><p id=\"t\" "
                                     "title=\"<audio>\">x &lt;audio&gt;</p></div>"),
                      QStringLiteral("x <audio>")));
    QVERIFY(pageShows(QStringLiteral("document.getElementById('v') instanceof HTMLVideoElement")));
    QCOMPARE(evaluate(follow()->browser(), QStringLiteral("document.getElementById('t').title"))
                 .toString(),
             QStringLiteral("<audio>"));
    // The string must not appear anywhere in the body's markup.
    QCOMPARE(evaluate(follow()->browser(),
                      QStringLiteral("document.body.innerHTML.indexOf('ostrel-inert')"))
                 .toInt(),
             -1);
    // In place, not by a reload.
    QCOMPARE(follow()->browser().rendererProcessId(), renderer);
    // The first paragraph and the typed one, so the typed block was added once.
    QCOMPARE(evaluate(follow()->browser(), QStringLiteral("document.querySelectorAll('p').length"))
                 .toInt(),
             2);
}

void TestFollowPreview::pauseStopsAndResumesFollowing()
{
    editor().replaceAll(QStringLiteral("<p>start</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("start")));
    // Both controls are looked up by object name inside the preview window.
    auto *pause = qobject_cast<QCheckBox *>(windowControl(follow(), "暂停刷新1"));
    auto *status = qobject_cast<QLabel *>(windowControl(follow(), "状态标签1"));
    QVERIFY(pause && status);
    QCOMPARE(pause->text(), QStringLiteral("暂停刷新"));

    pause->click();
    // Read after pausing, so any refresh from here on would show up in the count.
    const int refreshes = follow()->refreshCount();
    QTest::keyClicks(&editor(), QStringLiteral("<p>paused</p>"));
    // A plain compare, not a retrying one: the status is expected to be set by the time the keys
    // have been typed.
    QCOMPARE(status->text(), QStringLiteral("已暂停刷新，页面不是最新的。"));
    // Well past the pause after typing: nothing was sent to the page.
    QTest::qWait(FollowPreviewWindow::PauseMs * 3);
    // Waiting three times PauseMs shows the refresh was not merely postponed.
    QCOMPARE(follow()->refreshCount(), refreshes);
    QVERIFY(pageShows(QStringLiteral("document.body.textContent.indexOf('paused') < 0")));

    // Resuming shows the page at once, with one refresh.
    pause->click();
    QVERIFY(pageContains(QStringLiteral("paused")));
    // Exactly one refresh on resume, however many keys were typed while paused.
    QCOMPARE(follow()->refreshCount(), refreshes + 1);
    QVERIFY(status->text().isEmpty());
}

void TestFollowPreview::failedBuildIsReportedAndTheNextRefreshRecovers()
{
    editor().replaceAll(QStringLiteral("<p>before</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("before")));
    auto *status = qobject_cast<QLabel *>(windowControl(follow(), "状态标签1"));
    QVERIFY(status);

    // A converter name that does not exist makes the next build fail; the label is expected to
    // hold the capture failure message with whitespace folded by simplified().
    platform::setEightBitConverterName("no-such-converter");
    QTest::keyClicks(&editor(), QStringLiteral("<p>lost</p>"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), captureFailedMessage().simplified(), WebTimeout);
    // The page stays as it was.
    QVERIFY(pageShows(QStringLiteral("document.body.textContent.indexOf('lost') < 0")));

    // The empty name cleanup also sets, so builds work again.
    platform::setEightBitConverterName(QByteArray());
    QTest::keyClicks(&editor(), QStringLiteral("<p>back</p>"));
    // "lostback" shows that text typed while builds failed was not lost: the next build takes the
    // editor's whole text.
    QVERIFY(pageContains(QStringLiteral("lostback")));
    QTRY_VERIFY(status->text().isEmpty());
    QVERIFY(keyboardFocusInEditor());
}

void TestFollowPreview::deadRendererIsReportedAndTheNextRefreshRecovers()
{
    editor().replaceAll(QStringLiteral("<p>before</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("before")));
    auto *status = qobject_cast<QLabel *>(windowControl(follow(), "状态标签1"));
    QVERIFY(status);
    const qint64 renderer = follow()->browser().rendererProcessId();
    QVERIFY(renderer > 0);
    // Kills the renderer outright with SIGKILL; a return of 0 means the signal was sent.
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("渲染进程被结束了")),
                             WebTimeout);

    // The edit after the kill is shown, so the preview recovered on its own refresh.
    QVERIFY(typeAtEnd(QStringLiteral("<p>after</p>"), QStringLiteral("beforeafter")));
    QTRY_VERIFY(status->text().isEmpty());
    // A different process id: the page runs in a fresh renderer.
    QVERIFY(follow()->browser().rendererProcessId() != renderer);
    QVERIFY(keyboardFocusInEditor());
}

void TestFollowPreview::stuckPageIsReportedAndTheNextRefreshRecovers_data()
{
    QTest::addColumn<QString>("stuck"); // typed at the end
    QTest::addColumn<QString>("then");  // typed after the page has shown `stuck`, if anything

    // A loop while the page loads, a loop started by the missing image's error handler after the
    // image was added in place, and an alert dialog that nobody closes.
    QTest::newRow("endless loop while loading") << "<script>while (true) {}</script>" << QString();
    QTest::newRow("endless loop after an update in place")
        << "<img src=\"missing.png\" onerror=\"while (true) {}\">"
        << "<p>more</p>";
    QTest::newRow("alert left open") << "<script>alert('left open')</script>" << QString();
}

void TestFollowPreview::stuckPageIsReportedAndTheNextRefreshRecovers()
{
    QFETCH(QString, stuck);
    QFETCH(QString, then);
    editor().replaceAll(QStringLiteral("<p>before</p>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("before")));
    auto *status = qobject_cast<QLabel *>(windowControl(follow(), "状态标签1"));
    QVERIFY(status);
    const qint64 renderer = follow()->browser().rendererProcessId();

    editor().setCaretPosition(editor().length());
    QTest::keyClicks(&editor(), stuck);
    if (!then.isEmpty()) {
        // In the row with a follow-up, adding the image ends normally with no status; it is the
        // next update that meets the looping page.
        QTRY_VERIFY_WITH_TIMEOUT(follow()->isIdle(), WebTimeout);
        QCOMPARE(status->text(), QString());
        QTest::keyClicks(&editor(), then);
    }
    // The timeout leaves room for the in-place time limit to run out twice before the load or
    // update is reported as stuck.
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("秒内没有响应")),
                             platform::InPlaceTimeLimitMs * 2 + WebTimeout);
    // After the report the window is idle again, not waiting on the hung page.
    QVERIFY(follow()->isIdle());

    // The member takes the code out again: the page follows, from a fresh renderer.
    QTest::keyClick(&editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&editor(), QStringLiteral("<p>after</p>"));
    QVERIFY(pageContains(QStringLiteral("after")));
    QTRY_VERIFY(status->text().isEmpty());
    // A new process id shows the hung renderer was replaced.
    QVERIFY(follow()->browser().rendererProcessId() != renderer);
    // Where the keyboard focus ends is not checked here: a page's dialog takes it to its
    // buttons when it opens, and the fresh renderer's view can take it too.
}

void TestFollowPreview::newWindowLinksOpenInTheUsersBrowser()
{
    // A link that asks for a new window, in a large font so its centre is easy to hit.
    editor().replaceAll(QStringLiteral("<a id=\"blank\" href=\"http://web.test/page2.html\" "
                                       "target=\"_blank\" style=\"font-size: 40px\">新窗口</a>"));
    QVERIFY(openFollow());
    QVERIFY(pageContains(QStringLiteral("新窗口")));
    // The link's centre in the page's viewport coordinates, used below as coordinates in the
    // drawing widget.
    const QVariantList centre =
        evaluate(follow()->browser(),
                 QStringLiteral("(function () { var r = document.getElementById('blank')"
                                ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                                "r.height / 2]; })()"))
            .toList();
    QCOMPARE(centre.size(), 2);
    // The widget Chromium draws the page into and takes the mouse from.
    QWidget *view = follow()->browser().widget()->focusProxy();
    // Two levels of focus proxy lead from the browser widget to that surface; null at either level
    // fails the test.
    QWidget *surface = view ? view->focusProxy() : nullptr;
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {},
                      QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
    // The link must be handed to the shell opener exactly once, with its full address.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.shellOpener.opened,
                              QList<QUrl>{QUrl(QStringLiteral("http://web.test/page2.html"))},
                              WebTimeout);
}

void TestFollowPreview::placeIsRememberedAcrossAReopen()
{
    QVERIFY(openFollow());
    // Odd numbers, so a default place cannot match by chance.
    const QRect place(QPoint(37, 41), QSize(333, 444));
    follow()->setGeometry(place);
    QTRY_COMPARE(follow()->geometry(), place);
    // F12 in the editor closes the preview, and the place is stored as it closes.
    QTest::keyClick(&editor(), Qt::Key_F12);
    QTRY_VERIFY(!follow());
    // Stored under the "followPreview" key.
    QVERIFY(platform::settings::toolWindowPlace(QStringLiteral("followPreview")).stored());

    QTest::keyClick(&editor(), Qt::Key_F12);
    QTRY_VERIFY(follow() && follow()->isVisible());
    // The reopened window takes the stored place.
    QTRY_COMPARE(follow()->geometry(), place);
}

void TestFollowPreview::f12InItClosesItAndTheFocusGoesBack()
{
    QVERIFY(openFollow());
    // The QPointer turns null once the window is destroyed, so the check below proves deletion,
    // not just hiding.
    QPointer<FollowPreviewWindow> window = follow();
    // The member clicks into it (the pointer is over it), then presses F12 there.
    QCursor::setPos(window->frameGeometry().center());
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
    // F12 is sent to the preview window itself, not to the editor.
    QTest::keyClick(window, Qt::Key_F12);
    QTRY_VERIFY(!window);
    // After closing, the focus goes back to the editor and the main window is active again.
    QTRY_VERIFY(keyboardFocusInEditor());
    QVERIFY(m_fixture.window->isVisible());
}

void TestFollowPreview::escInTheMainWindowClosesItFirst()
{
    QVERIFY(openFollow());
    QPointer<FollowPreviewWindow> window = follow();
    m_fixture.window->activateWindow();
    editor().setFocus();
    QTRY_VERIFY(keyboardFocusInEditor());
    // Esc in the editor closes the preview while the main window stays open.
    QTest::keyClick(&editor(), Qt::Key_Escape);
    QTRY_VERIFY(!window);
    QVERIFY(m_fixture.window->isVisible());
}

void TestFollowPreview::closesWithTheMainWindow()
{
    QVERIFY(openFollow());
    QPointer<FollowPreviewWindow> window = follow();
    // Closing the main window takes the preview with it.
    m_fixture.window->close();
    QTRY_VERIFY(!window);
}

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // QApplication is given StandInWeb's arguments, while qExec below still gets the original
    // ones, so test options on the command line reach QTest.
    StandInWeb web(argv[0]);
    QApplication app(web.argc(), web.argv());
    TestFollowPreview test;
    // One QApplication, and with it one Chromium, serves every test function in this process.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_followpreview.moc"
