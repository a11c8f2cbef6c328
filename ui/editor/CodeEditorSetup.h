#pragma once

#include "platform/ScintillaEditor.h"

// The creation settings of 代码编辑框1: the editor as EditorSettings describes it by default.
platform::EditorSettings codeEditorSettings();

// The code editor's whole set-up, in one place: the creation settings, line numbers in a
// 20-pixel margin, no fold lines, the two spare styles (宋体 in style 1, which also sets the
// lines' height, and style 6's colour), the checker's squiggles and its call tips.
void ConfigureCodeEditor(platform::ScintillaEditor &editor);
