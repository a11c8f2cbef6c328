// The one table of commands and keys: the README lists its keys, no key serves two commands in
// one window, the editor's menu is the table's, and every key reaches its command wherever the
// focus is in its window.
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "ui/design/Commands.h"
#include "ui/editor/FindReplace.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/SnippetLibraryWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The key list between its two markers in the README.
QStringList readmeKeyLines()
{
    // OHE_SOURCE_DIR is a build-time macro for the source tree, so the README that is checked is
    // the one in the sources.
    QFile file(QStringLiteral(OHE_SOURCE_DIR "/README.md"));
    // Each failure comes back as a one-line list naming the cause, so the comparison in
    // readmeListsEveryKey fails and shows why.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("README.md not readable")};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Both markers must match whole lines exactly.
    const qsizetype begin =
        lines.indexOf(QStringLiteral("<!-- keys: made from commandTable() -->"));
    const qsizetype end = lines.indexOf(QStringLiteral("<!-- keys: end -->"));
    // A missing begin gives -1. A missing end with a found begin makes end < begin, so both cases
    // end up here.
    if (begin < 0 || end < begin)
        return {QStringLiteral("no key list in README.md")};
    QStringList rows;
    // The table's header and its rule come first.
    for (const QString &line : lines.mid(begin + 3, end - begin - 3))
        if (line.startsWith(QLatin1Char('|')))
            rows << line;
    return rows;
}

// Windows whose keys are live at the same time: a tool window that is the main window's own
// (查找, 我的片段) keeps the main window's keys working while it is active.
bool liveTogether(int a, int b)
{
    // For example, a row only in InFindWindow and a row only in InSnippetWindow share no bit.
    // After widening, both gain InMainWindow, so they are checked against each other as well.
    const auto widen = [](int places) {
        return (places & (InFindWindow | InSnippetWindow)) ? places | InMainWindow : places;
    };
    return (widen(a) & widen(b)) != 0;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

    MainWindowFixture f;

private slots:
    void readmeListsEveryKey();
    void noKeyServesTwoCommandsInOneWindow();
    void menuIsTheTable();
    void keysReachTheirCommands_data();
    void keysReachTheirCommands();
};

void TestCommands::readmeListsEveryKey()
{
    const QStringList expected = keyListLines();
    const QStringList listed = readmeKeyLines();
    // On a mismatch, the full expected list is printed, ready to paste between the README's
    // markers.
    if (listed != expected)
        qWarning().noquote() << "The README's key list should read:\n" + expected.join('\n');
    QCOMPARE(listed, expected);
}

void TestCommands::noKeyServesTwoCommandsInOneWindow()
{
    const std::vector<CommandRow> &table = commandTable();
    // Each pair of rows is checked once, since j starts after i.
    for (size_t i = 0; i < table.size(); ++i) {
        for (size_t j = i + 1; j < table.size(); ++j) {
            // Rows whose windows are never live at the same time may share a key.
            if (!liveTogether(table[i].places, table[j].places))
                continue;
            for (const QKeySequence &key : table[i].keys) {
                if (table[j].keys.contains(key))
                    QFAIL(qPrintable(QStringLiteral("%1 is the key of both %2 and %3")
                                         .arg(key.toString(), QString::fromUtf8(table[i].text),
                                              QString::fromUtf8(table[j].text))));
            }
        }
    }
}

void TestCommands::menuIsTheTable()
{
    QVERIFY(f.open());
    // The editor gets a short text with the caret at 0 and no selection, which is why the first
    // entries below are disabled.
    editortest::reset(f.editor(), "<p>x</p>");
    f.editor().setCaretPosition(0);
    QStringList shown;
    QList<bool> enabled;
    // The context menu blocks in its own event loop. This timer fires inside that loop every 5 ms,
    // reads the menu once it is the active popup, and closes it so the emit below returns.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *a : menu->actions()) {
            // What the member sees: the item and the key beside it, or a line.
            shown << (a->isSeparator()
                          ? QStringLiteral("-")
                          : a->text() + (a->isShortcutVisibleInContextMenu()
                                             ? QLatin1Char('\t') + a->shortcut().toString()
                                             : QString()));
            enabled << a->isEnabled();
        }
        menu->close();
    });
    poll.start(5);
    emit f.editor().contextMenuRequested(f.editor().mapToGlobal(QPoint(20, 20)));
    // An entry ending in a tab has its key set to show but no key assigned. "打开..." has no tab at
    // all, since its key is hidden in the menu.
    QCOMPARE(shown, (QStringList{"撤销\t",
                                 "重复\t",
                                 "-",
                                 "剪切\t",
                                 "复制\t",
                                 "粘贴\t",
                                 "删除\t",
                                 "-",
                                 "选择全部\t",
                                 "-",
                                 "打开...",
                                 "恢复草稿...\t",
                                 "-",
                                 "检查代码\t",
                                 "语法着色\t",
                                 "-",
                                 "插入网络音乐...\tCtrl+Shift+M",
                                 "论坛设置...\t",
                                 "-",
                                 "存为片段...\tCtrl+Shift+S",
                                 "我的片段...\tCtrl+Shift+L",
                                 "-",
                                 "跟随预览\tF12",
                                 "-",
                                 "转为论坛代码\tCtrl+Shift+B",
                                 "从论坛代码导入\t",
                                 "-",
                                 "使用说明\t"}));
    // Nothing to undo, redo, cut, copy or delete, and an empty clipboard.
    QCOMPARE(enabled.mid(0, 8),
             (QList<bool>{false, false, true, false, false, false, false, true}));
}

void TestCommands::keysReachTheirCommands_data()
{
    // The place is stored as an int so the place flags can go through a plain QTest column.
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("focus"); // where the focus is when the key comes
    QTest::newRow("main window, editor") << int(InMainWindow) << QStringLiteral("editor");
    QTest::newRow("main window, a button") << int(InMainWindow) << QStringLiteral("保存文本1");
    // The focus is in 我的片段's list, yet main-window keys are expected, since that window keeps the
    // main window's keys live.
    QTest::newRow("main window, from 我的片段's list")
        << int(InMainWindow) << QStringLiteral("片段列表1");
    QTest::newRow("查找, its find box") << int(InFindWindow) << QStringLiteral("查找内容");
    QTest::newRow("我的片段, its list") << int(InSnippetWindow) << QStringLiteral("片段列表1");
}

void TestCommands::keysReachTheirCommands()
{
    QFETCH(int, place);
    QFETCH(QString, focus);
    QVERIFY(f.open());
    MainWindow &window = *f.window;
    QWidget *target = nullptr;
    if (focus == QLatin1String("editor")) {
        target = &f.editor();
    } else if (focus == QStringLiteral("保存文本1")) {
        target = f.control("保存文本1");
        // With StrongFocus the button can hold the focus, so the key is sent to it.
        target->setFocusPolicy(Qt::StrongFocus);
    } else if (focus == QStringLiteral("查找内容")) {
        // The find window takes the focus after a delay, so the test waits until the focus widget
        // belongs to that window.
        window.findReplace().openFind();
        target = QApplication::focusWidget();
        QTRY_VERIFY((target = QApplication::focusWidget()) &&
                    target->window() == &window.findReplace());
    } else {
        window.snippetLibrary().open();
        // Otherwise the focus target is 我的片段's list view, found by its object name.
        target = window.snippetLibrary().findChild<QListView *>(focus);
    }
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    // The commands run nothing here: each key is only counted.
    std::vector<std::pair<const CommandRow *, std::unique_ptr<QSignalSpy>>> spies;
    for (const CommandRow &row : commandTable()) {
        // Only commands live in this place are counted, and ButtonKey rows are left out.
        if (!(row.places & place) || row.command == Command::ButtonKey)
            continue;
        QAction *action = window.commands().action(row.command);
        // All slots are cut from triggered, so pressing a key runs no command and the spy only
        // counts it.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        spies.emplace_back(&row, std::make_unique<QSignalSpy>(action, &QAction::triggered));
    }
    QVERIFY(!spies.empty());
    for (auto &[row, spy] : spies) {
        for (const QKeySequence &key : row->keys) {
            spy->clear();
            // Only the first combination of each key sequence is sent.
            const QKeyCombination k = key[0];
            QTest::keyClick(target, k.key(), k.keyboardModifiers());
            // Each key must fire its own action exactly once; the message names the key and the
            // command.
            QVERIFY2(spy->count() == 1, qPrintable(key.toString() + QStringLiteral(" → ") +
                                                   QString::fromUtf8(row->text)));
            // The key must also leave the focus where it was.
            QCOMPARE(QApplication::focusWidget(), target);
        }
    }
}

// QTEST_MAIN makes a full QApplication, which the windows and the context menu need.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
