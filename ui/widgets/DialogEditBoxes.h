#pragma once

#include <QPlainTextEdit>
#include <QRadioButton>

// The multi-line edit box: Enter starts a new line, long lines wrap, Tab moves on.
class MultiLineEditBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MultiLineEditBox(QWidget *parent = nullptr);

    // The text with "\r\n" line ends, as a Windows edit box holds it.
    QString text() const;
};

// A radio button of the dialogs' one group. A click anywhere on it selects it; every arrow
// key moves to the next button of the group (the other one, with two) and selects it; each
// button of the group stays a Tab stop of its own.
class DialogRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    QList<DialogRadioButton *> group() const;
};

// The text of a dialog's edit box as the handlers read it; empty for other widgets.
QString editBoxText(const QWidget *editBox);

class QLineEdit;

// While `box` holds only its prefilled address start (the "http://" the dialogs show), a whole
// address pasted or dropped into it, one starting with a scheme ("https://…", "mms://…"),
// replaces that start instead of landing beside it ("http://http://…"). Typing is unchanged.
void replacePrefillWithPastedAddress(QLineEdit *box);

// Whether `text` is a whole address: a scheme, a colon and no spaces ("https://a.cn/b").
bool isWholeAddress(const QString &text);
