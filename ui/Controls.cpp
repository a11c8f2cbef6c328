#include "Controls.h"

#include "CaptionedPictureButton.h"
#include "HyperlinkLabel.h"
#include "PictureButton.h"
#include "Pictures.h"
#include "TransparentLabel.h"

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
        return new CaptionedPictureButton(c.qText(), parent);
    case ControlKind::PictureButton: {
        auto *button = new PictureButton(pictureButtonPicture(c.qName(), false),
                                         pictureButtonPicture(c.qName(), true), parent);
        button->setCursor((c.flags & HandCursor) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return button;
    }
    case ControlKind::PushButton:
        return plainButton(c, parent);
    case ControlKind::TransparentLabel: {
        auto *label = new TransparentLabel(c.qText(), parent);
        if (c.flags & SongFont) {
            QFont song(QStringLiteral("宋体"));
            song.setPixelSize(12);
            label->setFont(song);
        }
        return label;
    }
    case ControlKind::HyperlinkLabel:
        return new HyperlinkLabel(c.qText(), parent);
    case ControlKind::Label: {
        auto *label = new QLabel(c.qText(), parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::HiddenEditBox:
        return new platform::TextSlot(parent);
    case ControlKind::SaveDialog:
    case ControlKind::EditBox:
    case ControlKind::RadioButton:
    case ControlKind::ColourPicker:
        break;
    }
    // The save dialog control has no window of its own; it only holds a place in the design.
    return new QWidget(parent);
}
