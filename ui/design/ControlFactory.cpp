#include "ControlFactory.h"

#include "ToolWindows.h"

#include "platform/CapturedTextBox.h"
#include "platform/ScintillaEditor.h"
#include "ui/widgets/CaptionedPictureButton.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/widgets/DialogEditBoxes.h"
#include "ui/widgets/HyperlinkLabel.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/Pictures.h"
#include "ui/widgets/TransparentLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>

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
    if (c.qText().endsWith(QStringLiteral("://")))
        replacePrefillWithPastedAddress(box);
    return box;
}

// The caption as a screen reader should say it: the designed captions are spaced out for
// looks ("复 制"), which a reader would spell out letter by letter.
QString spokenCaption(const QString &caption)
{
    QString spoken = caption;
    spoken.remove(QLatin1Char(' '));
    return spoken;
}

// A label's text as the name of the box it labels, without its trailing colon.
QString labelName(const QString &text)
{
    QString name = text.trimmed();
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

bool isLabel(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::TransparentLabel;
}

// The label of a box in a design: a label on the same row, the nearest one to its left.
const ControlDesign *labelOf(const ControlDesign &box, const WindowDesign &design)
{
    const ControlDesign *label = nullptr;
    for (const ControlDesign &c : design.controls) {
        const bool sameRow = c.top < box.top + box.height && box.top < c.top + c.height;
        if (isLabel(c.kind) && c.visible && c.text && sameRow && c.left + c.width <= box.left &&
            (!label || c.left > label->left))
            label = &c;
    }
    return label;
}

// Every control gets a Chinese accessible name here, so no window has to remember it: the
// editor is 代码, a picture button says its action (its tooltip), a captioned button its
// caption, a box the text of its label, which becomes its buddy.
void nameForAccessibility(QWidget *w, const ControlDesign &c, const WindowDesign &design,
                          const NamedControls &widgets)
{
    switch (c.kind) {
    case ControlKind::CodeEditor:
        w->setAccessibleName(QStringLiteral("代码"));
        break;
    case ControlKind::PictureButton:
        w->setAccessibleName(c.qToolTip());
        break;
    case ControlKind::CaptionedPictureButton:
    case ControlKind::PushButton:
        w->setAccessibleName(spokenCaption(c.qText()));
        break;
    case ControlKind::TransparentLabel:
    case ControlKind::HyperlinkLabel:
    case ControlKind::Label:
        w->setAccessibleName(c.qText().simplified());
        break;
    case ControlKind::RadioButton:
    case ControlKind::EditBox:
    case ControlKind::ColourPicker: {
        const ControlDesign *label = labelOf(c, design);
        if (!label)
            break;
        if (auto *labelWidget = qobject_cast<QLabel *>(widgets.find(label->qName())))
            labelWidget->setBuddy(w);
        // A radio button keeps its caption (是, 否) and tells its group's question beside it.
        if (c.kind == ControlKind::RadioButton) {
            w->setAccessibleName(spokenCaption(c.qText()));
            w->setAccessibleDescription(labelName(label->qText()));
        } else {
            w->setAccessibleName(labelName(label->qText()));
        }
        break;
    }
    case ControlKind::HiddenEditBox:
    case ControlKind::SaveDialog:
    case ControlKind::WebBrowser:
    case ControlKind::ListBox:
        break;
    }
}

// The classes of the designed windows, so that the accessibility factory touches no other
// object: Qt asks it about objects of other libraries too, some of them half made.
QSet<QString> &designedWindowClasses()
{
    static QSet<QString> classes;
    return classes;
}

// A designed window that is no dialog is a frame to accessibility, as a main window is; Qt
// would report a plain top-level widget as a filler.
QAccessibleInterface *designedWindowAccessible(const QString &className, QObject *object)
{
    if (!designedWindowClasses().contains(className))
        return nullptr;
    auto *w = qobject_cast<QWidget *>(object);
    if (!w || !w->isWindow() || qobject_cast<QDialog *>(w) ||
        !w->property("ohe_designedWindow").toBool())
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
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
    case ControlKind::ListBox:
        return new QListWidget(parent);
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
    for (const ControlDesign &c : design.controls)
        nameForAccessibility(widgets.find(c.qName()), c, design, widgets);

    std::sort(focusStops.begin(), focusStops.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < focusStops.size(); ++i)
        QWidget::setTabOrder(focusStops[i - 1].second, focusStops[i].second);
    return widgets;
}

void applyWindowDesign(QWidget *window, const WindowDesign &design)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(designedWindowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    window->setProperty("ohe_designedWindow", true);
    designedWindowClasses().insert(QString::fromLatin1(window->metaObject()->className()));
    window->setWindowTitle(QString::fromUtf8(design.caption));
    window->setAccessibleName(window->windowTitle().simplified());
    window->setFixedSize(design.clientSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        window->move(s.left() + (s.width() - design.outerSize.width()) / 2,
                     s.top() + (s.height() - design.outerSize.height()) / 2);
    }
}

void setButtonKey(QAbstractButton &button, const QKeySequence &key)
{
    // The button's own shortcut is what Qt's accessible button reports as the key of its press
    // action; its context is the button's window.
    button.setShortcut(key);
    const QString shown = key.toString(QKeySequence::NativeText);
    button.setToolTip(button.toolTip().isEmpty()
                          ? shown
                          : QStringLiteral("%1 (%2)").arg(button.toolTip(), shown));
}

QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(okText);
    ok->setObjectName(QStringLiteral("确定按钮1"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("取消按钮1"));
    cancel->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void setUpSmallDialog(QDialog &dialog, const QString &title, const QString &designName)
{
    dialog.setWindowTitle(title);
    dialog.setObjectName(designName);
    dialog.setWindowModality(Qt::ApplicationModal);
    ToolWindows::returnFocusOnClose(dialog);
}

QLabel *messageLine(const QString &text, const QString &designName, QWidget *parent)
{
    auto *line = new QLabel(text, parent);
    if (!designName.isEmpty())
        line->setObjectName(designName);
    line->setForegroundRole(QPalette::PlaceholderText);
    return line;
}

QLabel *refusalLabel(const QString &designName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(designName);
    label->setWordWrap(true);
    label->setStyleSheet(troubleStyle());
    label->hide();
    return label;
}

void showRefusal(QLabel &label, const QString &reason)
{
    label.setText(reason);
    label.show();
}

QString troubleStyle()
{
    return QStringLiteral("color: #b00000;");
}
