#pragma once

#include "check/Finding.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CodeChecker;
class QLabel;
class QTableWidget;

namespace platform {
class ScintillaEditor;
}

// The window of "检查代码", titled "检查结果": the report's first lines above a list of the
// findings, a row each with its line number and its whole message. Enter or a double-click on
// a row selects that finding in the editor and scrolls it into sight; the list keeps the focus,
// so the next row is one key away. Esc closes the window. It is not modal, so the member can
// fix a finding while the list is open; each new check of the text updates the list.
class CheckReportWindow : public QDialog
{
    Q_OBJECT

public:
    // A list of tens of thousands of rows (a huge paste) would take seconds to lay out; the
    // squiggles still mark every finding.
    static constexpr int MaxListedRows = 1000;

    // Over `parent`, the window of the checker's editor.
    CheckReportWindow(CodeChecker &checker, QWidget *parent);

    // Shows the checker's findings as they are known now.
    void refresh();
    // The report's first lines, shown above the list: a check under way or one that could not
    // check everything says so, then how many findings there are.
    QStringList headerLines() const;

    // Selects the listed finding in the editor and scrolls it into sight.
    void goToFinding(int row);

    QTableWidget &list() const { return *m_list; }

private:
    void fitRows();

    CodeChecker &m_checker;
    platform::ScintillaEditor &m_editor;
    QLabel *m_header = nullptr;
    QTableWidget *m_list = nullptr;
    std::vector<Finding> m_listed; // the rows' findings, from the check the list shows
};

// What the report says while the editor steps back from a long text (Chinese).
QString steppedBackNote();

// Opens the check report over the editor's window, or brings the open one to the front with
// the findings as they are now.
CheckReportWindow &showCheckReport(CodeChecker &checker);
