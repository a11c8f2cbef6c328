/*
 * Two small modal dialogs for the snippet library. The name dialog trims what is typed and checks
 * it with `SnippetLibrary::nameProblem`, closing only when no problem comes back. The fields
 * dialog lays out one box per field in a scrolling form and returns the typed values keyed by
 * field name. Callers run `exec()` and read `name()` or `values()` after an Accepted result.
 */
#include "SnippetDialogs.h"

#include "document/SnippetLibrary.h"
#include "ui/design/ControlFactory.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// In pixels: a form taller than this keeps the scroll area at this height and scrolls.
constexpr int MaxFormHeight = 420;

} // namespace

SnippetNameDialog::SnippetNameDialog(const QString &title, const QString &initialName,
                                     QWidget *parent)
    : QDialog(parent, SmallDialogFlags)
{
    setUpSmallDialog(*this, title, QStringLiteral("片段名称"));

    m_name = new QLineEdit(initialName, this);
    m_name->setObjectName(QStringLiteral("片段名称1"));
    m_name->setAccessibleName(QStringLiteral("片段名称"));
    // The library's length limit is applied while typing, so an over-long name cannot be entered
    // at all.
    m_name->setMaxLength(SnippetLibrary::MaxNameLength);
    m_name->setMinimumWidth(300);
    m_name->selectAll();
    m_problem = refusalLabel(QStringLiteral("名称问题1"), this);
    // The reason shown applies to the name that was refused, so any edit hides it.
    connect(m_name, &QLineEdit::textEdited, m_problem, &QWidget::hide);

    auto *form = new QFormLayout;
    auto *label = new QLabel(QStringLiteral("名称(&N)："), this);
    label->setBuddy(m_name);
    form->addRow(label, m_name);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(okCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_name->setFocus();
}

// Trimmed on every call, so the check in `accept()` and the caller see the same name: "  页脚 "
// becomes "页脚".
QString SnippetNameDialog::name() const
{
    return m_name->text().trimmed();
}

// Any non-empty problem text keeps the dialog open with focus back in the box; an empty one closes
// it as accepted.
void SnippetNameDialog::accept()
{
    const QString problem = SnippetLibrary::nameProblem(name());
    if (!problem.isEmpty()) {
        showRefusal(*m_problem, problem);
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

// The fields are kept so that `values()` can pair each name with the box at the same index.
SnippetFieldsDialog::SnippetFieldsDialog(const QString &snippetName,
                                         const QList<SnippetField> &fields, QWidget *parent)
    : QDialog(parent, SmallDialogFlags), m_fields(fields)
{
    setUpSmallDialog(*this, QStringLiteral("填写片段：%1").arg(snippetName),
                     QStringLiteral("填写片段"));

    // The boxes scroll inside a window that fits the screen, however many fields there are.
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    for (int i = 0; i < fields.size(); ++i) {
        auto *box = new QLineEdit(fields[i].defaultValue, page);
        // Numbered from 1: the first field's box is 字段1.
        box->setObjectName(QStringLiteral("字段%1").arg(i + 1));
        box->setAccessibleName(fields[i].name);
        box->setMinimumWidth(360);
        auto *label = new QLabel(fields[i].name + QStringLiteral("："), page);
        label->setBuddy(box);
        form->addRow(label, box);
        // Appended in field order, which `values()` relies on.
        m_boxes << box;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("字段区1"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as the fields need, up to MaxFormHeight; past that the form scrolls.
    const QSize wanted = page->sizeHint();
    // Room for the vertical scroll bar is reserved ahead of time, and the horizontal bar is off,
    // so a bar that appears later never covers the boxes: a 400-pixel-wide page with a 17-pixel
    // bar asks for 417.
    scroll->setMinimumWidth(wanted.width() + scroll->verticalScrollBar()->sizeHint().width());
    // Three short fields at about 100 pixels get 100, while thirty fields at 900 get
    // `MaxFormHeight`, 420, and scroll.
    scroll->setMinimumHeight(qMin(wanted.height(), MaxFormHeight));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(okCancelButtons(this, QStringLiteral("插入")));
    // The window starts at the smallest size the layout allows instead of a default size.
    resize(minimumSizeHint());
    // With no fields there is no box to focus, and the insert button takes the default.
    if (!m_boxes.isEmpty()) {
        m_boxes.first()->setFocus();
        m_boxes.first()->selectAll();
    }
}

// Keyed by field name: if two fields share a name, the later box's text wins because
// `QMap::insert` replaces.
QMap<QString, QString> SnippetFieldsDialog::values() const
{
    QMap<QString, QString> values;
    for (int i = 0; i < m_fields.size(); ++i)
        values.insert(m_fields[i].name, m_boxes[i]->text());
    return values;
}
