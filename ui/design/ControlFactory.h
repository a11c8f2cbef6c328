#pragma once

#include "NamedControls.h"
#include "WindowDesign.h"

#include <QFont>
#include <QKeySequence>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;

class QAbstractButton;

// Makes the widget for one row of a window design, of any control kind.
QWidget *createControl(const ControlDesign &design, QWidget *parent);

// "宋体" at a character height of 12 pixels, normal weight: the font of the rows flagged
// SongFont. Where the face is missing, the start-up aliases give it a Song (serif) CJK face.
QFont songFont();

// Builds every control of a design on `window` (createControl makes each): object name,
// geometry, visibility, stacking and the Tab cycle. Returns the controls by design name.
NamedControls buildControls(QWidget *window, const WindowDesign &design);

// Fixed client size, caption and centring on the primary screen by the outer size.
void applyWindowDesign(QWidget *window, const WindowDesign &design);

// Gives a button a key that works wherever the focus is in its window, shows it in the
// button's tooltip and tells accessibility about it as the button's shortcut.
void setButtonKey(QAbstractButton &button, const QKeySequence &key);

// The 确定 / 取消 row of the program's own small dialogs, wired to accept and reject: Enter is
// 确定 wherever the focus is, whatever order the style gives the buttons.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText = QStringLiteral("确定"));

// The program's own small dialogs are made the same way: SmallDialogFlags (a title bar with
// a close box), then setUpSmallDialog() for the title, the design name and application
// modality; messageLine() for a quiet line of explanation; refusalLabel() for the reason what
// was entered is refused, in the one colour of trouble (troubleStyle(), also for status lines).
// When such a dialog closes, the window that opened it is active again.
constexpr Qt::WindowFlags SmallDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
void setUpSmallDialog(QDialog &dialog, const QString &title, const QString &designName);
QLabel *messageLine(const QString &text, const QString &designName, QWidget *parent);
// Hidden and word-wrapped until showRefusal() gives it a reason.
QLabel *refusalLabel(const QString &designName, QWidget *parent);
void showRefusal(QLabel &label, const QString &reason);
QString troubleStyle();
