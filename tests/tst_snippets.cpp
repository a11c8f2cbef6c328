/*
 * Tests the snippet features at three levels. The field functions are checked as plain text
 * transforms. SnippetLibrary is checked against real folders for file naming, index order, save,
 * rename, move, remove, restore, import, export, damaged bytes and links. The snippet window is
 * checked on a real main window, driven by keys and mouse. Disk tests use their own temporary
 * folders, while window tests share the default folder that the window's library also reads. Modal
 * dialogs are answered through runWhileModal, and cleanup closes the fixture and clears program
 * settings after every test so that no window or stored place carries into the next one.
 */
#include "EditorFixture.h"
#include "MainWindowFixture.h"
#include "ModalRun.h"
#include "TemporaryHome.h"
#include "WidgetTyping.h"
#include "document/SnippetLibrary.h"
#include "platform/EightBitText.h"
#include "platform/Settings.h"
#include "snippets/FixedSnippets.h"
#include "snippets/NetMusic.h"
#include "snippets/SnippetFields.h"
#include "ui/editor/EditorOperations.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/SnippetDialogs.h"
#include "ui/windows/SnippetLibraryWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace widgettest;

namespace {

// Plants a file by hand, going around the library. Opening with WriteOnly truncates an existing
// file, and the result is true only when the file opened and every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content. Tests that care whether a file exists check that separately.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the names in the library's own order, which is what the ordering tests compare against.
QStringList names(const SnippetLibrary &library)
{
    QStringList out;
    for (const SnippetEntry &e : library.entries())
        out << e.name;
    return out;
}

// Gives the text in the eight-bit form the editor holds, so editor bytes can be compared directly.
// Text that cannot be converted becomes an empty array, which would then fail the comparison.
QByteArray gbk(const QString &text)
{
    return platform::toEightBit(text).value_or(QByteArray());
}

// 我的片段's list as the member sees it: the rows the filter lets through.
struct ShownList
{
    // Holds a reference to the view, not a copy, so the window that owns the view must outlive
    // this struct.
    QListView &view;
    int count() const { return view.model()->rowCount(); }
    QString text(int row) const { return view.model()->index(row, 0).data().toString(); }
    QStringList texts() const
    {
        QStringList out;
        for (int row = 0; row < count(); ++row)
            out << text(row);
        return out;
    }
    // Returns -1 when there is no current index, as after a filter that matches no row.
    int currentRow() const
    {
        return view.currentIndex().isValid() ? view.currentIndex().row() : -1;
    }
    QString currentText() const { return view.currentIndex().data().toString(); }
    void setCurrentRow(int row) { view.setCurrentIndex(view.model()->index(row, 0)); }
    // Used to aim mouse clicks at the middle of the current row.
    QRect currentRect() const { return view.visualRect(view.currentIndex()); }
};

// Finds the list by its object name, so every window test depends on that exact name staying the
// same.
ShownList shownList(QWidget &window)
{
    return {*window.findChild<QListView *>(QStringLiteral("片段列表1"))};
}

} // namespace

class TestSnippets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, including the data-driven rows.
    void cleanup();

    // Fields, as pure functions of the text.
    void fields_data();
    void fields();

    // The library on disk.
    void libraryFolderFollowsXdgDataHome();
    void fileNames_data();
    void fileNames();
    void saveRenameDeleteReorderSurviveReload();
    void startingTemplatesOnFirstUseOnly();
    void startingTemplateMusicFollowsNetMusicRules();
    void handAddedAndDamagedFiles();
    void importAndExportNumberClashes();
    void damagedBytes_data();
    void damagedBytes();
    void listingReadsNoSnippet();
    void longNameSavesAndDeletes();
    void defaultFolderLinkedOutsideHome();

    // The window and the keys, on a real main window.
    void keysWhereverTheFocusIs_data();
    void keysWhereverTheFocusIs();
    void menuItems();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void filterAndEnterInsertAsOneUndoStep();
    void insertKeepsTheFixedSnippetRules();
    void fieldsDialogDefaultsTabAndEsc();
    void deleteUndoWhileOpenReorderRename();
    void damagedSnippetInTheWindow();
    void filesChangedByHandWhileOpen();
    void nulSnippetNeverReachesThePost();
    void fieldBombs_data();
    void fieldBombs();
    void windowPositionRemembered();

private:
    // Opens 我的片段 and waits for it to become active. A timeout only warns, so the callers' own
    // checks decide pass or fail.
    SnippetLibraryWindow &openLibraryWindow();
    QString libraryFolder() const { return SnippetLibrary::defaultFolder(); }

    // Shared by every window test: each test opens it with open(), and cleanup closes it again.
    MainWindowFixture m_fixture;
};

void TestSnippets::cleanup()
{
    // Settings are cleared so that a stored window place, such as the one windowPositionRemembered
    // saves, does not reach the next test.
    m_fixture.close();
    platform::programSettings().clear();
}

void TestSnippets::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expectedFields"); // "name=default"
    QTest::addColumn<QString>("filledWithX");        // every field given "X"
    QTest::addColumn<QString>("filledWithDefaults");

    // Each row gives the text, the fields as "name=default" in the order found, the text with
    // every field set to "X", and the text with every field left at its default. A field without a
    // default fills as empty.
    QTest::newRow("plain") << "<a href=\"${地址}\">" << QStringList{"地址="} << "<a href=\"X\">"
                           << "<a href=\"\">";
    QTest::newRow("default") << "${颜色:#ff0000}!" << QStringList{"颜色=#ff0000"} << "X!"
                             << "#ff0000!";
    QTest::newRow("default with colon and blanks")
        << "${时间:12:30 下午}" << QStringList{"时间=12:30 下午"} << "X"
        << "12:30 下午";
    // Each name is listed once, at its first place, yet the default comes from the later "${a:d}".
    // The first "${a}" therefore also fills with "d", and "b" fills empty.
    QTest::newRow("one name twice, default from the later place")
        << "${a}-${a:d}-${b}" << QStringList{"a=d", "b="} << "X-X-X"
        << "d-d-";
    // None of these forms is a field: a blank between "$" and "{", an unclosed "${", an empty
    // name, a name that never closes, and "$x}" without a brace. The text stays unchanged both
    // ways.
    QTest::newRow("a dollar that is no field")
        << "价格 $5, $ {x}, ${, ${}, ${a, $x}" << QStringList{}
        << "价格 $5, $ {x}, ${, ${}, ${a, $x}"
        << "价格 $5, $ {x}, ${, ${}, ${a, $x}";
    // A doubled dollar before a brace escapes the field: "$${a}" comes out as the literal "${a}",
    // while the plain "${a}" beside it is still filled.
    QTest::newRow("escaped") << "$${a} and ${a}" << QStringList{"a="} << "${a} and X"
                             << "${a} and ";
    // A doubled dollar that is not followed by "{" stays as two dollars; only the "$${" form is
    // unescaped.
    QTest::newRow("double dollar elsewhere stays") << "$$5 $$" << QStringList{} << "$$5 $$"
                                                   << "$$5 $$";
    QTest::newRow("default across a line end is no field")
        << "${a:one\ntwo}" << QStringList{} << "${a:one\ntwo}"
        << "${a:one\ntwo}";
    // The backticks around "${x}" do not hide the field, so the backticks stay and only the field
    // is replaced.
    QTest::newRow("script template literal next to a field")
        << "`${x}` ${名字:张三}" << QStringList{"x=", "名字=张三"} << "`X` X"
        << "`` 张三";
}

// Checks both fill paths: with a map giving "X" for each field name, and with an empty map, where
// defaults apply.
void TestSnippets::fields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expectedFields);
    QFETCH(QString, filledWithX);
    QFETCH(QString, filledWithDefaults);

    QStringList found;
    QMap<QString, QString> xs;
    for (const SnippetField &f : snippetFields(text)) {
        found << f.name + QLatin1Char('=') + f.defaultValue;
        // The QMap is keyed by name, so a name appearing twice takes one entry and fills every
        // place that uses it.
        xs.insert(f.name, QStringLiteral("X"));
    }
    QCOMPARE(found, expectedFields);
    QCOMPARE(fillSnippetFields(text, xs), filledWithX);
    QCOMPARE(fillSnippetFields(text, {}), filledWithDefaults);
}

// Reads XDG_DATA_HOME after TemporaryHome is set up and expects the library folder to be a fixed
// path under it.
void TestSnippets::libraryFolderFollowsXdgDataHome()
{
    TemporaryHome home;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    QCOMPARE(SnippetLibrary::defaultFolder(), data + QStringLiteral("/ostrelhtml/snippets"));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A relative or empty one is no XDG folder: the default under home then.
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/ostrelhtml/snippets");
    // A relative value and an empty value are both rejected, and the folder falls back to the one
    // under the home path.
    for (const char *value : {"relative/data", ""}) {
        qputenv("XDG_DATA_HOME", value);
        QCOMPARE(SnippetLibrary::defaultFolder(), fallback);
    }
#endif
}

// Names that are awkward for file systems: separators, a leading dot, "..", reserved characters, a
// trailing dot and blank, a device name, and a name that already ends in a suffix.
void TestSnippets::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("chinese") << "音画 模板";
    QTest::newRow("slash and backslash") << "a/b\\c";
    QTest::newRow("leading dot") << ".index";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("percent") << "100%";
    QTest::newRow("windows characters") << "a:b*c?\"<>|";
    QTest::newRow("trailing dot and blank") << "完. ";
    QTest::newRow("device name") << "con";
    QTest::newRow("suffix in the name") << "x.html";
}

// The file name must be a single, non-hidden ".html" path part that decodes back to exactly the
// same name. For example, "x.html" must come back as "x.html", not "x".
void TestSnippets::fileNames()
{
    QFETCH(QString, name);
    const QString file = SnippetLibrary::fileNameFor(name);
    QVERIFY(!file.contains(QLatin1Char('/')));
    QVERIFY(!file.contains(QLatin1Char('\\')));
    QVERIFY(!file.startsWith(QLatin1Char('.')));
    QVERIFY(file.endsWith(QLatin1String(".html")));
    QCOMPARE(SnippetLibrary::nameFromFileName(file), name);

    // And it really is a file of that name in the library.
    QTemporaryDir dir;
    // The temporary folder has no index, so the first reload may add starting templates. The test
    // only checks that its own name is present.
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    QVERIFY(library.save(name, QStringLiteral("t"), false));
    SnippetLibrary again(dir.path());
    QVERIFY(again.reload());
    QVERIFY(names(again).contains(name));
    // The file holds the saved text as the exact bytes "t", with nothing added in front.
    QCOMPARE(readBytes(QDir(dir.path()).filePath(file)), QByteArray("t"));
}

void TestSnippets::saveRenameDeleteReorderSurviveReload()
{
    // The empty index file marks the folder as already used, so the library starts with no
    // entries.
    QTemporaryDir dir;
    // An index already there: not a first use, so no starting templates in the way.
    QVERIFY(writeBytes(QDir(dir.path()).filePath(SnippetLibrary::indexFileName()), ""));
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    QCOMPARE(library.entries().size(), 0);

    QVERIFY(library.save(QStringLiteral("甲"), QStringLiteral("<p>一</p>"), false));
    QVERIFY(library.save(QStringLiteral("乙"), QStringLiteral("<p>二</p>"), false));
    QVERIFY(library.save(QStringLiteral("丙"), QStringLiteral("<p>三</p>"), false));
    // A taken name is refused without replace, and replaced in place with it.
    const platform::Result<void> taken =
        library.save(QStringLiteral("乙"), QStringLiteral("x"), false);
    QVERIFY(!taken);
    QCOMPARE(taken.error().kind, platform::Error::Kind::NameTaken);
    // Replacing keeps the entry in its place. 乙 stays second, which is why the order after moving
    // 丙 up is 甲改, 丙, 乙.
    QVERIFY(library.save(QStringLiteral("乙"), QStringLiteral("<p>贰</p>"), true));

    QVERIFY(library.move(2, -1)); // 丙 up
    // Moving the first entry up is refused rather than wrapped around.
    QVERIFY(!library.move(0, -1));
    QVERIFY(library.rename(0, QStringLiteral("甲改")));
    // Renaming onto a name another entry already uses is refused, just as saving is.
    QVERIFY(!library.rename(0, QStringLiteral("乙")));
    QCOMPARE(names(library), (QStringList{"甲改", "丙", "乙"}));

    // remove returns a handle to the removed snippet. The file is gone at once, and a separate
    // library reading the folder no longer lists it.
    const platform::Result<SnippetLibrary::Removed> removed = library.remove(1);
    QVERIFY(removed);
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("丙.html"))));
    {
        SnippetLibrary fresh(dir.path());
        QVERIFY(fresh.reload());
        QCOMPARE(names(fresh), (QStringList{"甲改", "乙"}));
    }
    // Restoring puts 丙 back at index 1, its old place, and rewrites its original bytes. The fresh
    // reading below shows both.
    QVERIFY(library.restore(*removed));

    SnippetLibrary fresh(dir.path());
    QVERIFY(fresh.reload());
    QCOMPARE(names(fresh), (QStringList{"甲改", "丙", "乙"}));
    QCOMPARE(fresh.text(2).value(), QStringLiteral("<p>贰</p>"));
    QCOMPARE(readBytes(QDir(dir.path()).filePath(QStringLiteral("丙.html"))),
             QStringLiteral("<p>三</p>").toUtf8());
    // The rename moved the file, so no 甲.html is left behind under the old name.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("甲.html"))));

    // Gone for good once discarded: nothing left aside.
    const platform::Result<SnippetLibrary::Removed> again = fresh.remove(0);
    QVERIFY(again);
    SnippetLibrary::discard(*again);
    // The ".deleted" folder holds removed snippets aside until they are restored or discarded;
    // after discard it must be empty.
    QVERIFY(QDir(dir.path() + QStringLiteral("/.deleted")).isEmpty());
}

void TestSnippets::startingTemplatesOnFirstUseOnly()
{
    QTemporaryDir dir;
    // The nested folder does not exist yet, so this is a first use and reload fills it with the
    // three starting templates.
    const QString folder = dir.filePath(QStringLiteral("data/ostrelhtml/snippets"));
    SnippetLibrary library(folder);
    QVERIFY(library.reload());
    const QStringList shipped = names(library);
    QCOMPARE(shipped, (QStringList{"音画诗框", "居中图片配文字", "全屏DIV配音乐"}));
    for (int i = 0; i < library.entries().size(); ++i) {
        const platform::Result<QString> text = library.text(i);
        // Each template must read without a problem and contain at least one field.
        QVERIFY2(text, qPrintable(library.entries()[i].problem));
        QVERIFY(!snippetFields(*text).isEmpty());
    }

    // The member changes one and deletes another; the next start gives neither back.
    QVERIFY(library.save(QStringLiteral("音画诗框"), QStringLiteral("我的"), true));
    // Index 1 is 居中图片配文字, which is removed and discarded, while 音画诗框 was replaced with "我的" just
    // above.
    const platform::Result<SnippetLibrary::Removed> removed = library.remove(1);
    QVERIFY(removed);
    SnippetLibrary::discard(*removed);
    // A later reading of the same folder keeps both changes: the replaced text stays, and the
    // deleted template does not come back.
    SnippetLibrary next(folder);
    QVERIFY(next.reload());
    QCOMPARE(names(next), (QStringList{"音画诗框", "全屏DIV配音乐"}));
    QCOMPARE(next.text(0).value(), QStringLiteral("我的"));
}

void TestSnippets::startingTemplateMusicFollowsNetMusicRules()
{
    QTemporaryDir dir;
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    const QString address = QStringLiteral("https://music.example.com/歌.mp3");
    const QString player = BuildNetMusicSnippet(address).markup;
    QVERIFY(!player.isEmpty());
    for (const char *name : {"音画诗框", "全屏DIV配音乐"}) {
        const int i = library.indexOf(QString::fromUtf8(name));
        QVERIFY(i >= 0);
        // Filling only 音乐地址 must produce the markup BuildNetMusicSnippet makes for that same
        // address. No "${" may remain, so every other field in these templates has a default.
        const QString filled =
            fillSnippetFields(library.text(i).value(), {{QStringLiteral("音乐地址"), address}});
        QVERIFY2(filled.contains(player), qPrintable(filled));
        QVERIFY(!filled.contains(QLatin1String("${")));
    }
}

void TestSnippets::handAddedAndDamagedFiles()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The index orders b.html and names a file that does not exist.
    QVERIFY(writeBytes(folder.filePath(SnippetLibrary::indexFileName()), "b.html\nmissing.html\n"));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("b.html")), "<b>B</b>"));
    // A ".txt" file starting with a byte-order mark, then files the library must refuse: a
    // non-UTF-8 byte, one byte over MaxSnippetBytes, and a folder with an .html name.
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("手写.txt")), "\xEF\xBB\xBF<p>手写</p>"));
    const QByteArray latin1 = "<p>caf\xE9</p>";
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("坏.html")), latin1));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("大.html")),
                       QByteArray(SnippetLibrary::MaxSnippetBytes + 1, 'x')));
    QVERIFY(folder.mkdir(QStringLiteral("夹.html")));
#ifdef Q_OS_UNIX
    // mkfifo returns 0 on success. The pipe and the link to a file outside the folder are also
    // expected to list as unusable.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("管道.html"))), 0600), 0);
    QVERIFY(
        QFile::link(QStringLiteral("/etc/hostname"), folder.filePath(QStringLiteral("链接.html"))));
#endif

    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    // The ordered one first, then the rest by file name; the missing one is left out.
    QCOMPARE(library.entries().first().name, QStringLiteral("b"));
    QVERIFY(library.indexOf(QStringLiteral("missing")) < 0);
    QCOMPARE(library.text(library.indexOf(QStringLiteral("手写"))).value(),
             QStringLiteral("<p>手写</p>"));
    QStringList damaged = {"坏", "大", "夹"};
#ifdef Q_OS_UNIX
    damaged << "管道"
            << "链接";
#endif
    // Each damaged file is still listed, so the member sees it, but reading fails, usable() is
    // false and a reason is recorded.
    for (const QString &name : damaged) {
        const int i = library.indexOf(name);
        QVERIFY2(i >= 0, qPrintable(name));
        QVERIFY2(!library.text(i), qPrintable(name));
        QVERIFY2(!library.entries()[i].usable(), qPrintable(name));
        QVERIFY(!library.entries()[i].problem.isEmpty());
    }
    QVERIFY(library.entries()[library.indexOf(QStringLiteral("坏"))].problem.contains(
        QStringLiteral("UTF-8")));
#ifdef Q_OS_UNIX
    // The folder itself may be a link the member made to a folder elsewhere.
    QTemporaryDir linkHome;
    const QString linked = QDir(linkHome.path()).filePath(QStringLiteral("snippets"));
    // The library folder is reached through a symlink; listing and saving through it must act on
    // the real folder.
    QVERIFY(QFile::link(dir.path(), linked));
    SnippetLibrary throughLink(linked);
    QVERIFY(throughLink.reload());
    QCOMPARE(names(throughLink), names(library));
    QVERIFY(throughLink.save(QStringLiteral("经链接"), QStringLiteral("l"), false));
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("经链接.html"))), QByteArray("l"));
    // Reloaded so the checks below start from a reading that includes 经链接.
    QVERIFY(library.reload());
#endif

    // Never written over unasked; the bytes stay as they were.
    QVERIFY(!library.save(QStringLiteral("坏"), QStringLiteral("新"), false));
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("坏.html"))), latin1);
    // A file put there since the last reading is not written over either.
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("后来.html")), "later"));
    // 后来 is not in the library's listing but exists on disk. Saving under it is still refused, so
    // the name check also looks at the folder.
    QVERIFY(!library.save(QStringLiteral("后来"), QStringLiteral("新"), false));
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("后来.html"))), QByteArray("later"));
}

void TestSnippets::importAndExportNumberClashes()
{
    QTemporaryDir dir, from, to;
    // The empty index means no starting templates, so only the two snippets saved here are in the
    // library.
    QVERIFY(writeBytes(QDir(dir.path()).filePath(SnippetLibrary::indexFileName()), ""));
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    QVERIFY(library.save(QStringLiteral("框"), QStringLiteral("mine"), false));
    QVERIFY(library.save(QStringLiteral("框 (2)"), QStringLiteral("mine too"), false));

    const QDir source(from.path());
    // 框.html and 框.txt both import under the name 框, ".htm" is accepted, bytes that fail to read
    // go to failed, and ".png" is neither imported nor failed.
    QVERIFY(writeBytes(source.filePath(QStringLiteral("框.html")), "theirs"));
    QVERIFY(writeBytes(source.filePath(QStringLiteral("框.txt")), "theirs as text"));
    QVERIFY(writeBytes(source.filePath(QStringLiteral("新.htm")), "new"));
    QVERIFY(writeBytes(source.filePath(QStringLiteral("坏.html")), "\xFF\xFE"));
    QVERIFY(writeBytes(source.filePath(QStringLiteral("图.png")), "PNG"));
    const SnippetLibrary::Transfer in = library.importFrom(from.path());
    QStringList done = in.done;
    done.sort();
    // 框 and 框 (2) are taken, so the two imports become 框 (3) and 框 (4). Which source gets which
    // number is not fixed, so both lists are sorted before comparing.
    QCOMPARE(done, (QStringList{"新", "框 (3)", "框 (4)"}));
    QCOMPARE(in.failed.size(), 1);
    QVERIFY(in.failed.first().contains(QStringLiteral("坏.html")));
    // An import never replaces an existing snippet: 框 still holds "mine".
    QCOMPARE(library.text(library.indexOf(QStringLiteral("框"))).value(), QStringLiteral("mine"));
    QStringList imported = {library.text(library.indexOf(QStringLiteral("框 (3)"))).value(),
                            library.text(library.indexOf(QStringLiteral("框 (4)"))).value()};
    imported.sort();
    QCOMPARE(imported, (QStringList{"theirs", "theirs as text"}));

    // Export: a file already in the folder is never written over.
    const QDir target(to.path());
    QVERIFY(writeBytes(target.filePath(QStringLiteral("框.html")), "keep"));
    const SnippetLibrary::Transfer out = library.exportTo(to.path());
    QVERIFY(out.failed.isEmpty());
    // Every entry is exported and none fails, even though names clash with files already in the
    // target.
    QCOMPARE(out.done.size(), library.entries().size());
    QCOMPARE(readBytes(target.filePath(QStringLiteral("框.html"))), QByteArray("keep"));
    // "框" found its name taken and took the next number; "框 (2)" then found its own taken.
    QCOMPARE(readBytes(target.filePath(QStringLiteral("框 (2).html"))), QByteArray("mine"));
    QCOMPARE(readBytes(target.filePath(QStringLiteral("框 (2) (2).html"))), QByteArray("mine too"));
}

void TestSnippets::damagedBytes_data()
{
    // Bytes that would reach the post cut short or changed: refused with the reason, in the
    // library, on import and through the window alike.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // a word of the reason; empty when usable
    QTest::addColumn<QString>("text");
    // The length argument keeps the embedded NUL; without it, QByteArray would stop at the first
    // NUL byte.
    QTest::newRow("NUL in the middle") << QByteArray("<p>a\0b</p>", 10) << "空字节" << QString();
    QTest::newRow("NUL at the start") << QByteArray("\0<p>", 4) << "空字节" << QString();
    QTest::newRow("UTF-8 cut at the end") << QByteArray("<p>caf\xC3") << "UTF-8" << QString();
    QTest::newRow("Latin-1 at the end") << QByteArray("<p>caf\xE9") << "UTF-8" << QString();
    QTest::newRow("Chinese cut at the end")
        << QByteArray("<p>\xE9\x9F\xB3\xE7\x94") << "UTF-8" << QString();
    QTest::newRow("Chinese whole")
        << QByteArray("<p>\xE9\x9F\xB3\xE7\x94\xBB") << QString() << QStringLiteral("<p>音画");
    // A leading byte-order mark is dropped from the text.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<p>") << QString() << "<p>";
    // An empty file is usable and reads as empty text.
    QTest::newRow("empty") << QByteArray("") << QString() << QString();
}

void TestSnippets::damagedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("片.html")), bytes));
    // The folder holds only 片.html and the index, so index 0 is the only snippet and no templates
    // are added.
    QVERIFY(writeBytes(dir.filePath(SnippetLibrary::indexFileName()), "")); // no templates
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    const int i = library.indexOf(QStringLiteral("片"));
    QVERIFY(i >= 0);
    const platform::Result<QString> read = library.text(i);
    // The read succeeds exactly when the row expects no problem.
    QCOMPARE(bool(read), problem.isEmpty());
    if (read) {
        QCOMPARE(*read, text);
    } else {
        QVERIFY2(read.error().message.contains(problem), qPrintable(read.error().message));
        // Reading records the same message on the entry, so the list can show the reason
        // afterwards.
        QCOMPARE(library.entries()[i].problem, read.error().message);
        // An unusable snippet never matches a filter, even though its bytes contain "p".
        QVERIFY(!library.matches(i, QStringLiteral("p")));
    }

    // Imported elsewhere: the same refusal, and nothing of it in the other library.
    QTemporaryDir other;
    QVERIFY(writeBytes(other.filePath(SnippetLibrary::indexFileName()), ""));
    SnippetLibrary into(other.path());
    QVERIFY(into.reload());
    const SnippetLibrary::Transfer t = into.importFrom(dir.path());
    // The index file in the source folder is neither imported nor failed, so the counts are 1 and
    // 0 for a usable snippet and 0 and 1 for a damaged one.
    QCOMPARE(t.done.size(), problem.isEmpty() ? 1 : 0);
    QCOMPARE(t.failed.size(), problem.isEmpty() ? 0 : 1);
    if (!problem.isEmpty())
        QVERIFY2(t.failed.first().contains(problem), qPrintable(t.failed.first()));

    // Nor is a NUL ever saved as a snippet.
    QVERIFY(!library.save(QStringLiteral("新"), QStringLiteral("a") + QChar(0), false));
}

void TestSnippets::listingReadsNoSnippet()
{
    // Listing takes names and sizes from the folder: a file whose bytes went bad after the
    // listing is found out when it is read, not before.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("大.html"));
    // Exactly MaxSnippetBytes is still within the limit; handAddedAndDamagedFiles shows that one
    // byte more is refused.
    const QByteArray good(SnippetLibrary::MaxSnippetBytes, 'a');
    QVERIFY(writeBytes(path, good));
    QVERIFY(writeBytes(dir.filePath(SnippetLibrary::indexFileName()), ""));
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    QVERIFY(library.entries()[0].usable());
    QCOMPARE(library.entries()[0].size, qint64(good.size()));
    // The NUL replaces byte 100, so the file size stays the same and the listing has no reason to
    // notice.
    QVERIFY(writeBytes(path, QByteArray(good).replace(100, 1, QByteArray(1, '\0'))));
    QVERIFY(library.entries()[0].usable());
    // A match on the name alone does not read the file, so the entry stays usable.
    QVERIFY(library.matches(0, QStringLiteral("大"))); // by name: still no read
    QVERIFY(library.entries()[0].usable());
    // Only text() reads the bytes, finds the NUL, and marks the entry unusable from then on.
    QVERIFY(!library.text(0));
    QVERIFY(!library.entries()[0].usable());

    // A large text is not kept: read again, it is what the file holds now.
    QVERIFY(writeBytes(path, good));
    // Reloaded after writing the good bytes back, so the entry is usable again.
    QVERIFY(library.reload());
    // Searched in its bytes, ASCII letters in either case.
    QVERIFY(library.matches(0, QStringLiteral("AAAa")));
    QVERIFY(!library.matches(0, QStringLiteral("ab")));
    QCOMPARE(library.text(0).value().size(), good.size());
    QVERIFY(writeBytes(path, QByteArray(10, 'b')));
    // The file changed without a reload, yet text() returns the new ten bytes, because the large
    // text read before was not kept.
    QCOMPARE(library.text(0).value(), QStringLiteral("bbbbbbbbbb"));
    // A small one is: an unchanged library answers from memory.
    QVERIFY(writeBytes(path, QByteArray(10, 'c')));
    // The ten-byte text is now kept in memory, so the rewrite to 'c' is not seen until the library
    // reloads.
    QCOMPARE(library.text(0).value(), QStringLiteral("bbbbbbbbbb"));
    QVERIFY(library.isNameTaken(QStringLiteral("大")));
    QVERIFY(!library.isNameTaken(QStringLiteral("小")));
    // A file of the name's file name takes the name too.
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("小.html")), "x"));
    // 小.html was written by hand after the reading, yet the name is taken at once, because the
    // check looks at the folder.
    QVERIFY(library.isNameTaken(QStringLiteral("小")));
}

void TestSnippets::longNameSavesAndDeletes()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(SnippetLibrary::indexFileName()), ""));
    SnippetLibrary library(dir.path());
    QVERIFY(library.reload());
    // 80 Chinese characters: 240 bytes of file name, the most a name may have.
    const QString name(SnippetLibrary::MaxNameLength, QChar(0x97F3));
    QVERIFY(library.save(name, QStringLiteral("<p>长</p>"), false));
    const int i = library.indexOf(name);
    QVERIFY(i >= 0);
    const platform::Result<SnippetLibrary::Removed> removed = library.remove(i);
    QVERIFY2(removed, removed ? "" : qPrintable(removed.error().message));
    // The file is gone from its place under the name's file name while the removal is pending.
    QVERIFY(!QFile::exists(dir.filePath(SnippetLibrary::fileNameFor(name))));
    QVERIFY(library.restore(*removed));
    QCOMPARE(library.text(library.indexOf(name)).value(), QStringLiteral("<p>长</p>"));
    const platform::Result<SnippetLibrary::Removed> again = library.remove(library.indexOf(name));
    QVERIFY(again);
    SnippetLibrary::discard(*again);
    QVERIFY(QDir(dir.filePath(QStringLiteral(".deleted"))).isEmpty());
    // After discard, the file is gone for good and the library lists nothing.
    QVERIFY(library.entries().isEmpty());
}

void TestSnippets::defaultFolderLinkedOutsideHome()
{
#ifdef Q_OS_UNIX
    TemporaryHome home;
    QTemporaryDir outside; // stands in for a system folder
    const QString folder = SnippetLibrary::defaultFolder();
    // The parent folder is made so the symlink can take the library folder's own path.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QVERIFY(QFile::link(outside.path(), folder));

    // Built without a folder, so it uses the default folder, which is now a link leading outside
    // the home.
    SnippetLibrary library;
    const platform::Result<void> loaded = library.reload();
    QVERIFY(!loaded);
    QVERIFY2(loaded.error().message.contains(QStringLiteral("主文件夹以外")),
             qPrintable(loaded.error().message));
    // Saving is refused too, and the outside folder must stay empty, hidden files included.
    QVERIFY(!library.save(QStringLiteral("一"), QStringLiteral("1"), false));
    QVERIFY(QDir(outside.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());

    // Inside the home, a link is the member's own arrangement and is followed.
    QVERIFY(QFile::remove(folder));
    const QString synced = QDir(home.path()).filePath(QStringLiteral("home/同步"));
    QVERIFY(QDir().mkpath(synced));
    QVERIFY(QFile::link(synced, folder));
    // Linked to a folder inside the home, reload succeeds and writes its index into the linked
    // target.
    QVERIFY(library.reload());
    QVERIFY(QFile::exists(QDir(synced).filePath(SnippetLibrary::indexFileName())));
    // Chosen, a folder anywhere is used.
    SnippetLibrary chosen(outside.path());
    QVERIFY(chosen.reload());
    QVERIFY(chosen.save(QStringLiteral("一"), QStringLiteral("1"), false));
#else
    QSKIP("links to folders are a Unix matter here");
#endif
}

SnippetLibraryWindow &TestSnippets::openLibraryWindow()
{
    SnippetLibraryWindow &w = m_fixture.window->snippetLibrary();
    w.open();
    // Waits for activation, because tests that follow send keys and check focus inside the window.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }))
        qWarning("the snippet window did not become active");
    return w;
}

void TestSnippets::keysWhereverTheFocusIs_data()
{
    QTest::addColumn<bool>("inEditor");
    // The shortcut is sent either to the editor while it has focus, or to the main window with the
    // editor unfocused.
    QTest::newRow("focus in the editor") << true;
    QTest::newRow("key to the window") << false;
}

void TestSnippets::keysWhereverTheFocusIs()
{
    QFETCH(bool, inEditor);
    QVERIFY(m_fixture.open());
    auto &editor = m_fixture.editor();
    editortest::reset(editor, "<p>one</p>\r\n<p>two</p>");
    // Bytes 0 to 10 cover "<p>one</p>" exactly, stopping before the line end.
    editor.setSelection(0, 10); // "<p>one</p>"
    QWidget *target = &editor;
    if (!inEditor) {
        editor.clearFocus();
        target = m_fixture.window.get();
    }

    // Ctrl+Shift+S: the name dialog, Enter saves the selection.
    QString title;
    // runWhileModal runs the first lambda, answers the dialog with the second once it opens, and
    // reports whether the dialog opened and whether it was left open.
    const ModalRun saved = runWhileModal<SnippetNameDialog>(
        [&] { QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
        [&](SnippetNameDialog &d) {
            title = d.windowTitle();
            QLineEdit &box = child<QLineEdit>(d, "片段名称1");
            // The name box has the focus when the dialog opens, so typing goes straight into it.
            QCOMPARE(QApplication::focusWidget(), &box);
            typeText(&box, QStringLiteral("第一段"));
            QTest::keyClick(&box, Qt::Key_Return);
        });
    QVERIFY(saved.opened);
    QVERIFY(!saved.leftOpen);
    QCOMPARE(title, QStringLiteral("存为片段"));
    // Only the selected bytes are saved, without the CRLF or the second line.
    QCOMPARE(readBytes(QDir(libraryFolder()).filePath(QStringLiteral("第一段.html"))),
             QByteArray("<p>one</p>"));
    // A new name saves without any question.
    QVERIFY(m_fixture.messageBoxes.asked.isEmpty());

    // Ctrl+Shift+L: the window, the filter box focused; Scintilla's own use of the key
    // (deleting the line) does not happen.
    m_fixture.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture.window.get()));
    if (inEditor)
        editor.setFocus();
    QTest::keyClick(target, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    SnippetLibraryWindow &w = m_fixture.window->snippetLibrary();
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("我的片段"));
    // A tool window counts as active with its main window: wait for the focus itself.
    QTRY_COMPARE(QApplication::focusWidget(), &child<QLineEdit>(w, "片段筛选1"));
    QCOMPARE(editor.text(), QByteArray("<p>one</p>\r\n<p>two</p>"));
    // The saved snippet appears once in the list.
    QCOMPARE(shownList(w).texts().count(QStringLiteral("第一段")), 1);
}

void TestSnippets::menuItems()
{
    QVERIFY(m_fixture.open());
    QStringList texts;
    QList<QKeySequence> keys;
    // The context menu runs its own event loop, and the emit below returns only after it closes. A
    // timer polling every 5 ms finds the popup, records the two items, triggers 我的片段... and closes
    // the menu.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        // Items are recorded in menu order, so the expected lists fix the order as well as the
        // shortcuts.
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("存为片段...") ||
                a->text() == QStringLiteral("我的片段...")) {
                texts << a->text();
                keys << a->shortcut();
            }
        }
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("我的片段..."))
                a->trigger();
        menu->close();
    });
    poll.start(5);
    emit m_fixture.editor().contextMenuRequested(m_fixture.editor().mapToGlobal(QPoint(20, 20)));
    QCOMPARE(texts, (QStringList{"存为片段...", "我的片段..."}));
    QCOMPARE(keys, (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}));
    // QTRY because the triggered window may show only after the menu has closed.
    QTRY_VERIFY(m_fixture.window->snippetLibrary().isVisible());
}

void TestSnippets::saveAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("damaged");
    // The answer is what the fake message box returns: -1 for the cancel rows and 0 for the
    // replace rows.
    QTest::newRow("cancel") << -1 << false;
    QTest::newRow("replace") << 0 << false;
    QTest::newRow("damaged, cancel") << -1 << true;
    QTest::newRow("damaged, replace") << 0 << true;
}

void TestSnippets::saveAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(bool, damaged);
    QVERIFY(m_fixture.open());
    m_fixture.messageBoxes.asked.clear();
    SnippetLibrary library;
    // Reloads the default library so the folder exists before 框.html is planted by hand.
    QVERIFY(library.reload());
    const QString file = QDir(libraryFolder()).filePath(QStringLiteral("框.html"));
    // In the damaged rows, the existing file holds bytes that make it unusable, and the question
    // must then say so.
    const QByteArray before = damaged ? QByteArray("\xC0\xC1 old") : QByteArray("old");
    QVERIFY(writeBytes(file, before));

    editortest::reset(m_fixture.editor(), "<div>new</div>"); // no selection: the whole text
    m_fixture.messageBoxes.answers = {answer};
    const ModalRun run = runWhileModal<SnippetNameDialog>(
        [&] { m_fixture.window->snippetLibrary().saveFromEditor(); },
        [&](SnippetNameDialog &d) {
            QLineEdit &box = child<QLineEdit>(d, "片段名称1");
            typeText(&box, QStringLiteral("框"));
            QTest::keyClick(&box, Qt::Key_Return);
        });
    QVERIFY(run.opened);
    // One question is asked whether the existing snippet is readable or not.
    QCOMPARE(m_fixture.messageBoxes.asked.size(), 1);
    QVERIFY(m_fixture.messageBoxes.asked.first().text.contains(QStringLiteral("框")));
    QCOMPARE(m_fixture.messageBoxes.asked.first().text.contains(QStringLiteral("无法使用")),
             damaged);
    // The file holds the new text only when the answer was 0; otherwise its old bytes are
    // untouched.
    QCOMPARE(readBytes(file), answer == 0 ? QByteArray("<div>new</div>") : before);
}

void TestSnippets::filterAndEnterInsertAsOneUndoStep()
{
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    QVERIFY(library.save(QStringLiteral("春天"), QStringLiteral("<p>春眠不觉晓</p>"), false));
    QVERIFY(library.save(QStringLiteral("秋天"), QStringLiteral("<p>停车坐爱枫林晚</p>"), false));

    auto &editor = m_fixture.editor();
    editortest::reset(editor, "");
    // Typed through key events, so "abc" is already undo history before the snippet goes in.
    QTest::keyClicks(&editor, "abc");
    SnippetLibraryWindow &w = openLibraryWindow();
    ShownList list = shownList(w);
    QLineEdit &filter = child<QLineEdit>(w, "片段筛选1");

    // By content, in Chinese: only 秋天 is left, and shown below the list.
    typeText(&filter, QStringLiteral("枫林"));
    // The filter also searches content: "枫林" appears only in 秋天's text.
    QCOMPARE(list.texts(), QStringList{"秋天"});
    QCOMPARE(child<QPlainTextEdit>(w, "片段代码1").toPlainText(),
             QStringLiteral("<p>停车坐爱枫林晚</p>"));
    QVERIFY(child<QPlainTextEdit>(w, "片段代码1").isReadOnly());

    QTest::keyClick(&filter, Qt::Key_Return);
    // Enter in the filter box inserts the current row at the caret, leaves the caret after it, and
    // returns activation to the main window.
    QCOMPARE(editor.text(), gbk(QStringLiteral("abc<p>停车坐爱枫林晚</p>")));
    QCOMPARE(editor.caretPosition(), editor.length());
    QTRY_VERIFY(m_fixture.window->isActiveWindow());
    // One undo takes back the snippet and nothing of the typing before it.
    Undo(editor);
    QCOMPARE(editor.text(), QByteArray("abc"));

    // By name, and the list's Enter and double-click insert too.
    filter.clear();
    typeText(&filter, QStringLiteral("春"));
    // Filtering makes the first matching row current, so Enter on the list inserts 春天.
    QCOMPARE(list.currentText(), QStringLiteral("春天"));
    QTest::keyClick(&list.view, Qt::Key_Return);
    QCOMPARE(editor.text(), gbk(QStringLiteral("abc<p>春眠不觉晓</p>")));
    const QRect r = list.currentRect();
    // As a user's double-click comes: a click, then the second press.
    QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list.view.viewport(), Qt::LeftButton, {}, r.center());
    // The second copy goes in at the caret, which is after the first insert.
    QCOMPARE(editor.text(), gbk(QStringLiteral("abc<p>春眠不觉晓</p><p>春眠不觉晓</p>")));
    // No match: Enter inserts nothing.
    filter.clear();
    typeText(&filter, QStringLiteral("没有这个"));
    // No row is current when nothing matches, so Enter in the filter does nothing.
    QCOMPARE(list.currentRow(), -1);
    QTest::keyClick(&filter, Qt::Key_Return);
    QCOMPARE(editor.text(), gbk(QStringLiteral("abc<p>春眠不觉晓</p><p>春眠不觉晓</p>")));
}

void TestSnippets::insertKeepsTheFixedSnippetRules()
{
    // A selection: the snippet goes where a fixed snippet button puts its text.
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    // Saves the bold button's own text as a snippet; if the eight-bit text fails to convert, an
    // empty snippet is saved.
    QVERIFY(library.save(QStringLiteral("粗"),
                         platform::fromEightBit(FixedSnippets::Bold).value_or(QString()), false));
    auto &editor = m_fixture.editor();

    editortest::reset(editor, "hello world");
    // Bytes 6 to 11 select "world" in "hello world".
    editor.setSelection(6, 11);
    QTest::mouseClick(m_fixture.control("粗体按钮1"), Qt::LeftButton);
    const QByteArray byButton = editor.text();
    const long caretByButton = editor.caretPosition();
    const long anchorByButton = editor.anchorPosition();

    editortest::reset(editor, "hello world");
    editor.setSelection(6, 11);
    SnippetLibraryWindow &w = openLibraryWindow();
    // Inserting by index must give the same text, caret and anchor as the button did on the same
    // selection.
    QVERIFY(w.insert(w.library().indexOf(QStringLiteral("粗"))));
    QCOMPARE(editor.text(), byButton);
    QCOMPARE(editor.caretPosition(), caretByButton);
    QCOMPARE(editor.anchorPosition(), anchorByButton);
}

void TestSnippets::fieldsDialogDefaultsTabAndEsc()
{
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    // One field without a default, one with default 500, a "$5" that is no field, and an escaped
    // "$${x}".
    QVERIFY(library.save(QStringLiteral("图"),
                         QStringLiteral("<img src=\"${地址}\" width=\"${宽:500}\"> $5 $${x}"),
                         false));
    auto &editor = m_fixture.editor();
    editortest::reset(editor, "");
    SnippetLibraryWindow &w = openLibraryWindow();
    const int index = w.library().indexOf(QStringLiteral("图"));

    // Esc inserts nothing.
    ModalRun run = runWhileModal<SnippetFieldsDialog>(
        [&] { QVERIFY(!w.insert(index)); },
        [&](SnippetFieldsDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QVERIFY(run.opened);
    QCOMPARE(editor.text(), QByteArray());
    // 我的片段, which asked, is the active window again: a second Esc puts it away.
    QTRY_COMPARE(QApplication::activeWindow(), &w);

    QString firstDefault, secondDefault;
    QWidget *afterTab = nullptr;
    QLineEdit *second = nullptr;
    run = runWhileModal<SnippetFieldsDialog>([&] { QVERIFY(w.insert(index)); },
                                             [&](SnippetFieldsDialog &d) {
                                                 QLineEdit &first = child<QLineEdit>(d, "字段1");
                                                 second = &child<QLineEdit>(d, "字段2");
                                                 firstDefault = first.text();
                                                 secondDefault = second->text();
                                                 // The first box has the focus when the dialog opens
                                                 // and shows its default, which here is empty.
                                                 QCOMPARE(QApplication::focusWidget(), &first);
                                                 QTest::keyClicks(&first, "a.jpg");
                                                 // Tab moves to the second box, and Return there
                                                 // accepts while "500" is kept.
                                                 QTest::keyClick(&first, Qt::Key_Tab);
                                                 afterTab = QApplication::focusWidget();
                                                 QTest::keyClick(afterTab, Qt::Key_Return);
                                             });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(firstDefault, QString());
    QCOMPARE(secondDefault, QStringLiteral("500"));
    QCOMPARE(afterTab, second);
    // The escape comes out as the literal "${x}", and "$5" stays as it was.
    QCOMPARE(editor.text(), QByteArray("<img src=\"a.jpg\" width=\"500\"> $5 ${x}"));
}

void TestSnippets::deleteUndoWhileOpenReorderRename()
{
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    // The starting templates come first, so the two saved snippets sit at rows shipped and shipped
    // + 1.
    const int shipped = library.entries().size();
    QVERIFY(library.save(QStringLiteral("一"), QStringLiteral("1"), false));
    QVERIFY(library.save(QStringLiteral("二"), QStringLiteral("2"), false));

    SnippetLibraryWindow &w = openLibraryWindow();
    ShownList list = shownList(w);
    auto click = [&](const char *name) {
        QTest::mouseClick(&child<QAbstractButton>(w, name), Qt::LeftButton);
    };
    list.setCurrentRow(shipped + 1); // 二
    // Moving 二 up puts it at row shipped, and the selection follows it.
    click("上移按钮1");
    QCOMPARE(list.currentText(), QStringLiteral("二"));
    QCOMPARE(list.currentRow(), shipped);
    // Undo delete stays disabled until something has been deleted.
    QVERIFY(!child<QAbstractButton>(w, "撤销删除按钮1").isEnabled());

    click("删除按钮1");
    QVERIFY(!QFile::exists(QDir(libraryFolder()).filePath(QStringLiteral("二.html"))));
    QVERIFY(!list.texts().contains(QStringLiteral("二")));
    QVERIFY(child<QAbstractButton>(w, "撤销删除按钮1").isEnabled());
    click("撤销删除按钮1");
    // Undoing the delete puts 二 back at its row and writes its bytes "2" again.
    QCOMPARE(list.text(shipped), QStringLiteral("二"));
    QCOMPARE(readBytes(QDir(libraryFolder()).filePath(QStringLiteral("二.html"))), QByteArray("2"));

    // Rename through its dialog.
    list.setCurrentRow(shipped);
    const ModalRun renamed =
        runWhileModal<SnippetNameDialog>([&] { click("重命名按钮1"); },
                                         [&](SnippetNameDialog &d) {
                                             QLineEdit &box = child<QLineEdit>(d, "片段名称1");
                                             // The rename box starts with the current name.
                                             QCOMPARE(box.text(), QStringLiteral("二"));
                                             box.clear();
                                             // A name holding "/" is accepted, since the file name
                                             // is encoded from it.
                                             typeText(&box, QStringLiteral("贰/二"));
                                             QTest::keyClick(&box, Qt::Key_Return);
                                         });
    QVERIFY(renamed.opened);
    QCOMPARE(list.text(shipped), QStringLiteral("贰/二"));

    // Deleted, then the window closes: no 撤销 any more, and nothing kept aside.
    list.setCurrentRow(shipped + 1); // 一
    // The Delete key removes the selected row, the same as the delete button.
    QTest::keyClick(&list.view, Qt::Key_Delete);
    w.close();
    // Closing the window discards the pending removal, so nothing stays in ".deleted" and undo is
    // off when the window opens again.
    QVERIFY(QDir(libraryFolder() + QStringLiteral("/.deleted")).isEmpty());
    SnippetLibrary after;
    QVERIFY(after.reload());
    QCOMPARE(names(after).mid(shipped), QStringList{"贰/二"});
    openLibraryWindow();
    QVERIFY(!child<QAbstractButton>(w, "撤销删除按钮1").isEnabled());
}

void TestSnippets::damagedSnippetInTheWindow()
{
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    // Written after this library's reading but before the window opens, so the window's own
    // listing finds it.
    QVERIFY(writeBytes(QDir(libraryFolder()).filePath(QStringLiteral("坏.html")), "\xFF\xFF"));
    auto &editor = m_fixture.editor();
    editortest::reset(editor, "x");
    SnippetLibraryWindow &w = openLibraryWindow();
    ShownList list = shownList(w);
    // No filter is set, so the row number equals the library index.
    const int found = w.library().indexOf(QStringLiteral("坏")); // unfiltered: row is index
    QVERIFY(found >= 0);
    QCOMPARE(list.text(found), QStringLiteral("坏"));
    // Known unusable once read, as it is shown.
    list.setCurrentRow(found);
    // Selecting the row reads it, and the row text then gains the unusable mark.
    QVERIFY(list.text(found).contains(QStringLiteral("无法使用")));
    QVERIFY(child<QLabel>(w, "片段说明1").text().contains(QStringLiteral("UTF-8")));
    QVERIFY(!child<QAbstractButton>(w, "插入按钮1").isEnabled());
    // Enter on an unusable snippet shows one error and leaves the editor untouched.
    QTest::keyClick(&list.view, Qt::Key_Return);
    QCOMPARE(m_fixture.messageBoxes.errors().size(), 1);
    QCOMPARE(editor.text(), QByteArray("x"));
}

void TestSnippets::filesChangedByHandWhileOpen()
{
    QVERIFY(m_fixture.open());
    SnippetLibraryWindow &w = openLibraryWindow();
    ShownList list = shownList(w);
    const int shipped = list.count();
    // At least two templates are needed so that the last two entries can be removed.
    QVERIFY(shipped > 1);
    list.setCurrentRow(shipped - 1);

    // The selected one and another go, one comes; opening again shows the folder as it is.
    const QDir folder(libraryFolder());
    // Deletes the files of the last two entries, including the selected one. With three templates,
    // for example, rows 1 and 2 go, one file comes, and two rows remain.
    for (const SnippetEntry &e : w.library().entries().mid(shipped - 2))
        QVERIFY(QFile::remove(folder.filePath(e.fileName)));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("朋友的.html")), "<p>朋友</p>"));
    // Opening again re-reads the folder, so the hand-made changes show without any restart.
    w.open();
    QCOMPARE(list.count(), shipped - 1);
    QCOMPARE(list.text(list.count() - 1), QStringLiteral("朋友的"));
    list.setCurrentRow(list.count() - 1);
    QCOMPARE(child<QPlainTextEdit>(w, "片段代码1").toPlainText(), QStringLiteral("<p>朋友</p>"));
}

void TestSnippets::nulSnippetNeverReachesThePost()
{
    QVERIFY(m_fixture.open());
    SnippetLibrary library;
    QVERIFY(library.reload());
    QVERIFY(writeBytes(QDir(libraryFolder()).filePath(QStringLiteral("空字节.html")),
                       QByteArray("<p>a\0b</p>", 10)));
    auto &editor = m_fixture.editor();
    editortest::reset(editor, "x");
    SnippetLibraryWindow &w = openLibraryWindow();
    const int index = w.library().indexOf(QStringLiteral("空字节"));
    QVERIFY(index >= 0);
    // The snippet with a NUL is refused at insert, and the editor still holds "x".
    QVERIFY(!w.insert(index));
    QCOMPARE(editor.text(), QByteArray("x"));
    QCOMPARE(m_fixture.messageBoxes.errors().size(), 1);
    QVERIFY(m_fixture.messageBoxes.errors().first().contains(QStringLiteral("空字节")));
    QVERIFY(shownList(w).text(index).contains(QStringLiteral("无法使用")));
}

void TestSnippets::fieldBombs_data()
{
    // Fields past the most one dialog asks for: the text goes in as it stands, and the window
    // says so. Up to it, one dialog that scrolls rather than outgrowing the screen.
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("asked");
    QTest::newRow("one") << 1 << true;
    // MaxAskedFields is the most fields one dialog asks for; one more inserts the text as it
    // stands.
    QTest::newRow("the most asked") << int(MaxAskedFields) << true;
    QTest::newRow("one more") << int(MaxAskedFields) + 1 << false;
    // With these names the text is 930,668 bytes: 36 one-letter, 1,260 two-letter, 45,360
    // three-letter and 93,152 four-letter fields.
    QTest::newRow("a megabyte of fields") << 139808 << false;
}

void TestSnippets::fieldBombs()
{
    QFETCH(int, fields);
    QFETCH(bool, asked);
    QVERIFY(m_fixture.open());
    QString text;
    for (int i = 0; i < fields; ++i)
        text += QStringLiteral("${%1}").arg(i, 0, 36);
    // Reloading the default library makes the folder, so the file can be written into it.
    QVERIFY(SnippetLibrary().reload()); // makes the folder
    QVERIFY(writeBytes(QDir(libraryFolder()).filePath(QStringLiteral("炸.html")), text.toUtf8()));
    auto &editor = m_fixture.editor();
    editortest::reset(editor, "");
    SnippetLibraryWindow &w = openLibraryWindow();
    const int index = w.library().indexOf(QStringLiteral("炸"));
    QVERIFY(index >= 0);

    int boxes = 0;
    int height = 0;
    const ModalRun run = runWhileModal<SnippetFieldsDialog>(
        [&] { QCOMPARE(w.insert(index), true); },
        [&](SnippetFieldsDialog &d) {
            boxes = int(d.findChildren<QLineEdit *>().size());
            height = d.height();
            for (QLineEdit *box : d.findChildren<QLineEdit *>())
                box->setText(QStringLiteral("v"));
            // Every box is set to "v" and Return in the first accepts, so the editor then holds
            // one "v" per field.
            QTest::keyClick(&child<QLineEdit>(d, "字段1"), Qt::Key_Return);
        });
    QCOMPARE(run.opened, asked);
    if (asked) {
        QCOMPARE(boxes, fields);
        QVERIFY2(height <= 600, qPrintable(QString::number(height)));
        QCOMPARE(editor.text(), QByteArray(fields, 'v'));
    } else {
        // Past the limit, the text goes in byte for byte, fields included, and the explanation
        // label says it was inserted as it stands.
        QCOMPARE(editor.text(), text.toUtf8());
        QVERIFY(child<QLabel>(w, "片段说明1").text().contains(QStringLiteral("按原样插入")));
    }
}

void TestSnippets::windowPositionRemembered()
{
    QVERIFY(m_fixture.open());
    SnippetLibraryWindow &w = openLibraryWindow();
    // Within the screen: a place partly off it is not taken again.
    w.move(w.pos() - QPoint(37, 23));
    const QPoint moved = w.pos();
    w.close();
    // Closing stores the window's place under "snippets"; cleanup clears it afterwards.
    const std::optional<QRect> kept =
        platform::settings::toolWindowPlace(QStringLiteral("snippets")).stored();
    QVERIFY(kept);
    QCOMPARE(kept->topLeft(), moved);

    // A second window built from the fixture's parts shows that the place comes from settings, not
    // from the first window.
    SnippetLibraryWindow again(m_fixture.editor(), m_fixture.messageBoxes, m_fixture.folderDialog,
                               m_fixture.window.get());
    again.open();
    QCOMPARE(again.pos(), moved);
}

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
