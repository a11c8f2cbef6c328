/*
 * Shows Qt message boxes that are modal to the whole program and show their text as plain text, so
 * markup in it is not interpreted. Plain and error notices share one helper and differ only in the
 * icon. The question box adds one accept button per answer, then the cancel button last.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {
void run(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void SystemMessageBoxes::showPlain(const QString &caption, const QString &text)
{
    run(QMessageBox::NoIcon, caption, text);
}

void SystemMessageBoxes::showError(const QString &caption, const QString &text)
{
    run(QMessageBox::Warning, caption, text);
}

int SystemMessageBoxes::ask(const QString &caption, const QString &text, const QStringList &answers)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (const QString &answer : answers)
        buttons << box.addButton(answer, QMessageBox::AcceptRole);
    QAbstractButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    // Enter does nothing the member did not choose: the safe answer has the focus.
    box.setDefaultButton(qobject_cast<QPushButton *>(cancel));
    box.exec();
    // Anything that is not in buttons gives -1, the cancel button included, and so does a box
    // closed with Esc, whose escape button is that cancel button.
    return int(buttons.indexOf(box.clickedButton()));
}

} // namespace platform
