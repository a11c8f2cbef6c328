#pragma once

class CodeChecker;
class HtmlColouring;
class QMenu;

namespace platform {
class MessageBoxes;
}

// The editor menu's items for the code helpers: "检查代码" gives the post's length as the forum
// counts it, then lists every finding with its line in a message (or says the check is still
// under way), "语法着色" turns HTML colouring on or off
// and remembers the choice.
void addCodeHelpItems(QMenu &menu, CodeChecker &checker, HtmlColouring &colouring,
                      platform::MessageBoxes &messageBoxes);

// How many findings the "检查代码" message lists, a line each, so the message box fits a
// 768-pixel screen; the squiggles mark all of them.
constexpr int MaxListedFindings = 30;
// How long "检查代码" waits for a check under way before it answers without it.
constexpr int CheckCodeWaitMs = 1000;
