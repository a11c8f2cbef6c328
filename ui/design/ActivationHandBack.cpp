/*
 * Remembers the window that was active before this one showed. For the next second it queues
 * activation back to that window, unless the pointer is inside this window.
 */
#include "ActivationHandBack.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

namespace {

constexpr int HandBackMs = 1000;

} // namespace

void ActivationHandBack::arm()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || active == &m_window)
        return;
    m_to = active;
    m_until.setRemainingTime(HandBackMs);
}

void ActivationHandBack::changed(const QEvent &e)
{
    if (e.type() == QEvent::ActivationChange && m_window.isActiveWindow() && m_to &&
        !m_until.hasExpired() && !m_window.frameGeometry().contains(QCursor::pos())) {
        // Queued, so the hand-back runs after this activation change has been handled.
        QMetaObject::invokeMethod(m_to, &QWidget::activateWindow, Qt::QueuedConnection);
        m_to = nullptr;
    }
}
