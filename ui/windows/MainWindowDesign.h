#pragma once

#include "ui/design/WindowDesign.h"

const WindowDesign &mainWindowDesign();

// The picture buttons along the top in the row's order, left to right: Alt+1 is the first.
const std::vector<const char *> &pictureButtonRow();

// The about box.
QString aboutCaption();
QString aboutText();

// The maker's web site behind 超级链接框1.
QString makerAddress();
