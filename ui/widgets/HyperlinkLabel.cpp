/*
 * Paints the caption strip and opens its address on a left press. Entering and leaving set the
 * hover flag. That flag, or the visited flag, picks the caption colour.
 */
#include "HyperlinkLabel.h"

#include "FocusMark.h"

#include "platform/ShellOpener.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

HyperlinkLabel::HyperlinkLabel(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
    setCursor(Qt::PointingHandCursor);
}

void HyperlinkLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), stripColour());
    p.setFont(font());
    p.setPen(m_hovered || m_visited ? hotColour() : captionColour());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    // The inset is 1 rather than the default 3, so the mark sits close to the strip's edge.
    drawKeyboardFocusMark(p, this, rect(), captionColour(), 1);
}

void HyperlinkLabel::mousePressEvent(QMouseEvent *e)
{
    // A press with another button, or one before an opener and an address are set, goes to
    // QWidget's own handling.
    if (e->button() != Qt::LeftButton || !m_opener || m_address.isEmpty()) {
        QWidget::mousePressEvent(e);
        return;
    }
    // Only a successful open counts as a visit.
    if (m_opener->open(m_address) && !m_visited) {
        m_visited = true;
        update();
    }
}

void HyperlinkLabel::enterEvent(QEnterEvent *e)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(e);
}

void HyperlinkLabel::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(e);
}
