/*
 * Builds the widget for one ControlDesign entry. Dialog kinds are offered to createDialogControl
 * first. The remaining kinds map to the code editor, the two button types, the two label types and
 * the hidden edit box, and anything unmatched becomes a plain placeholder QWidget, so every design
 * entry yields a widget.
 */
#include "Controls.h"

#include "CaptionedPictureButton.h"
#include "DialogControls.h"
#include "HyperlinkLabel.h"
#include "PictureButton.h"
#include "Pictures.h"
#include "TransparentLabel.h"

#include "platform/ScintillaEditor.h"
#include "platform/TextSlot.h"

// A 12-pixel, normal-weight font chosen by face name, set on transparent labels whose design
// carries the SongFont flag.
QFont songFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

QWidget *createControl(const ControlDesign &c, QWidget *parent)
{
    // The insert dialogs' own kinds are made in DialogControls.
    if (QWidget *dialogControl = createDialogControl(c, parent))
        return dialogControl;
    switch (c.kind) {
    case ControlKind::CodeEditor:
        return new platform::ScintillaEditor(parent);
    case ControlKind::CaptionedPictureButton:
        return new CaptionedPictureButton(c.qText(), parent);
    case ControlKind::PictureButton: {
        // Both pictures are looked up by the control's name: false gives the resting picture, true
        // the one shown under the pointer.
        auto *button = new PictureButton(pictureButtonPicture(c.qName(), false),
                                         pictureButtonPicture(c.qName(), true), parent);
        button->setCursor((c.flags & HandCursor) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return button;
    }
    case ControlKind::TransparentLabel: {
        auto *label = new TransparentLabel(c.qText(), (c.flags & Engraved) != 0, parent);
        if (c.flags & SongFont)
            label->setFont(songFont());
        return label;
    }
    case ControlKind::HyperlinkLabel:
        return new HyperlinkLabel(c.qText(), parent);
    case ControlKind::HiddenEditBox:
        return new platform::TextSlot(parent);
    default:
        break;
    }
    // The save dialog control has no window of its own; it only holds a place in the design.
    return new QWidget(parent);
}
