#include "CodeHelpMenu.h"

#include "CodeChecker.h"
#include "HtmlColouring.h"
#include "check/FragmentCheck.h"
#include "platform/MessageBoxes.h"

#include <QMenu>

void addCodeHelpItems(QMenu &menu, CodeChecker &checker, HtmlColouring &colouring,
                      platform::MessageBoxes &messageBoxes)
{
    menu.addSeparator();
    menu.addAction(QStringLiteral("检查代码"), &menu, [&checker, &messageBoxes] {
        messageBoxes.showPlain(QStringLiteral("检查代码"),
                               findingsReport(checker.currentFindings(), MaxListedFindings));
    });
    QAction *colour = menu.addAction(QStringLiteral("语法着色"));
    colour->setCheckable(true);
    colour->setChecked(colouring.isOn());
    QObject::connect(colour, &QAction::toggled, &menu, [&colouring](bool on) {
        colouring.setOn(on);
        HtmlColouring::remember(on);
    });
}
