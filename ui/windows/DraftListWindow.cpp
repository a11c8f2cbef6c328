/*
 * Builds the draft chooser with one row per offered draft, in the order given. Enter, a
 * double-click (both reach itemActivated) and 打开 all go through choose. choose records the current
 * row and accepts the dialog. With no drafts, the list and 打开 are disabled and the label says so.
 */
#include "DraftListWindow.h"

#include "ui/design/ToolWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DraftListWindow::DraftListWindow(const QList<DraftKeeper::Offered> &drafts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("恢复草稿"));
    setWindowModality(Qt::ApplicationModal);
    auto *label = new QLabel(drafts.isEmpty()
                                 ? QStringLiteral("没有较早的草稿。")
                                 : QStringLiteral("较早的草稿（按回车或双击，把它放回编辑框）："),
                             this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("草稿列表"));
    m_list->setAccessibleName(QStringLiteral("较早的草稿"));
    for (const DraftKeeper::Offered &draft : drafts)
        m_list->addItem(describe(draft));
    // Making row 0 current at the start lets Enter or 打开 take the first draft without a click.
    m_list->setCurrentRow(0);
    m_list->setEnabled(!drafts.isEmpty());
    label->setBuddy(m_list);

    auto *open = new QPushButton(QStringLiteral("打开"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Enter belongs to the list: no button is a default button.
    for (QPushButton *b : {open, close})
        b->setAutoDefault(false);
    open->setEnabled(!drafts.isEmpty());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(520, 260);
    // Only with a parent is the window added to that parent window's tool windows, under the key
    // drafts.
    if (parent)
        ToolWindows::of(*parent->window()).add(*this, QStringLiteral("drafts"));

    connect(m_list, &QListWidget::itemActivated, this, &DraftListWindow::choose);
    connect(open, &QPushButton::clicked, this, &DraftListWindow::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_list->setFocus();
}

QString DraftListWindow::describe(const DraftKeeper::Offered &draft)
{
    // Below 1024 bytes the size is shown exactly; from there on it is in KB with one decimal, so
    // 1536 bytes shows as 1.5 KB.
    const QString size = draft.size < 1024
                             ? QStringLiteral("%1 字节").arg(draft.size)
                             : QStringLiteral("%1 KB").arg(double(draft.size) / 1024, 0, 'f', 1);
    const QString first = draft.firstLine.isEmpty() ? QStringLiteral("（空行）") : draft.firstLine;
    return QStringLiteral("%1    %2    %3")
        .arg(draft.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), first, size);
}

void DraftListWindow::choose()
{
    // With no current row, as in an empty list, nothing is chosen: m_chosen stays -1 and the
    // dialog stays open.
    if (m_list->currentRow() < 0)
        return;
    m_chosen = m_list->currentRow();
    accept();
}
