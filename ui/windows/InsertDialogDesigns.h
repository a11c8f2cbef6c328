#pragma once

#include "ui/design/WindowDesign.h"

// The six insert dialogs as data. Each is opened centred on the screen; positions are in
// the client area.
const WindowDesign &imageDialogDesign();
const WindowDesign &linkDialogDesign();
const WindowDesign &textDialogDesign();
const WindowDesign &flashDialogDesign();
const WindowDesign &musicDialogDesign();
const WindowDesign &embedPageDialogDesign();
