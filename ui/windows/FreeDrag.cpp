/*
 * Filters its own window's mouse events: a left press on bare background asks the platform for a
 * system move, and only where that is refused does it store the press's offset from the frame's
 * top-left, move the window on each left-button move, and stop on the left release.
 */
#include "FreeDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FreeDrag::FreeDrag(QWidget *window) : QObject(window), m_window(window)
{
    // The filter is the window's child, so it goes when the window goes.
    window->installEventFilter(this);
}

bool FreeDrag::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_window)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        // Presses a control ignored travel up to the window too; only bare background counts.
        if (me->button() != Qt::LeftButton || m_window->childAt(me->position().toPoint()))
            return false;
        QWindow *handle = m_window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        // A press at global (500,300) with the frame at (400,250) gives offset (100,50); a move to
        // (520,310) then puts the frame at (420,260).
        m_offset = me->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (!m_dragging || !(me->buttons() & Qt::LeftButton))
            return false;
        m_window->move(me->globalPosition().toPoint() - m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}
