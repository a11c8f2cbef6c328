/*
 * Checks WorkFolder and platform::startFolder against real folders made inside temporary
 * directories. A WorkFolder is built on a folder, asked to move with moveTo and read back with
 * path(), which the tests compare in native separators. startFolder is given a program folder laid
 * out with symbolic links to the built program and browser module, under a TemporaryHome whose
 * user-dirs.dirs may name a documents folder. It must then pick the program folder, the documents
 * folder or the home folder.
 */
#include "TemporaryHome.h"
#include "document/WorkFolder.h"
#include "platform/BrowserModule.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Puts a link to a file of the build at `path`, making the folders on the way.
bool linkTo(const QString &target, const QString &path)
{
    // The && stops early, so no link is tried when the parent folders cannot be made; QFile::link
    // also returns false when a file already exists at path.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::link(target, path);
}

} // namespace

// The work folder moves only to a folder that is there, and gives no path once its folder is
// gone: saves to a folder that does not exist must not strand the preview, and a deleted
// folder must not become "/temp.htm".
class TestWorkFolder : public QObject
{
    Q_OBJECT

private slots:
    void movesOnlyToAnExistingFolder_data();
    void movesOnlyToAnExistingFolder();
    void folderThatIsGoneGivesNoPath();
    void startFolder_data();
    void startFolder();
};

void TestWorkFolder::movesOnlyToAnExistingFolder_data()
{
    QTest::addColumn<QString>("target"); // relative to a temporary folder; "" for none
    QTest::addColumn<bool>("moves");
    QTest::newRow("a folder") << "sub" << true;
    QTest::newRow("a folder not there") << "missing" << false;
    QTest::newRow("a file") << "file.txt" << false;
    // An empty target becomes a null QString below, so moveTo is handed no path at all.
    QTest::newRow("no name") << "" << false;
}

void TestWorkFolder::movesOnlyToAnExistingFolder()
{
    QFETCH(QString, target);
    QFETCH(bool, moves);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
    QFile file(root.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    WorkFolder folder(root.path());
    // path() hands the starting folder back with native separators, so even this first value is
    // compared in that form.
    QCOMPARE(folder.path(), QDir::toNativeSeparators(root.path()));
    const QString path = target.isEmpty() ? QString() : root.filePath(target);
    // A refused move must leave the old folder in place, which the next comparison checks: for the
    // missing folder, the file and the empty name the path stays root.path().
    QCOMPARE(folder.moveTo(path), moves);
    QCOMPARE(folder.path(), QDir::toNativeSeparators(moves ? path : root.path()));
}

void TestWorkFolder::folderThatIsGoneGivesNoPath()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString gone = root.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    WorkFolder folder(gone);
    // The folder is removed only after WorkFolder has taken it, so path() must notice the loss
    // when asked, not when built.
    QVERIFY(QDir(gone).removeRecursively());
    QCOMPARE(folder.path(), QString());
}

void TestWorkFolder::startFolder_data()
{
    // Where the program lies: "build" is the build folder itself; the others are laid out in
    // a temporary folder with links to the built program and browser module.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("documents"); // what xdg-user-dir DOCUMENTS names; "" for none
    QTest::addColumn<QString>("expected");  // "program", "documents" or "home"
    QTest::newRow("the build folder") << "build"
                                      << "文档"
                                      << "program";
    QTest::newRow("unpacked in a folder of its own") << "own"
                                                     << "文档"
                                                     << "program";
    QTest::newRow("an install prefix's bin") << "prefix"
                                             << "文档"
                                             << "documents";
    QTest::newRow("a per-user bin without the module beside") << "user bin"
                                                              << "文档"
                                                              << "documents";
    QTest::newRow("an install whose program folder is not called bin") << "prefix games"
                                                                       << "文档"
                                                                       << "documents";
    QTest::newRow("a folder without write rights") << "locked"
                                                   << "文档"
                                                   << "documents";
    // With no documents name no user-dirs.dirs is written, so an installed program has only the
    // home folder left.
    QTest::newRow("installed, no documents folder") << "prefix"
                                                    << ""
                                                    << "home";
}

void TestWorkFolder::startFolder()
{
    QFETCH(QString, place);
    QFETCH(QString, documents);
    QFETCH(QString, expected);
    const TemporaryHome home;
    if (!documents.isEmpty()) {
        // The comparisons below take the home folder to be home.path()/home, and user-dirs.dirs
        // names the documents folder relative to $HOME.
        const QString folder = QDir(home.path()).filePath(QStringLiteral("home/") + documents);
        QVERIFY(QDir().mkpath(folder));
        // dirs is closed by its destructor at the end of this block, so the line is on disk before
        // startFolder looks for it.
        QFile dirs(QDir(home.path()).filePath(QStringLiteral("xdg_config_home/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1\"\n").arg(documents).toUtf8());
    }
    const QString program = QStringLiteral(OHE_PROGRAM_FILE);
    const QString builtModule = QStringLiteral(OHE_BROWSER_MODULE_FILE);
    const QString moduleName = QFileInfo(builtModule).fileName();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir tree(root.path());
    // The module where an install puts it, seen from a program folder.
    const auto installModule = [&](const QString &folder) {
        // The install place is the folder of the last candidate browserModuleCandidates lists for
        // the program folder; the built module is linked there under its own file name.
        const QString place = QFileInfo(platform::browserModuleCandidates(folder).last()).path();
        return linkTo(builtModule, QDir(place).filePath(moduleName));
    };

    QString folder;
    if (place == QLatin1String("build")) {
        // The build case uses the real folder of the built program as it stands, so no links are
        // made for it.
        folder = QFileInfo(program).absolutePath();
    } else if (place == QLatin1String("own")) {
        folder = tree.filePath(QStringLiteral("OstrelHTML"));
        QVERIFY(linkTo(program, folder + QStringLiteral("/ostrelhtml")));
        // Here the module is linked beside the program, unlike the per-user bin case, which links
        // the program alone.
        QVERIFY(linkTo(builtModule, folder + QLatin1Char('/') + moduleName));
    } else if (place == QLatin1String("prefix") || place == QLatin1String("prefix games")) {
        folder = tree.filePath(place == QLatin1String("prefix") ? QStringLiteral("usr/bin")
                                                                : QStringLiteral("usr/games"));
        QVERIFY(linkTo(program, folder + QStringLiteral("/ostrelhtml")));
        QVERIFY(installModule(folder));
    } else if (place == QLatin1String("user bin")) {
        folder = tree.filePath(QStringLiteral(".local/bin"));
        QVERIFY(linkTo(program, folder + QStringLiteral("/ostrelhtml")));
    } else {
        // The superuser can write into a folder whatever its permission bits, so the locked case
        // cannot be set up and is skipped.
        if (::geteuid() == 0)
            QSKIP("root writes past permission bits");
        folder = tree.filePath(QStringLiteral("locked"));
        QVERIFY(linkTo(program, folder + QStringLiteral("/ostrelhtml")));
        // Read and search rights only: the program can be found, but nothing can be created in its
        // folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    const QString chosen = platform::startFolder(folder);
    // Write rights come back after startFolder has chosen, so QTemporaryDir can remove the link
    // inside the folder when it is destroyed.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString homeFolder = QDir(home.path()).filePath(QStringLiteral("home"));
    if (expected == QLatin1String("program"))
        QCOMPARE(chosen, folder);
    else if (expected == QLatin1String("documents"))
        QCOMPARE(chosen, QDir(homeFolder).filePath(documents));
    else
        QCOMPARE(chosen, homeFolder);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
