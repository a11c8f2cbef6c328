#pragma once

#include "WindowDesign.h"

// Makes the widget for one row of a window design.
QWidget *createControl(const ControlDesign &design, QWidget *parent);
