#pragma once

#include "platform/ScintillaEditor.h"
#include "ui/design/WindowDesign.h"

const WindowDesign &mainWindowDesign();

// The creation settings of 代码编辑框1.
platform::EditorSettings codeEditorSettings();

// The about box.
QString aboutCaption();
QString aboutText();

// The maker's web site behind 超级链接框1.
QString makerAddress();
