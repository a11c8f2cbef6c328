/*
 * Declares the accessor for the 论坛代码 window's layout table.
 */
#pragma once

#include "ui/design/WindowDesign.h"

const WindowDesign &forumCodeWindowDesign();
