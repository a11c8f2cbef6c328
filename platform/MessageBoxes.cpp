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

bool SystemMessageBoxes::askToOpen(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    QPushButton *open = box.addButton(QStringLiteral("打开"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == open;
}

} // namespace platform
