#pragma once

class CodeChecker;
class HtmlColouring;
class QMenu;

// The editor menu's items for the code helpers: "检查代码" opens the check report window (see
// CheckReportWindow.h), which lists every finding with its line and goes to it, or says the
// check is still under way; "语法着色" turns HTML colouring on or off and remembers the choice.
void addCodeHelpItems(QMenu &menu, CodeChecker &checker, HtmlColouring &colouring);

// How long "检查代码" waits for a check under way before it answers without it.
constexpr int CheckCodeWaitMs = 1000;
