#include "CodeHelpMenu.h"

#include "CheckReportWindow.h"
#include "CodeChecker.h"
#include "HtmlColouring.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/Commands.h"

void wireCodeHelpCommands(Commands &commands, CodeChecker &checker, HtmlColouring &colouring)
{
    commands.on(Command::CheckCode, &checker, [&checker] {
        // A check under way gets a moment; the window never waits for more than that, and
        // the report shows the result when it comes.
        checker.currentFindings(CheckCodeWaitMs);
        showCheckReport(checker);
    });
    commands.on(Command::HtmlColouring, &checker, [&colouring](bool on) {
        colouring.setOn(on);
        HtmlColouring::remember(on);
    });
}

void updateCodeHelpItems(const Commands &commands, CodeChecker &checker,
                         const HtmlColouring &colouring)
{
    QAction *colour = commands.action(Command::HtmlColouring);
    colour->setText(checker.editor().isSteppedBack()
                        ? QStringLiteral("语法着色（代码太长，暂停）")
                        : QString::fromUtf8(commandRow(Command::HtmlColouring).text));
    colour->setChecked(colouring.isOn());
}
