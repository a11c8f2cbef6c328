#pragma once

#include <QWidget>

// Text drawn straight onto the window's background; engraved, a white copy one pixel right
// and down goes first and the black text over it. Left-aligned from the top, wrapped at word
// breaks. It has no background of its own and takes no input.
class TransparentLabel : public QWidget
{
    Q_OBJECT

public:
    TransparentLabel(const QString &text, bool engraved, QWidget *parent = nullptr);

    // The text exactly as designed, line ends included.
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString m_text;
    bool m_engraved;
};
