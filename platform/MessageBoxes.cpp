#include "MessageBoxes.h"

#include <QMessageBox>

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

} // namespace platform
