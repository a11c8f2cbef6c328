// The preview file on disk, without a browser: which temp.htm a preview may replace and its
// close button may delete. A leftover counts as this user's preview only as the record of
// written previews in the state folder holds it, so a page that merely looks like one is safe.
// The earlier run is a real one: this program started again, writing a preview and exiting.
#include "TemporaryHome.h"
#include "document/Page.h"
#include "document/PreviewFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char WriteOption[] = "--write-preview-and-exit";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray page(const char *text)
{
    return BuildPage(text, PageVariant::Preview);
}

} // namespace

class TestPreviewFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftover_data();
    void leftover();
    void closeKeepsAPageEditedMeanwhile();
    void recordKeepsOnlyFilesStillThere();

private:
    QString inFolder(const QString &name) const
    {
        return QDir::toNativeSeparators(m_folder->filePath(name));
    }
    QString tempHtm() const { return inFolder(QStringLiteral("temp.htm")); }
    // Runs this program again as an earlier run that previews `text` and exits, leaving the
    // file as Esc and quitting would.
    bool previewInAnEarlierRun(const char *text) const;

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestPreviewFile::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestPreviewFile::cleanup()
{
    m_folder.reset();
    m_home.reset();
}

bool TestPreviewFile::previewInAnEarlierRun(const char *text) const
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(WriteOption), m_folder->path(), QString::fromLatin1(text)});
    return run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit &&
           run.exitCode() == 0 && fileBytes(tempHtm()) == page(text);
}

void TestPreviewFile::leftover_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("a preview page made by hand") << "lookalike" << false;
    QTest::newRow("left by a preview of this run") << "this run" << true;
    QTest::newRow("left by an earlier run") << "earlier run" << true;
    QTest::newRow("left by an earlier run, then edited in place") << "edited" << false;
    QTest::newRow("left by an earlier run, then saved over with the same bytes")
        << "saved over" << false;
    QTest::newRow("record of random bytes") << "record garbage" << false;
    QTest::newRow("record cut off in its line") << "record cut" << false;
    QTest::newRow("record is a link to a true copy") << "record link" << false;
}

void TestPreviewFile::leftover()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    const QString record = PreviewFile::recordPath();
    QTemporaryDir outside;
    const QString copy = outside.filePath(QStringLiteral("record copy"));

    if (kind == QLatin1String("lookalike")) {
        QVERIFY(writeFile(tempHtm(), page("old")));
    } else if (kind == QLatin1String("this run")) {
        QVERIFY(PreviewFile::write(m_folder->path(), page("old")));
    } else {
        QVERIFY(previewInAnEarlierRun("old"));
    }
    if (kind == QLatin1String("edited")) {
        // The same file, the same size, other bytes.
        QFile file(tempHtm());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() - 30));
        QCOMPARE(file.write("X"), 1);
    } else if (kind == QLatin1String("saved over")) {
        QVERIFY(QFile::remove(tempHtm()));
        QVERIFY(writeFile(tempHtm(), page("old")));
    } else if (kind == QLatin1String("record garbage")) {
        QVERIFY(QFile::remove(record));
        QVERIFY(writeFile(record, QByteArray("\x00\xFF\n\n zz \x7F", 9)));
    } else if (kind == QLatin1String("record cut")) {
        const QByteArray bytes = fileBytes(record);
        QVERIFY(QFile::remove(record));
        QVERIFY(writeFile(record, bytes.left(bytes.size() - 5)));
    } else if (kind == QLatin1String("record link")) {
        QVERIFY(QFile::rename(record, copy));
        QVERIFY(QFile::link(copy, record));
    }
    const QByteArray before = fileBytes(tempHtm());
    const QByteArray copyBefore = fileBytes(copy);

    platform::Result<PreviewFile> file = PreviewFile::write(m_folder->path(), page("new"));
    QVERIFY(file);
    QCOMPARE(file->path(), replaced ? tempHtm() : inFolder(QStringLiteral("temp-1.htm")));
    QCOMPARE(fileBytes(file->path()), page("new"));
    if (!replaced)
        QCOMPARE(fileBytes(tempHtm()), before);
    // A damaged record is replaced by a sound one, not written through its link.
    QVERIFY(!QFileInfo(record).isSymLink());
    QCOMPARE(fileBytes(copy), copyBefore);

    // The close button deletes the new page and nothing else.
    file->remove();
    QVERIFY(!QFileInfo::exists(file->path()));
    QCOMPARE(QFileInfo::exists(tempHtm()), !replaced);
    if (!replaced)
        QCOMPARE(fileBytes(tempHtm()), before);
}

void TestPreviewFile::closeKeepsAPageEditedMeanwhile()
{
    platform::Result<PreviewFile> file = PreviewFile::write(m_folder->path(), page("shown"));
    QVERIFY(file);
    QFile edit(file->path());
    QVERIFY(edit.open(QIODevice::Append));
    QVERIFY(edit.write("<!-- the user's note -->") > 0);
    edit.close();
    const QByteArray edited = fileBytes(file->path());

    file->remove();
    QCOMPARE(fileBytes(tempHtm()), edited);
    // Nor does the next preview take it.
    platform::Result<PreviewFile> next = PreviewFile::write(m_folder->path(), page("next"));
    QVERIFY(next);
    QCOMPARE(next->path(), inFolder(QStringLiteral("temp-1.htm")));
}

void TestPreviewFile::recordKeepsOnlyFilesStillThere()
{
    // Closed previews and files deleted by hand leave nothing in the record; the one left
    // with Esc stays.
    for (int i = 0; i < 3; ++i) {
        platform::Result<PreviewFile> closed = PreviewFile::write(m_folder->path(), page("a"));
        QVERIFY(closed);
        closed->remove();
    }
    QTemporaryDir other;
    QVERIFY(PreviewFile::write(other.path(), page("deleted by hand")));
    QVERIFY(QFile::remove(other.filePath(QStringLiteral("temp.htm"))));
    QVERIFY(PreviewFile::write(m_folder->path(), page("left with Esc")));

    const QList<QByteArray> lines = fileBytes(PreviewFile::recordPath()).trimmed().split('\n');
    QCOMPARE(lines.size(), 2); // a header and one file
    QVERIFY(lines.last().endsWith(QFile::encodeName(tempHtm()).toBase64()));
}

// Also the earlier run that previewInAnEarlierRun() starts.
int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], WriteOption) == 0) {
        QCoreApplication app(argc, argv);
        return PreviewFile::write(QString::fromLocal8Bit(argv[2]), page(argv[3])) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestPreviewFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewfile.moc"
