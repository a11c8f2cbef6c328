#include "CodeHelpMenu.h"

#include "CodeChecker.h"
#include "HtmlColouring.h"
#include "platform/MessageBoxes.h"

#include <QMenu>

void addCodeHelpItems(QMenu &menu, CodeChecker &checker, HtmlColouring &colouring,
                      platform::MessageBoxes &messageBoxes)
{
    menu.addSeparator();
    menu.addAction(QStringLiteral("检查代码"), &menu, [&checker, &messageBoxes] {
        // A check under way gets a moment; the window never waits for more than that.
        checker.currentFindings(CheckCodeWaitMs);
        QString text = checker.report(MaxListedFindings);
        if (!checker.isUpToDate())
            text = checker.hasEarlierResult()
                       ? QStringLiteral("正在检查，请稍候再试。\n\n改动之前的代码的检查结果：\n") +
                             text
                       : QStringLiteral("正在检查，请稍候再试。");
        // The length first: the one thing the forum refuses a post for outright.
        messageBoxes.showPlain(QStringLiteral("检查代码"),
                               checker.lengthLine() + QStringLiteral("\n\n") + text);
    });
    QAction *colour = menu.addAction(QStringLiteral("语法着色"));
    colour->setCheckable(true);
    colour->setChecked(colouring.isOn());
    QObject::connect(colour, &QAction::toggled, &menu, [&colouring](bool on) {
        colouring.setOn(on);
        HtmlColouring::remember(on);
    });
}
