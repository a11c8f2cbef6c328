#include "CodeHelpMenu.h"

#include "CheckReportWindow.h"
#include "CodeChecker.h"
#include "HtmlColouring.h"
#include "platform/ScintillaEditor.h"

#include <QMenu>

void addCodeHelpItems(QMenu &menu, CodeChecker &checker, HtmlColouring &colouring)
{
    menu.addSeparator();
    menu.addAction(QStringLiteral("检查代码"), &menu, [&checker] {
        // A check under way gets a moment; the window never waits for more than that, and
        // the report shows the result when it comes.
        checker.currentFindings(CheckCodeWaitMs);
        showCheckReport(checker);
    });
    QAction *colour = menu.addAction(checker.editor().isSteppedBack()
                                         ? QStringLiteral("语法着色（代码太长，暂停）")
                                         : QStringLiteral("语法着色"));
    colour->setCheckable(true);
    colour->setChecked(colouring.isOn());
    QObject::connect(colour, &QAction::toggled, &menu, [&colouring](bool on) {
        colouring.setOn(on);
        HtmlColouring::remember(on);
    });
}
