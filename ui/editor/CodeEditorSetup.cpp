#include "CodeEditorSetup.h"

#include "CodeChecker.h"

platform::EditorSettings codeEditorSettings()
{
    // 代码编辑框1 is the editor as EditorSettings describes it by default: a vertical scroll
    // bar only, CRLF line ends, word wrap, UTF-8, the grey selection.
    return platform::EditorSettings();
}

void ConfigureCodeEditor(platform::ScintillaEditor &editor)
{
    editor.applySettings(codeEditorSettings());

    editor.setLineNumberMargin(20);
    editor.setFoldFlags(0);
    editor.setStyleFont(1, QByteArrayLiteral("宋体"));
    editor.setStyleSize(1, 12);
    editor.setStyleFore(6, 0xC06000);

    editor.setSquiggleIndicator(CodeChecker::StructureIndicator, 0x0000D0); // red
    editor.setSquiggleIndicator(CodeChecker::ForumPostIndicator, 0x0080F0); // orange
    editor.setMouseDwellTime(500);
    // Dark text on pale yellow, like a tooltip; Scintilla's default is grey on white.
    editor.setCallTipColours(0x202020, 0xE1FFFF);
    // A tip below its line would hide the next line's squiggles, which the member is about
    // to point at.
    editor.setCallTipAbove(true);
}
