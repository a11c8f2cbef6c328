#pragma once

#include "WindowDesign.h"

#include <QFont>

// Makes the widget for one row of a window design, of any control kind.
QWidget *createControl(const ControlDesign &design, QWidget *parent);

// "宋体" at a character height of 12 pixels, normal weight: the font of the rows flagged
// SongFont. Where the face is missing, the start-up aliases give it a Song (serif) CJK face.
QFont songFont();
