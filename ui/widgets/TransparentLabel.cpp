#include "TransparentLabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <vector>

TransparentLabel::TransparentLabel(const QString &text, bool engraved, QWidget *parent)
    : QLabel(text, parent), m_engraved(engraved)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TransparentLabel::paintEvent(QPaintEvent *)
{
    // The box is sized for a Song face whose line is as tall as its characters. Faces that
    // stand in for it (Noto Serif CJK) carry a much taller line box, which would push the
    // last credit line out of the box; so lines are set at the character height plus two
    // pixels, the baseline a character height below the line's top.
    const QFont f = font();
    const int pixelSize = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    const int lineHeight = pixelSize + 2;
    const qreal baseline = pixelSize;

    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    qreal y = 0;
    // Qt breaks lines at "\n" only; a "\r" would show as a glyph of its own.
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &paragraph : shown.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, f, this);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width() - 1);
            line.setPosition(QPointF(0, y + baseline - line.ascent()));
            y += lineHeight;
        }
        layout->endLayout();
        if (paragraph.isEmpty() && layout->lineCount() == 0)
            y += lineHeight;
        layouts.push_back(std::move(layout));
    }

    QPainter p(this);
    if (m_engraved) {
        p.setPen(Qt::white);
        for (const auto &layout : layouts)
            layout->draw(&p, QPointF(1, 1));
    }
    p.setPen(Qt::black);
    for (const auto &layout : layouts)
        layout->draw(&p, QPointF(0, 0));
}
