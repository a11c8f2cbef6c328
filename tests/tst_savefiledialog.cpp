/*
 * Checks the platform save dialog against a real QFileDialog. It covers how the
 * "description|pattern" list becomes Qt name filters, how configure() sets up the dialog from
 * SaveDialogSettings, and what open() writes back into the settings when the user saves, cancels,
 * confirms a replace or names a missing folder. The interactive tests call open() while
 * runWhileModal drives the modal dialog through its child widgets, which are found by object name.
 * When a QMessageBox is expected from inside the file dialog, a second runWhileModal is nested in
 * the first. The settings object is passed in and read back afterwards, so its fileName shows what
 * open() stored.
 */
#include "ModalRun.h"
#include "TemporaryHome.h"
#include "platform/SaveFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Description and pattern alternate, separated by '|', and several patterns of one type are joined
// by ';'. The nameFilters rows show the Qt form each pair turns into.
const QString FileTypes = QStringLiteral("文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*");

// Types into the name field as a user would, finding it by object name; the current test fails if
// the dialog has no such child.
void typeName(QFileDialog &dialog, const QString &name)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

// The Save button: the dialog's accepting button.
void pressSave(QFileDialog &dialog)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    // The button is picked by role rather than by label. The isEnabled check fails the test when
    // the typed name left Save disabled, instead of allowing a click that does nothing.
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QVERIFY(button->isEnabled());
            button->click();
            return;
        }
    }
    QFAIL("no Save button");
}

// The settings the tests share: the three types, ".txt" as the default extension and the given
// folder as the start. fileName stays empty, so the dialog opens in that folder.
platform::SaveDialogSettings settingsIn(const QString &folder)
{
    platform::SaveDialogSettings s;
    s.filter = FileTypes;
    s.defaultExtension = QStringLiteral(".txt");
    s.initialDirectory = folder;
    return s;
}

} // namespace

class TestSaveFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
    void configuresTheDialog();
    void chosenTypeDecidesTheExtension_data();
    void chosenTypeDecidesTheExtension();
    void cancelKeepsTheFileName();
    void replacingNeedsConfirmation();
    void folderMustExist();

private:
    // Qt's file dialog keeps its last folder and view in the user's settings.
    TemporaryHome m_home;
};

void TestSaveFileDialog::nameFilters_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("filters");
    // "*.*" turns into "*" and the two page patterns are joined by a space.
    QTest::newRow("the three types")
        << FileTypes << QStringList{"文本文件 (*.txt)", "网页文件 (*.html *.htm)", "所有文件 (*)"};
    QTest::newRow("empty") << QString() << QStringList();
    // A trailing description with no pattern after it is dropped rather than becoming an empty
    // filter.
    QTest::newRow("a description without pattern is dropped")
        << QStringLiteral("网页|*.htm|孤单") << QStringList{"网页 (*.htm)"};
}

void TestSaveFileDialog::nameFilters()
{
    QFETCH(QString, list);
    QFETCH(QStringList, filters);
    QCOMPARE(platform::nameFiltersFromList(list), filters);
}

void TestSaveFileDialog::configuresTheDialog()
{
    // Two folders, so the second half can tell the folder of fileName apart from initialDirectory.
    QTemporaryDir start, last;
    platform::SaveDialogSettings s = settingsIn(start.path());
    QFileDialog dialog;
    platform::SystemSaveFileDialog::configure(dialog, s);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.nameFilters(), platform::nameFiltersFromList(FileTypes));
    // settingsIn sets no filterIndex, and the first type ends up selected.
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("文本文件 (*.txt)"));
    // The leading dot is stripped: ".txt" becomes "txt".
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.directory().path(), start.path());

    // The last confirmed path wins over the initial folder.
    s.fileName = last.filePath(QStringLiteral("first.html"));
    // A fresh dialog, so nothing left in the first one can explain the result.
    QFileDialog again;
    platform::SystemSaveFileDialog::configure(again, s);
    QCOMPARE(again.directory().path(), last.path());
    // Only the base name goes into the name field; the folder part of fileName sets the directory.
    QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
             QStringLiteral("first.html"));
}

void TestSaveFileDialog::chosenTypeDecidesTheExtension_data()
{
    QTest::addColumn<int>("type"); // 0 文本文件, 1 网页文件, 2 所有文件
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("exists"); // then replacing it needs the confirmation
    // Without a typed extension, the name takes the first pattern of the chosen type: 网页文件 gives
    // ".html", not ".htm". 所有文件 falls back to the default ".txt". A name that already carries an
    // extension keeps it, even one belonging to another type.
    QTest::newRow("文本文件") << 0 << "音画"
                              << "音画.txt" << false;
    QTest::newRow("网页文件, Chinese name") << 1 << "第二帖"
                                            << "第二帖.html" << false;
    QTest::newRow("网页文件") << 1 << "third"
                              << "third.html" << false;
    QTest::newRow("所有文件: the default") << 2 << "x"
                                           << "x.txt" << false;
    QTest::newRow("a typed extension is kept") << 1 << "page.htm"
                                               << "page.htm" << false;
    QTest::newRow("another typed extension is kept") << 0 << "a.html"
                                                     << "a.html" << false;
    QTest::newRow("an existing page") << 1 << "third"
                                      << "third.html" << true;
}

void TestSaveFileDialog::chosenTypeDecidesTheExtension()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, exists);
    QTemporaryDir folder;
    // The file only has to exist; the QFile closes it when the block ends.
    if (exists) {
        QFile file(folder.filePath(saved));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    platform::SaveDialogSettings s = settingsIn(folder.path());
    bool confirmed = false;
    // Declared outside the lambdas so the nested run can be checked after the outer one returns.
    // When no question comes up, its default state must read as not opened.
    ModalRun question;
    const ModalRun run = runWhileModal<QFileDialog>(
        [&] { confirmed = platform::SystemSaveFileDialog().open(s, nullptr); },
        [&](QFileDialog &d) {
            // Chosen as a user does, in the type list.
            auto *types = d.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // Each Down press moves one entry from the first type, so index 2 takes two presses;
            // the QCOMPARE confirms the keys landed.
            for (int i = 0; i < type; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentIndex(), type);
            typeName(d, typed);
            if (!exists) {
                pressSave(d);
                return;
            }
            // Saving over an existing file raises the replace question while the dialog is still
            // open. The click therefore runs under a second runWhileModal, which answers Yes.
            question = runWhileModal<QMessageBox>(
                [&] { pressSave(d); },
                [](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); });
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QCOMPARE(question.opened, exists);
    QVERIFY(!question.leftOpen);
    QVERIFY(confirmed);
    // The stored name is the full path in the chosen folder, with the extension added.
    QCOMPARE(s.fileName, folder.filePath(saved));
}

void TestSaveFileDialog::cancelKeepsTheFileName()
{
    QTemporaryDir folder;
    platform::SaveDialogSettings s = settingsIn(folder.path());
    // A name from an earlier save; typing "other" and then rejecting must not replace it.
    s.fileName = folder.filePath(QStringLiteral("earlier.htm"));
    // Starts true, so the check below proves that open() returned false.
    bool confirmed = true;
    const ModalRun run = runWhileModal<QFileDialog>(
        [&] { confirmed = platform::SystemSaveFileDialog().open(s, nullptr); },
        [](QFileDialog &d) {
            typeName(d, QStringLiteral("other"));
            d.reject();
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QVERIFY(!confirmed);
    QCOMPARE(s.fileName, folder.filePath(QStringLiteral("earlier.htm")));
}

void TestSaveFileDialog::replacingNeedsConfirmation()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("page.html"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The empty file now exists; its contents do not matter.
    file.close();
    platform::SaveDialogSettings s = settingsIn(folder.path());
    bool confirmed = false;
    ModalRun question;
    const ModalRun run = runWhileModal<QFileDialog>(
        [&] { confirmed = platform::SystemSaveFileDialog().open(s, nullptr); },
        [&](QFileDialog &d) {
            // Typed with its extension, so it names exactly the existing file.
            typeName(d, QStringLiteral("page.html"));
            question = runWhileModal<QMessageBox>(
                [&] { pressSave(d); },
                [](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); });
        });
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    QVERIFY(question.opened);
    QVERIFY(!question.leftOpen);
    QVERIFY(confirmed);
    QCOMPARE(s.fileName, existing);
}

void TestSaveFileDialog::folderMustExist()
{
    QTemporaryDir folder;
    platform::SaveDialogSettings s = settingsIn(folder.path());
    QString warning;
    bool confirmed = true;
    // Counts openings of the file dialog; the second callback runs once per opening.
    int openings = 0;
    ModalRun run;
    // The warning comes up between two openings of the file dialog.
    const ModalRun told = runWhileModal<QMessageBox>(
        [&] {
            run = runWhileModal<QFileDialog>(
                [&] { confirmed = platform::SystemSaveFileDialog().open(s, nullptr); },
                [&](QFileDialog &d) {
                    if (++openings == 1) {
                        // A subfolder that does not exist in folder, so Save is refused.
                        typeName(d, QStringLiteral("missing/page"));
                        pressSave(d);
                    } else {
                        d.reject(); // back for another try; the user gives up
                    }
                },
                300, 5000, 2);
        },
        [&](QMessageBox &box) {
            warning = box.text();
            box.accept();
        });
    QVERIFY(told.opened);
    QVERIFY(!told.leftOpen);
    QVERIFY(run.opened);
    QVERIFY(!run.leftOpen);
    // Two openings: the one where the bad name was typed, and the reopening after the warning was
    // accepted.
    QCOMPARE(openings, 2);
    QVERIFY(!confirmed);
    QVERIFY2(warning.contains(folder.filePath(QStringLiteral("missing"))), qPrintable(warning));
    // Neither the refused attempt nor the final reject puts anything into fileName.
    QCOMPARE(s.fileName, QString());
}

QTEST_MAIN(TestSaveFileDialog)
#include "tst_savefiledialog.moc"
