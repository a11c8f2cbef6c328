// The main window and each insert dialog as a screen reader sees them over AT-SPI: every
// control that takes the focus is named, the roles are right, the picture buttons tell their
// keys and the editor's text, caret and selection are read. Run by atspi_test.sh, which starts
// a session bus, the accessibility bus with a screen reader's flag set and a virtual X server
// (Qt's AT-SPI bridge needs the xcb platform); the walk itself is atspi_walk.py, in a process
// of its own, as a screen reader is.
#include "MainWindowFixture.h"
#include "ui/windows/InsertDialog.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

class TestAtSpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { fixture.close(); }
    void mainWindow();
    void insertDialog_data();
    void insertDialog();

private:
    // The objects of this process's windows as the walker read them.
    QJsonArray walk();
    // Every object under `root` (a path, empty for all) that takes the focus and shows has a
    // name.
    static void checkFocusStopsNamed(const QJsonArray &objects, const QString &root);
    static QJsonObject find(const QJsonArray &objects, const QString &role, const QString &name);

    MainWindowFixture fixture;
    QString walker;
};

void TestAtSpi::initTestCase()
{
    walker = qEnvironmentVariable("OHE_ATSPI_WALKER");
    if (walker.isEmpty())
        QSKIP("needs the accessibility bus: run through atspi_test.sh");
    // The screen reader's flag was set before the start, so Qt's bridge is on from the start.
    QTRY_VERIFY(QAccessible::isActive());
}

QJsonArray TestAtSpi::walk()
{
    QProcess process;
    process.start(qEnvironmentVariable("OHE_ATSPI_PYTHON", QStringLiteral("python3")),
                  {walker, QString::number(QCoreApplication::applicationPid())});
    // The walker asks this process over the bus, so the event loop keeps running meanwhile.
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray out = process.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    if (!result.contains(QLatin1String("objects")))
        qWarning("walker: %s %s", out.constData(), process.readAllStandardError().constData());
    return result.value(QLatin1String("objects")).toArray();
}

void TestAtSpi::checkFocusStopsNamed(const QJsonArray &objects, const QString &root)
{
    int stops = 0;
    for (const QJsonValue &v : objects) {
        const QJsonObject o = v.toObject();
        const QString path = o.value(QLatin1String("path")).toString();
        if (!root.isEmpty() && path != root && !path.startsWith(root + QLatin1Char('/')))
            continue;
        if (!o.value(QLatin1String("focusable")).toBool() ||
            !o.value(QLatin1String("showing")).toBool())
            continue;
        ++stops;
        const QString name = o.value(QLatin1String("name")).toString();
        QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char(' ')),
                 qPrintable(o.value(QLatin1String("role")).toString() + QLatin1String(" at ") +
                            path + QLatin1String(": '") + name + QLatin1Char('\'')));
    }
    QVERIFY(stops > 2);
}

QJsonObject TestAtSpi::find(const QJsonArray &objects, const QString &role, const QString &name)
{
    for (const QJsonValue &v : objects) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("role")).toString() == role &&
            o.value(QLatin1String("name")).toString() == name)
            return o;
    }
    return QJsonObject();
}

void TestAtSpi::mainWindow()
{
    // Without a window manager under the virtual X server the window never becomes active.
    QVERIFY(fixture.open(false));
    fixture.editor().replaceAll(QStringLiteral("<p>音画</p>"));
    fixture.editor().setSelection(3, 9); // 音画 in UTF-8
    const QJsonArray objects = walk();
    QVERIFY(!objects.isEmpty());

    const QJsonObject frame =
        find(objects, QStringLiteral("frame"),
             QStringLiteral("OstrelHTML简易代码编辑器 Harrowby音画论坛 制作：Ostrel QQ：86001234"));
    QVERIFY2(!frame.isEmpty(), "the main window is a frame named by its title");
    checkFocusStopsNamed(objects, frame.value(QLatin1String("path")).toString());

    const QJsonObject picture =
        find(objects, QStringLiteral("push button"), QStringLiteral("插入图片"));
    QVERIFY(!picture.isEmpty());
    QCOMPARE(picture.value(QLatin1String("keys")).toArray().first().toString(),
             QStringLiteral("Alt+1"));
    const QJsonObject about =
        find(objects, QStringLiteral("push button"), QStringLiteral("软件介绍"));
    QCOMPARE(about.value(QLatin1String("keys")).toArray().first().toString(),
             QStringLiteral("Alt+7"));
    QVERIFY(!find(objects, QStringLiteral("push button"), QStringLiteral("复制")).isEmpty());

    // The editor is a text control whose text, caret and selection a screen reader reads.
    const QJsonObject code = find(objects, QStringLiteral("text"), QStringLiteral("代码"));
    QVERIFY2(!code.isEmpty(), "the editor is a text named 代码");
    QCOMPARE(code.value(QLatin1String("text")).toString(), QStringLiteral("<p>音画</p>"));
    QCOMPARE(code.value(QLatin1String("caret")).toInt(), 5);
    QCOMPARE(code.value(QLatin1String("selections")).toArray(), (QJsonArray{QJsonArray{3, 5}}));
}

void TestAtSpi::insertDialog_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("boxes"); // named text boxes the dialog must have
    const std::vector<InsertDialogKind> &kinds = insertDialogKinds();
    const QList<QStringList> boxes = {
        {QStringLiteral("图片地址"), QStringLiteral("图片边框")},
        {QStringLiteral("网页地址"), QStringLiteral("文字大小"), QStringLiteral("链接文本")},
        {QStringLiteral("输入文本")},
        {QStringLiteral("SWF地址"), QStringLiteral("高度"), QStringLiteral("宽度")},
        {QStringLiteral("音乐地址")},
        {QStringLiteral("嵌入页面地址"), QStringLiteral("宽度"), QStringLiteral("高度")},
    };
    QCOMPARE(size_t(boxes.size()), kinds.size());
    for (int i = 0; i < int(kinds.size()); ++i)
        QTest::newRow(kinds[i].name) << i << boxes[i];
}

void TestAtSpi::insertDialog()
{
    QFETCH(int, kind);
    QFETCH(QStringList, boxes);
    QVERIFY(fixture.open(false));
    const InsertDialogKind &k = insertDialogKinds()[kind];
    InsertDialog dialog(k.design(), fixture.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QJsonArray objects = walk();

    const QJsonObject d =
        find(objects, QStringLiteral("dialog"), QString::fromUtf8(k.design().caption));
    QVERIFY2(!d.isEmpty(), "the dialog is a dialog named by its caption");
    checkFocusStopsNamed(objects, d.value(QLatin1String("path")).toString());
    for (const QString &box : boxes)
        QVERIFY2(!find(objects, QStringLiteral("text"), box).isEmpty(), qPrintable(box));
    QVERIFY(!find(objects, QStringLiteral("push button"), QStringLiteral("确定")).isEmpty());
    QVERIFY(!find(objects, QStringLiteral("push button"), QStringLiteral("取消")).isEmpty());
}

QTEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
