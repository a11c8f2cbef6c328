#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QWidget>

// The dotted focus mark of the custom-painted controls, drawn last, `inset` pixels inside
// `rect`. Only while the control has the focus and the focus last moved by the keyboard
// (Tab), as buttons mark it on the desktop: a click does not draw it, and a control without
// the focus looks exactly as it always did.
inline void drawKeyboardFocusMark(QPainter &p, const QWidget *w, const QRect &rect,
                                  const QColor &colour, int inset = 3)
{
    if (!w->hasFocus() || !w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    p.save();
    p.setPen(QPen(colour, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    p.restore();
}
