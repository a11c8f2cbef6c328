#include "ControlFactory.h"

#include "platform/CapturedTextBox.h"
#include "platform/ScintillaEditor.h"
#include "ui/design/Pictures.h"
#include "ui/widgets/CaptionedPictureButton.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/widgets/DialogEditBoxes.h"
#include "ui/widgets/HyperlinkLabel.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/TransparentLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

QFont songFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

namespace {

QWidget *createEditBox(const ControlDesign &c, QWidget *parent)
{
    if (c.flags & MultiLine) {
        auto *box = new MultiLineEditBox(parent);
        box->setPlainText(c.qText());
        if (c.flags & SongFont)
            box->setFont(songFont());
        return box;
    }
    auto *box = new QLineEdit(c.qText(), parent);
    box->setAlignment((c.flags & Centred) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (c.flags & SongFont)
        box->setFont(songFont());
    // The caret stands at the start of the text when the dialog opens.
    box->setCursorPosition(0);
    return box;
}

} // namespace

QWidget *createControl(const ControlDesign &c, QWidget *parent)
{
    // Every kind has its case and there is no default, so the compiler names a new kind
    // that has none.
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
    case ControlKind::TransparentLabel: {
        auto *label = new TransparentLabel(c.qText(), (c.flags & Engraved) != 0, parent);
        if (c.flags & SongFont)
            label->setFont(songFont());
        return label;
    }
    case ControlKind::HyperlinkLabel:
        return new HyperlinkLabel(c.qText(), parent);
    case ControlKind::HiddenEditBox:
        return new platform::CapturedTextBox(parent);
    case ControlKind::SaveDialog:
        // The save dialog has no window of its own; it only holds a place in the design.
        return new QWidget(parent);
    case ControlKind::EditBox:
        return createEditBox(c, parent);
    case ControlKind::Label: {
        auto *label = new QLabel(c.qText(), parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(c.qText(), parent);
        // In a dialog every push button is auto-default unless told otherwise; Enter must
        // press none.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::RadioButton: {
        // Radio buttons of one window form one exclusive group, as their parent is shared.
        auto *radio = new DialogRadioButton(c.qText(), parent);
        radio->setChecked(c.flags & Checked);
        return radio;
    }
    case ControlKind::ColourPicker:
        return new ColourPicker(c.colour, parent);
    case ControlKind::WebBrowser:
        // A place holder: the browser itself comes from the browser module.
        return new QWidget(parent);
    }
    Q_UNREACHABLE();
    return nullptr;
}

NamedControls buildControls(QWidget *window, const WindowDesign &design)
{
    NamedControls widgets;
    std::vector<std::pair<int, QWidget *>> focusStops;

    // Last row first, so the first row is created last and lies on top.
    for (auto it = design.controls.rbegin(); it != design.controls.rend(); ++it) {
        const ControlDesign &c = *it;
        QWidget *w = createControl(c, window);
        w->setObjectName(c.qName());
        w->setGeometry(c.left, c.top, c.width, c.height);
        if (c.toolTip)
            w->setToolTip(c.qToolTip());
        const bool stop = c.visible && c.focusPlace > 0;
        if (!stop)
            w->setFocusPolicy(Qt::NoFocus);
        else if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->setVisible(c.visible);
        if (stop)
            focusStops.emplace_back(c.focusPlace, w);
        widgets.insert(c.qName(), w);
    }

    std::sort(focusStops.begin(), focusStops.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < focusStops.size(); ++i)
        QWidget::setTabOrder(focusStops[i - 1].second, focusStops[i].second);
    return widgets;
}

void applyWindowDesign(QWidget *window, const WindowDesign &design)
{
    window->setWindowTitle(QString::fromUtf8(design.caption));
    window->setFixedSize(design.clientSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        window->move(s.left() + (s.width() - design.outerSize.width()) / 2,
                     s.top() + (s.height() - design.outerSize.height()) / 2);
    }
}
