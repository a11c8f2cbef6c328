#include "DialogControls.h"

#include "ColourPicker.h"
#include "Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

QWidget *createEditBox(const ControlDesign &c, QWidget *parent)
{
    if (c.flags & MultiLine) {
        auto *box = new MultiLineEditBox(parent);
        box->setPlainText(c.qText());
        if (c.flags & SongFont)
            box->setFont(songFont());
        return box;
    }
    auto *box = new QLineEdit(c.qText(), parent);
    box->setAlignment((c.flags & Centred) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (c.flags & SongFont)
        box->setFont(songFont());
    // The caret stands at the start of the text when the dialog opens.
    box->setCursorPosition(0);
    return box;
}

} // namespace

MultiLineEditBox::MultiLineEditBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString MultiLineEditBox::text() const
{
    // The document keeps one "\n" per line break, typed or pasted.
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

bool DialogRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

QList<DialogRadioButton *> DialogRadioButton::group() const
{
    return parentWidget()->findChildren<DialogRadioButton *>(Qt::FindDirectChildrenOnly);
}

void DialogRadioButton::keyPressEvent(QKeyEvent *e)
{
    int step = 0;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    default:
        QRadioButton::keyPressEvent(e);
        return;
    }
    const QList<DialogRadioButton *> buttons = group();
    const qsizetype n = buttons.size();
    DialogRadioButton *next = buttons[(buttons.indexOf(this) + step + n) % n];
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->click();
}

void DialogRadioButton::focusInEvent(QFocusEvent *e)
{
    QRadioButton::focusInEvent(e);
    // QAbstractButton leaves only the focused button of an exclusive group in the Tab cycle;
    // here every button keeps its own place.
    for (DialogRadioButton *b : group())
        b->setFocusPolicy(Qt::StrongFocus);
}

QWidget *createDialogControl(const ControlDesign &c, QWidget *parent)
{
    switch (c.kind) {
    case ControlKind::EditBox:
        return createEditBox(c, parent);
    case ControlKind::Label: {
        auto *label = new QLabel(c.qText(), parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(c.qText(), parent);
        // In a dialog every push button is auto-default unless told otherwise; Enter must
        // press none.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::RadioButton: {
        // Radio buttons of one window form one exclusive group, as their parent is shared.
        auto *radio = new DialogRadioButton(c.qText(), parent);
        radio->setChecked(c.flags & Checked);
        return radio;
    }
    case ControlKind::ColourPicker:
        return new ColourPicker(c.colour, parent);
    default:
        return nullptr;
    }
}

QString editBoxText(const QWidget *editBox)
{
    if (auto *line = qobject_cast<const QLineEdit *>(editBox))
        return line->text();
    if (auto *box = qobject_cast<const MultiLineEditBox *>(editBox))
        return box->text();
    return QString();
}
