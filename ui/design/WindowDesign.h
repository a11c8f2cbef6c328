#pragma once

#include "NamedControls.h"

#include <QSize>
#include <QString>

#include <vector>

// Windows are designed as data: one row per control, in list order. The first row lies on
// top; creation runs from the last row to the first.
enum class ControlKind
{
    CodeEditor,
    CaptionedPictureButton,
    PictureButton,
    TransparentLabel,
    HyperlinkLabel,
    HiddenEditBox,
    SaveDialog,
    EditBox,
    Label,
    PushButton,
    RadioButton,
    ColourPicker,
    WebBrowser, // a place holder; the browser itself comes from the browser module
    ListBox,
};

enum ControlFlag : unsigned
{
    NoFlags = 0,
    Centred = 1u << 0,    // edit box: text centred
    SongFont = 1u << 1,   // "宋体", 12 px character height
    MultiLine = 1u << 2,  // edit box: Enter starts a new line, wraps, vertical scroll bar
    Engraved = 1u << 3,   // label: a white copy one pixel right and down
    HandCursor = 1u << 4, // picture button: the pointing hand over it
    Checked = 1u << 5,    // radio button: selected when the window opens
};

struct ControlDesign
{
    const char *name;
    ControlKind kind;
    int left, top, width, height;
    bool visible;
    int focusPlace;      // place in the Tab cycle, 1 first; 0 = no focus stop
    const char *text;    // caption or initial text; nullptr = none
    const char *toolTip; // nullptr = none
    unsigned flags = NoFlags;
    unsigned colour = 0; // colour picker: initial 0x00BBGGRR value

    QString qName() const { return QString::fromUtf8(name); }
    QString qText() const { return text ? QString::fromUtf8(text) : QString(); }
    QString qToolTip() const { return toolTip ? QString::fromUtf8(toolTip) : QString(); }
};

struct WindowDesign
{
    const char *caption;
    QSize clientSize;
    QSize outerSize; // frame and title bar included; the window is centred by this size
    std::vector<ControlDesign> controls;

    const ControlDesign *find(const QString &name) const;
};
