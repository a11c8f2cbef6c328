#pragma once

class CodeChecker;
class Commands;
class HtmlColouring;

// The code helpers' commands: "检查代码" opens the check report window (see
// CheckReportWindow.h), which lists every finding with its line and goes to it, or says the
// check is still under way; "语法着色" turns HTML colouring on or off and remembers the choice.
void wireCodeHelpCommands(Commands &commands, CodeChecker &checker, HtmlColouring &colouring);
// Their items as the menu opens: the tick, and a word while the text is too long to colour.
void updateCodeHelpItems(const Commands &commands, CodeChecker &checker,
                         const HtmlColouring &colouring);

// How long "检查代码" waits for a check under way before it answers without it.
constexpr int CheckCodeWaitMs = 1000;
