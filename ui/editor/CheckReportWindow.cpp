#include "CheckReportWindow.h"

#include "CodeChecker.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/ToolWindows.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

CheckReportWindow::CheckReportWindow(CodeChecker &checker, QWidget *parent)
    : QDialog(parent), m_checker(checker), m_editor(checker.editor())
{
    setObjectName(QStringLiteral("检查结果"));
    setWindowTitle(QStringLiteral("检查结果"));
    setModal(false);
    resize(560, 360);
    if (parent)
        ToolWindows::of(*parent->window()).add(*this, QStringLiteral("checkReport"));

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("检查结果说明"));
    // No fixed name: a screen reader reads a label's name, and this one's is its text (the
    // summary and the byte count), announced as it changes.
    m_header->setAccessibleDescription(QStringLiteral("检查结果说明"));
    m_header->setWordWrap(true);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("检查结果列表"));
    m_list->setAccessibleName(QStringLiteral("检查结果列表"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("问题")});
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of walking its cells.
    m_list->setTabKeyNavigation(false);
    m_list->setWordWrap(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Enter and a double-click both activate a row.
    connect(m_list, &QTableWidget::activated, this,
            [this](const QModelIndex &index) { goToFinding(index.row()); });
    // A wrapped message needs its row's height again when the column's width changes.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 1)
            fitRows();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);

    connect(&m_checker, &CodeChecker::checked, this, [this] {
        if (isVisible())
            refresh();
    });
}

QString steppedBackNote()
{
    return QStringLiteral(
               "代码超过 %1 MB：编辑框暂不自动换行，也不语法着色，长行请用下方的滚动条查看。")
        .arg(platform::ScintillaEditor::StepBackFrom >> 20);
}

QStringList CheckReportWindow::headerLines() const
{
    // Lines about the post as a whole go first, before what the check of this text says: the
    // length first, the one thing the forum refuses a post for outright.
    QStringList lines{m_checker.lengthLine()};
    if (!m_checker.isUpToDate()) {
        lines << QStringLiteral("正在检查，请稍候再试。");
        if (!m_checker.hasEarlierResult())
            return lines;
        lines << QStringLiteral("改动之前的代码的检查结果：");
    }
    const std::vector<Finding> &findings = m_checker.findings();
    const bool structureChecked = m_checker.structureState() == StructureState::Checked;
    if (!structureChecked)
        lines << m_checker.structureNote();
    // Said here, where a member looks after a long paste, since the editor looks different.
    if (m_editor.isSteppedBack())
        lines << steppedBackNote();
    if (m_checker.structureState() == StructureState::TooLong)
        return lines;
    const int count = int(findings.size());
    if (count == 0)
        lines << (structureChecked ? QStringLiteral("没有发现问题。")
                                   : QStringLiteral("论坛帖子方面没有发现问题。"));
    else if (count > MaxListedRows)
        lines << QStringLiteral("发现 %1 处问题，下面列出前 %2 处（编辑框里都已标出）：")
                     .arg(count)
                     .arg(MaxListedRows);
    else
        lines << QStringLiteral("发现 %1 处问题：").arg(count);
    return lines;
}

void CheckReportWindow::refresh()
{
    m_header->setText(headerLines().join(QLatin1Char('\n')));
    const int current = m_list->currentRow();
    const std::vector<Finding> &findings = m_checker.findings();
    const bool shown = m_checker.isUpToDate() || m_checker.hasEarlierResult();
    const size_t rows = shown ? std::min(findings.size(), size_t(MaxListedRows)) : 0;
    m_listed.assign(findings.begin(), findings.begin() + qsizetype(rows));
    m_list->setRowCount(0);
    m_list->setRowCount(int(rows));
    for (int row = 0; row < int(rows); ++row) {
        auto *line = new QTableWidgetItem(QString::number(m_listed[size_t(row)].line));
        line->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
        m_list->setItem(row, 0, line);
        auto *message = new QTableWidgetItem(m_listed[size_t(row)].message);
        message->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_list->setItem(row, 1, message);
    }
    fitRows();
    // The member who stepped through the list stays at the same place in it.
    if (rows > 0)
        m_list->setCurrentCell(std::clamp(current, 0, int(rows) - 1), 0);
}

void CheckReportWindow::fitRows()
{
    m_list->resizeRowsToContents();
}

void CheckReportWindow::goToFinding(int row)
{
    if (row < 0 || row >= int(m_listed.size()))
        return;
    const Finding &f = m_listed[size_t(row)];
    // The text may have changed since the check; its next check updates the list.
    const long length = m_editor.length();
    const long start = std::min(long(f.start), length);
    const long end = std::min(long(f.end), length);
    // The caret at the finding's start, where its line begins to show.
    m_editor.setSelection(end, start);
    m_editor.ensureCaretVisible();
}

CheckReportWindow &showCheckReport(CodeChecker &checker)
{
    QWidget *owner = checker.editor().window();
    auto *window = owner->findChild<CheckReportWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CheckReportWindow(checker, owner);
    window->refresh();
    window->show();
    window->raise();
    window->activateWindow();
    window->list().setFocus();
    return *window;
}
