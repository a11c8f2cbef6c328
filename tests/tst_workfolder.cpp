#include "document/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
};

void TestWorkFolder::movesOnlyToAnExistingFolder_data()
{
    QTest::addColumn<QString>("target"); // relative to a temporary folder; "" for none
    QTest::addColumn<bool>("moves");
    QTest::newRow("a folder") << "sub" << true;
    QTest::newRow("a folder not there") << "missing" << false;
    QTest::newRow("a file") << "file.txt" << false;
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
    QCOMPARE(folder.path(), QDir::toNativeSeparators(root.path()));
    const QString path = target.isEmpty() ? QString() : root.filePath(target);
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
    QVERIFY(QDir(gone).removeRecursively());
    QCOMPARE(folder.path(), QString());
}

QTEST_APPLESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
