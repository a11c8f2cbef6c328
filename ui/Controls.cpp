#include "Controls.h"

#include "platform/ScintillaEditor.h"
#include "platform/TextSlot.h"

#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *plainButton(const ControlDesign &c, QWidget *parent)
{
    auto *button = new QPushButton(c.qText(), parent);
    // Enter must never press a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

QWidget *createControl(const ControlDesign &c, QWidget *parent)
{
    switch (c.kind) {
    case ControlKind::CodeEditor:
        return new platform::ScintillaEditor(parent);
    case ControlKind::CaptionedPictureButton:
    case ControlKind::PictureButton:
    case ControlKind::PushButton:
        return plainButton(c, parent);
    case ControlKind::TransparentLabel: {
        auto *label = new QLabel(c.qText(), parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::HyperlinkLabel:
    case ControlKind::Label: {
        auto *label = new QLabel(c.qText(), parent);
        label->setAlignment(c.kind == ControlKind::HyperlinkLabel
                                ? Qt::AlignCenter
                                : Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::HiddenEditBox:
        return new platform::TextSlot(parent);
    case ControlKind::SaveDialog:
    case ControlKind::EditBox:
    case ControlKind::RadioButton:
    case ControlKind::ColourPicker:
    case ControlKind::WebBrowser:
        break;
    }
    // The save dialog control has no window of its own; it only holds a place in the design.
    return new QWidget(parent);
}
