// The tool windows around the main window: where they go, which one Esc puts away, and where
// the focus goes when one closes. Run on the default offscreen screen and on 1366×768 and
// 1280×1024 screens (see CMakeLists.txt).
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "ui/design/Commands.h"
#include "ui/design/ToolWindows.h"
#include "ui/editor/CheckReportWindow.h"
#include "ui/editor/FindReplace.h"
#include "ui/windows/DraftListWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/SnippetLibraryWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

// Checks how tool windows opened from the main window's commands behave. It runs the pure
// placement rule ToolWindows::placeBeside against hand-worked rectangles. Through the shared
// fixture f, it also checks which window Esc closes, where the focus lands after a tool window or
// modal dialog closes, and whether real tool windows stay on the screen clear of the main window.
// Each live test opens the fixture first. It then raises tool windows through open() and uses
// focusIn() to put the focus back in the main window before sending keys.
class TestToolWindows : public QObject
{
    Q_OBJECT

    MainWindowFixture f;

    MainWindow &main() { return *f.window; }
    // Opens a tool window as the member does, by its command; returns it once it is shown.
    QWidget *open(const QString &which);
    // The main window active with the focus on `widget`.
    bool focusIn(QWidget *widget);

private slots:
    void placeBeside_data();
    void placeBeside();
    void escClosesTheOneUsedLast_data();
    void escClosesTheOneUsedLast();
    void focusReturnsToTheOpener_data();
    void focusReturnsToTheOpener();
    void focusReturnsAfterTheDraftList();
    void focusReturnsAfterASmallDialog();
    void placedBesideOnTheScreen_data();
    void placedBesideOnTheScreen();
};

// Any name other than 查找 or 我的片段 selects Command::CheckCode, so 检查结果 and also any misspelt name
// open the check report. The check report is looked up after the trigger as a CheckReportWindow
// child of the main window rather than held by reference. The result is nullptr if no window is
// found or it is not visible within qWaitFor's default timeout.
QWidget *TestToolWindows::open(const QString &which)
{
    const Command command = which == QStringLiteral("查找")       ? Command::Find
                            : which == QStringLiteral("我的片段") ? Command::SnippetLibrary
                                                                  : Command::CheckCode;
    main().commands().action(command)->trigger();
    QWidget *window = nullptr;
    if (command == Command::Find)
        window = &main().findReplace();
    else if (command == Command::SnippetLibrary)
        window = &main().snippetLibrary();
    else
        window = main().findChild<CheckReportWindow *>();
    if (!window || !QTest::qWaitFor([window] { return window->isVisible(); }))
        return nullptr;
    return window;
}

// Activation comes first and the focus second, and the wait requires both at once. A following key
// click therefore reaches widget inside the active main window. The result is false if that state
// is not reached within qWaitFor's default timeout.
bool TestToolWindows::focusIn(QWidget *widget)
{
    main().activateWindow();
    widget->setFocus();
    return QTest::qWaitFor([&] {
        return QApplication::activeWindow() == &main() && QApplication::focusWidget() == widget;
    });
}

void TestToolWindows::placeBeside_data()
{
    // Rows give the main window's frame, the requested tool size, the screen, the frames of other
    // tool windows, and then the expected tool rectangle and the main window's expected top-left.
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<QRect>>("occupied");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QPoint>("mainAt");
    const QRect wide(0, 0, 1600, 1000);
    const QSize tool(400, 500);
    // The main window spans x 100 to 850, and 850 + 400 = 1250 fits within 1600, so the tool
    // window sits flush against its right edge at the same top.
    QTest::newRow("room on the right") << QRect(100, 50, 750, 500) << tool << wide << QList<QRect>{}
                                       << QRect(850, 50, 400, 500) << QPoint(100, 50);
    // The right side would end at 1450 + 400 = 1850, past 1600, so the tool window goes to 700 −
    // 400 = 300.
    QTest::newRow("room on the left only")
        << QRect(700, 50, 750, 500) << tool << wide << QList<QRect>{} << QRect(300, 50, 400, 500)
        << QPoint(700, 50);
    // 1170 to 1570 on the right is the occupied rectangle, so the left side is used: 420 − 400 =
    // 20.
    QTest::newRow("right taken by another tool window")
        << QRect(420, 50, 750, 500) << tool << wide << QList<QRect>{QRect(1170, 50, 400, 500)}
        << QRect(20, 50, 400, 500) << QPoint(420, 50);
    // Level with the main window it would end at 480 + 600 = 1080, past 1000, so it is lifted to
    // 1000 − 600 = 400 while the main window stays put.
    QTest::newRow("kept on the screen, low")
        << QRect(100, 480, 750, 500) << QSize(400, 600) << wide << QList<QRect>{}
        << QRect(850, 400, 400, 600) << QPoint(100, 480);
    // 1366 wide, the main window centred: neither side has 560; it moves left, by 254.
    QTest::newRow("no room: the main window moves aside")
        << QRect(308, 100, 752, 530) << QSize(560, 520) << QRect(0, 0, 1366, 728) << QList<QRect>{}
        << QRect(806, 100, 560, 520) << QPoint(54, 100);
    // Each side has only 264 (1280 − 1016 on the right), under 563. The main window's bottom is
    // 249 + 504 = 753, and 753 + 102 = 855 fits within 1024, so the tool window goes directly
    // below, left-aligned.
    QTest::newRow("no room beside, room below")
        << QRect(264, 249, 752, 504) << QSize(563, 102) << QRect(0, 0, 1280, 1024) << QList<QRect>{}
        << QRect(264, 753, 563, 102) << QPoint(264, 249);
    // Below would end at 753 + 400 = 1153, so the tool window takes the screen's bottom at 1024 −
    // 400 = 624, and the main window rises to 624 − 504 = 120 to sit above it.
    QTest::newRow("room neither beside nor below: the main window moves up")
        << QRect(264, 249, 752, 504) << QSize(563, 400) << QRect(0, 0, 1280, 1024) << QList<QRect>{}
        << QRect(264, 624, 563, 400) << QPoint(264, 120);
    // 1280 wide: 528 beside a 752 main window; the window narrows to it.
    QTest::newRow("narrow screen: the tool window narrows")
        << QRect(264, 100, 752, 530) << QSize(560, 520) << QRect(0, 0, 1280, 1024) << QList<QRect>{}
        << QRect(752, 100, 528, 520) << QPoint(0, 100);
    // Even with the main window at x 0 only 800 − 752 = 48 is left, so the tool window keeps its
    // 560 width. It is right-aligned with the main window's right edge, 24 + 752 − 560 = 216, and
    // overlaps it.
    QTest::newRow("too narrow even then: over the main window's right edge")
        << QRect(24, 100, 752, 530) << QSize(560, 520) << QRect(0, 0, 800, 800) << QList<QRect>{}
        << QRect(216, 100, 560, 520) << QPoint(24, 100);
}

// Besides the exact rectangles, every row must leave both the tool window and the main window at
// its new position wholly inside the screen rectangle.
void TestToolWindows::placeBeside()
{
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QList<QRect>, occupied);
    QFETCH(QRect, expected);
    QFETCH(QPoint, mainAt);
    const ToolWindows::Place place =
        ToolWindows::placeBeside(mainFrame, size, QSize(300, 200), screen, occupied);
    QCOMPARE(place.window, expected);
    QCOMPARE(place.mainWindowAt, mainAt);
    QVERIFY(screen.contains(place.window));
    QVERIFY(screen.contains(QRect(place.mainWindowAt, mainFrame.size())));
}

void TestToolWindows::escClosesTheOneUsedLast_data()
{
    QTest::addColumn<QStringList>("opened"); // in this order
    QTest::addColumn<QString>("usedAgain");  // activated after them all; empty: none
    QTest::newRow("我的片段") << QStringList{"我的片段"} << QString();
    QTest::newRow("查找") << QStringList{"查找"} << QString();
    QTest::newRow("检查结果") << QStringList{"检查结果"} << QString();
    QTest::newRow("我的片段, then 查找") << QStringList{"我的片段", "查找"} << QString();
    QTest::newRow("查找, then 检查结果") << QStringList{"查找", "检查结果"} << QString();
    QTest::newRow("查找, then 我的片段, then 查找 used again")
        << QStringList{"查找", "我的片段"} << QStringLiteral("查找");
}

void TestToolWindows::escClosesTheOneUsedLast()
{
    QFETCH(QStringList, opened);
    QFETCH(QString, usedAgain);
    QVERIFY(f.open());
    QList<QWidget *> windows;
    for (const QString &which : opened) {
        QWidget *w = open(which);
        QVERIFY2(w, qPrintable(which));
        windows << w;
    }
    // Reactivating a window moves it to the end of the list, so the expected close order is most
    // recently used first, not most recently opened. usedAgain must be one of the opened names,
    // since its index picks the window.
    if (!usedAgain.isEmpty()) {
        QWidget *again = windows.at(opened.indexOf(usedAgain));
        again->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), again);
        windows.removeOne(again);
        windows << again;
    }
    // Back in the main window, as after 我的片段's Enter: each Esc puts away one window.
    while (!windows.isEmpty()) {
        // The focus goes back to the editor before each Esc, so the key never reaches a tool
        // window itself, and which window closes depends on usage order alone.
        QVERIFY(focusIn(&f.editor()));
        QTest::keyClick(&f.editor(), Qt::Key_Escape);
        QWidget *last = windows.takeLast();
        QTRY_VERIFY(!last->isVisible());
        // Only the most recently used window may close; the others and the main window must still
        // be shown.
        for (QWidget *w : windows)
            QVERIFY(w->isVisible());
        QVERIFY(main().isVisible());
    }
    // With none open, Esc ends the program as before.
    QVERIFY(focusIn(&f.editor()));
    QTest::keyClick(&f.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!main().isVisible());
}

void TestToolWindows::focusReturnsToTheOpener_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("opener");     // the widget with the focus when it opened
    QTest::addColumn<QString>("focusAfter"); // where the focus is after it closed
    QTest::newRow("我的片段 from a button") << "我的片段"
                                            << "保存文本1"
                                            << "保存文本1";
    QTest::newRow("我的片段 from the editor") << "我的片段"
                                              << "editor"
                                              << "editor";
    QTest::newRow("检查结果 from a button") << "检查结果"
                                            << "保存文本1"
                                            << "保存文本1";
    // 查找 leaves the focus in the text, where its match is selected.
    QTest::newRow("查找 from a button") << "查找"
                                        << "保存文本1"
                                        << "editor";
}

void TestToolWindows::focusReturnsToTheOpener()
{
    QFETCH(QString, which);
    QFETCH(QString, opener);
    QFETCH(QString, focusAfter);
    QVERIFY(f.open());
    // The literal name editor maps to the fixture's editor, and any other name maps to the fixture
    // control of that name, passed as UTF-8.
    const auto widget = [this](const QString &name) -> QWidget * {
        return name == QLatin1String("editor") ? &f.editor() : f.control(name.toUtf8().constData());
    };
    QWidget *from = widget(opener);
    // Strong focus lets focusIn give the opener the focus even when its default policy would
    // refuse it, as a button's may.
    from->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(focusIn(from));
    QWidget *window = open(which);
    QVERIFY(window);
    // Both activation and focus must move into the tool window before Esc is sent, so the key
    // lands inside it rather than in the main window.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);

    // Esc where the focus is in the tool window, as the member closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &main());
    // Once the tool window hides, the main window must be active again with the focus on
    // focusAfter, which for 查找 is the editor rather than the opener.
    QTRY_COMPARE(QApplication::focusWidget(), widget(focusAfter));
    QVERIFY(main().isVisible());
}

void TestToolWindows::focusReturnsAfterTheDraftList()
{
    QVERIFY(f.open());
    QWidget *from = f.control("保存文本1");
    from->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(focusIn(from));
    // The first callback triggers the draft list command, and the second receives the list while
    // it is up and sends Esc to it. The run must report that the list opened and did not stay
    // open.
    const ModalRun run = runWhileModal<DraftListWindow>(
        [this] { main().commands().action(Command::RestoreDraft)->trigger(); },
        [](DraftListWindow &list) { QTest::keyClick(&list, Qt::Key_Escape); });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QTRY_COMPARE(QApplication::activeWindow(), &main());
    QTRY_COMPARE(QApplication::focusWidget(), from);
}

void TestToolWindows::focusReturnsAfterASmallDialog()
{
    QVERIFY(f.open());
    QWidget *from = f.control("保存文本1");
    from->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(focusIn(from));
    // Same sequence as the draft list case, with the NetMusic command and the dialog typed only as
    // QDialog.
    const ModalRun run =
        runWhileModal<QDialog>([this] { main().commands().action(Command::NetMusic)->trigger(); },
                               [](QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QTRY_COMPARE(QApplication::activeWindow(), &main());
    QTRY_COMPARE(QApplication::focusWidget(), from);
}

void TestToolWindows::placedBesideOnTheScreen_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("我的片段") << QStringList{"我的片段"};
    QTest::newRow("查找") << QStringList{"查找"};
    QTest::newRow("检查结果") << QStringList{"检查结果"};
    QTest::newRow("查找 and 我的片段") << QStringList{"查找", "我的片段"};
}

void TestToolWindows::placedBesideOnTheScreen()
{
    QFETCH(QStringList, opened);
    // availableGeometry leaves out screen areas the platform reserves, so these are the bounds
    // windows can actually use.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Below 1280 by 768 placement may fall back to overlapping the main window, as the last
    // placeBeside row shows, so the no-overlap checks would not hold.
    if (screen.width() < 1280 || screen.height() < 768)
        QSKIP("Tool windows may cover the main window on screens below 1280×768.");
    QVERIFY(f.open());
    // Recorded before any tool window opens, since opening one may move the main window aside.
    const QPoint home = main().frameGeometry().topLeft();
    QList<QWidget *> windows;
    for (const QString &which : opened) {
        QWidget *w = open(which);
        QVERIFY(w);
        windows << w;
    }
    // Read after all are open, so each tool window is checked against the main window's final
    // position.
    const QRect mainFrame = main().frameGeometry();
    QVERIFY2(screen.contains(mainFrame), qPrintable(QStringLiteral("main window off the screen")));
    // Formats a rectangle as x,y w×h for the failure messages.
    const auto shown = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (QWidget *w : windows) {
        const QRect frame = w->frameGeometry();
        const QString where = QStringLiteral("%1 at %2, the main window at %3")
                                  .arg(w->windowTitle(), shown(frame), shown(mainFrame));
        QVERIFY2(screen.contains(frame), qPrintable(where));
        QVERIFY2(!frame.intersects(mainFrame), qPrintable(where));
    }
    // The main window comes back once they have all closed.
    for (QWidget *w : windows)
        w->close();
    // After every tool window closes, the main window's top-left must return to where it started,
    // and QTRY gives the move time to happen.
    QTRY_COMPARE(main().frameGeometry().topLeft(), home);
}

// Creates the QApplication and runs each private slot, once per data row where a matching _data
// slot exists.
QTEST_MAIN(TestToolWindows)
#include "tst_toolwindows.moc"
