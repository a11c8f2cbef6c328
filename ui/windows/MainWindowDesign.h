#pragma once

#include "ui/design/WindowDesign.h"

const WindowDesign &mainWindowDesign();

// The about box.
QString aboutCaption();
QString aboutText();

// The maker's web site behind 超级链接框1.
QString makerAddress();
