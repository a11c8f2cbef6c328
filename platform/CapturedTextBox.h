#pragma once

#include <QByteArray>
#include <QWidget>

namespace platform {

// The hidden edit box 编辑框1 that keeps the last captured editor text as 8-bit text. It
// gives back exactly the bytes it was given, of any length, which a line edit (with its
// 32767-character limit and its re-encoding) would not.
class CapturedTextBox : public QWidget
{
    Q_OBJECT

public:
    explicit CapturedTextBox(QWidget *parent = nullptr) : QWidget(parent) {}

    void setText(const QByteArray &text) { m_text = text; }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

} // namespace platform
