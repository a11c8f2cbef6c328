#include "platform/SaveFileDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString FileTypes = QStringLiteral("文本文件|*.txt|网页文件|*.html;*.htm|所有文件|*.*");

// Waits (without blocking the modal loop) for a modal widget of type T, then acts on it.
template <typename T> void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        T *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w && ++*tries < 250)
            return;
        timer->deleteLater();
        if (w)
            act(w);
        else if (QWidget *other = QApplication::activeModalWidget())
            other->close(); // not what was expected: get out of the loop, the test then fails
    });
    timer->start(20);
}

void typeName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

// The Save button: the dialog's accepting button.
void pressSave(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QVERIFY(button->isEnabled());
            button->click();
            return;
        }
    }
    QFAIL("no Save button");
}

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
    void completesANameWithoutExtension();
    void cancelKeepsTheFileName();
    void replacingNeedsConfirmation();
    void folderMustExist();
};

void TestSaveFileDialog::nameFilters_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("the three types")
        << FileTypes << QStringList{"文本文件 (*.txt)", "网页文件 (*.html *.htm)", "所有文件 (*)"};
    QTest::newRow("empty") << QString() << QStringList();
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
    QTemporaryDir start, last;
    platform::SaveDialogSettings s = settingsIn(start.path());
    QFileDialog dialog;
    platform::SystemSaveFileDialog::configure(dialog, s);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.nameFilters(), platform::nameFiltersFromList(FileTypes));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("文本文件 (*.txt)"));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.directory().path(), start.path());

    // The last confirmed path wins over the initial folder.
    s.fileName = last.filePath(QStringLiteral("first.html"));
    QFileDialog again;
    platform::SystemSaveFileDialog::configure(again, s);
    QCOMPARE(again.directory().path(), last.path());
    QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
             QStringLiteral("first.html"));
}

void TestSaveFileDialog::completesANameWithoutExtension()
{
    QTemporaryDir folder;
    platform::SaveDialogSettings s = settingsIn(folder.path());
    whenModal<QFileDialog>([](QFileDialog *d) {
        typeName(d, QStringLiteral("音画"));
        pressSave(d);
    });
    QVERIFY(platform::SystemSaveFileDialog().open(s, nullptr));
    QCOMPARE(s.fileName, folder.filePath(QStringLiteral("音画.txt")));
}

void TestSaveFileDialog::cancelKeepsTheFileName()
{
    QTemporaryDir folder;
    platform::SaveDialogSettings s = settingsIn(folder.path());
    s.fileName = folder.filePath(QStringLiteral("earlier.htm"));
    whenModal<QFileDialog>([](QFileDialog *d) {
        typeName(d, QStringLiteral("other"));
        d->reject();
    });
    QVERIFY(!platform::SystemSaveFileDialog().open(s, nullptr));
    QCOMPARE(s.fileName, folder.filePath(QStringLiteral("earlier.htm")));
}

void TestSaveFileDialog::replacingNeedsConfirmation()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("page.html"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    platform::SaveDialogSettings s = settingsIn(folder.path());
    bool asked = false;
    whenModal<QFileDialog>([&asked](QFileDialog *d) {
        typeName(d, QStringLiteral("page.html"));
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        });
        pressSave(d);
    });
    QVERIFY(platform::SystemSaveFileDialog().open(s, nullptr));
    QVERIFY(asked);
    QCOMPARE(s.fileName, existing);
}

void TestSaveFileDialog::folderMustExist()
{
    QTemporaryDir folder;
    platform::SaveDialogSettings s = settingsIn(folder.path());
    QString warning;
    whenModal<QFileDialog>([&warning](QFileDialog *d) {
        typeName(d, QStringLiteral("missing/page"));
        whenModal<QMessageBox>([&warning](QMessageBox *box) {
            warning = box->text();
            box->accept();
            // The dialog is still open for another try; the user gives up.
            whenModal<QFileDialog>([](QFileDialog *again) { again->reject(); });
        });
        pressSave(d);
    });
    QVERIFY(!platform::SystemSaveFileDialog().open(s, nullptr));
    QVERIFY2(warning.contains(folder.filePath(QStringLiteral("missing"))), qPrintable(warning));
    QCOMPARE(s.fileName, QString());
}

QTEST_MAIN(TestSaveFileDialog)
#include "tst_savefiledialog.moc"
