/*
 * Shows a short tooltip-style label, one per top-level window. show() looks for the window's note
 * by object name among the window's direct children, creates it there on first use, then sets its
 * text, sizes it, places it near the control and restarts a single-shot timer whose timeout hides
 * it. Because the same note is reused, a new message replaces the one still showing and its time
 * starts again.
 */
#include "ActionNote.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>

namespace {

const char *const NoteName = "动作提示";

} // namespace

ActionNote::ActionNote(QWidget *window)
    : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QString::fromUtf8(NoteName));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; "
                                 "border: 1px solid #767676; padding: 3px 6px; }"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

ActionNote *ActionNote::of(const QWidget *near)
{
    const QWidget *window = near ? near->window() : nullptr;
    return window ? window->findChild<ActionNote *>(QString::fromUtf8(NoteName),
                                                    Qt::FindDirectChildrenOnly)
                  : nullptr;
}

ActionNote *ActionNote::show(QWidget *near, const QString &text, int milliseconds)
{
    ActionNote *note = of(near);
    // near must not be null here: of() gives null for a null near, and near->window() is then
    // called on it.
    if (!note)
        note = new ActionNote(near->window());
    note->setText(text);
    note->setAccessibleName(text);
    note->adjustSize();
    note->place(near);
    note->QLabel::show();
    note->raise();
    // Starting a running QTimer restarts it, so the note stays up for the full time after the
    // latest message.
    note->m_timer.start(milliseconds);
    // Screen readers hear the word without the focus moving to it.
    QAccessibleEvent announced(note, QAccessible::Alert);
    QAccessible::updateAccessibility(&announced);
    return note;
}

void ActionNote::place(const QWidget *near)
{
    const QPoint below = near->mapToGlobal(QPoint(0, near->height() + 2));
    // Centred under the control: a control 100 wide and a note 60 wide give an x offset of 20.
    QPoint at(below.x() + (near->width() - width()) / 2, below.y());
    const QScreen *screen = near->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // It would pass the screen's bottom, so it goes 2 pixels above the control instead.
        if (at.y() + height() > room.bottom())
            at.setY(near->mapToGlobal(QPoint(0, 0)).y() - height() - 2);
        // qMax keeps the upper bound at least room.left(), so a note wider than the screen still
        // gets a valid qBound range and sits at the left edge.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - height())));
    }
    move(at);
}
