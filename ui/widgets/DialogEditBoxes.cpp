#include "DialogEditBoxes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <memory>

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

QString editBoxText(const QWidget *editBox)
{
    if (auto *line = qobject_cast<const QLineEdit *>(editBox))
        return line->text();
    if (auto *box = qobject_cast<const MultiLineEditBox *>(editBox))
        return box->text();
    return QString();
}

bool isWholeAddress(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:[^\\s]+$"));
    return address.match(text).hasMatch();
}

void replacePrefillWithPastedAddress(QLineEdit *box)
{
    const QString prefill = box->text();
    // The text before the latest change, whichever of the two signals comes first.
    auto before = std::make_shared<QString>(prefill);
    auto current = std::make_shared<QString>(prefill);
    QObject::connect(box, &QLineEdit::textChanged, box, [before, current](const QString &text) {
        if (text != *current) {
            *before = *current;
            *current = text;
        }
    });
    QObject::connect(
        box, &QLineEdit::textEdited, box, [box, prefill, before, current](const QString &text) {
            const QString previous = text == *current ? *before : *current;
            if (previous != prefill || text.size() <= prefill.size())
                return;
            // The pasted piece went in at one place of the prefill: the caret
            // stands at its start when the dialog opens.
            const qsizetype added = text.size() - prefill.size();
            for (qsizetype at = 0; at <= prefill.size(); ++at) {
                if (text.left(at) != prefill.left(at) || text.mid(at + added) != prefill.mid(at))
                    continue;
                const QString pasted = text.mid(at, added).trimmed();
                if (isWholeAddress(pasted)) {
                    box->setText(pasted);
                    return;
                }
            }
        });
}
