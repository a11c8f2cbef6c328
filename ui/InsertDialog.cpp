/*
 * Builds and runs the modal dialogs that insert a snippet at the editor's caret. runInsertDialog
 * makes an InsertDialog from a kind's design, lets the kind's optional prepare step adjust it, and
 * connects 按钮1 to the kind's accept function, while the constructor connects 按钮2 to a close
 * request. Each accept function reads fields by design name through text, isSelected and colour,
 * hands them to a snippet builder, inserts the result with InsertAtCaret and then asks for a
 * close. requestClose posts the close, so an accept function can still read the dialog after
 * asking.
 */
#include "InsertDialog.h"

#include "ColourPicker.h"
#include "Controls.h"
#include "DialogControls.h"
#include "DialogDesigns.h"
#include "platform/EightBitText.h"
#include "platform/ScintillaEditor.h"
#include "snippets/Builders.h"
#include "snippets/EditorOperations.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// The window gets a title bar, system menu and close box, with no minimise or maximise hints, and
// a fixed size.
InsertDialog::InsertDialog(const WindowDesign &design, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // Blocks input to every other window of the application while the dialog is open.
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    if (parent)
        setWindowIcon(parent->windowIcon());
    // The dialog background takes the palette's button colour, and autoFillBackground makes it
    // paint that colour behind the controls.
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    applyWindowDesign(this, design);
    // The controls must exist before the focus and button lookups below, which go through
    // control().
    m_controls = buildControls(this, design, createControl);
    // Each row whose focusPlace is 1 takes the focus in list order, so if several have 1 the last
    // one keeps it.
    for (const ControlDesign &c : design.controls)
        if (c.focusPlace == 1)
            control(c.qName())->setFocus(Qt::ActiveWindowFocusReason);

    // When 按钮2 is missing or is not a button, the cast gives null and nothing is connected.
    if (auto *cancel = qobject_cast<QAbstractButton *>(control(QStringLiteral("按钮2"))))
        connect(cancel, &QAbstractButton::clicked, this, &InsertDialog::requestClose);
}

// Debug builds stop with the design name in the assertion message when no control has that name.
// Release builds return null, which text, isSelected and colour turn into an empty text, false and
// 0.
QWidget *InsertDialog::controlNamed(const char *designName) const
{
    QWidget *w = control(QString::fromUtf8(designName));
    Q_ASSERT_X(w, "InsertDialog", designName);
    return w;
}

QByteArray InsertDialog::text(const char *designName) const
{
    // A multi-line box gives its breaks as CR LF before the text is turned into eight-bit bytes.
    return platform::toEightBit(editBoxText(controlNamed(designName)));
}

bool InsertDialog::isSelected(const char *designName) const
{
    auto *button = qobject_cast<QAbstractButton *>(controlNamed(designName));
    return button && button->isChecked();
}

unsigned InsertDialog::colour(const char *designName) const
{
    auto *picker = qobject_cast<ColourPicker *>(controlNamed(designName));
    return picker ? picker->colour() : 0;
}

void InsertDialog::requestClose()
{
    // The lambda runs once control is back in the event loop, after the clicked handler has
    // returned, and closing the dialog ends the exec() in runInsertDialog.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void InsertDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // QDialog hands the focus widget a Tab focus-in while the window is not yet active,
    // which would select the whole first field; it opens with the caret at the start and
    // nothing selected.
    if (visible)
        for (QLineEdit *box : findChildren<QLineEdit *>()) {
            box->deselect();
            box->setCursorPosition(0);
        }
}

void InsertDialog::keyPressEvent(QKeyEvent *e)
{
    // Enter presses no button and does not move the focus; the multi-line box takes it
    // before it gets here.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

using platform::ScintillaEditor;

void acceptImage(InsertDialog &d, ScintillaEditor &editor)
{
    // Both fields are read before the close is requested.
    InsertAtCaret(editor, BuildImageSnippet(d.text("图片地址1"), d.text("图片边框1")));
    d.requestClose();
}

void acceptLink(InsertDialog &d, ScintillaEditor &editor)
{
    InsertAtCaret(editor, BuildLinkSnippet(d.text("超链接地址1"), d.text("字号1"),
                                           d.colour("颜色选择器1"), d.text("链接文字1")));
    d.requestClose();
}

void acceptText(InsertDialog &d, ScintillaEditor &editor)
{
    InsertAtCaret(editor, BuildTextSnippet(d.text("长文本1")));
    d.requestClose();
}

void acceptFlash(InsertDialog &d, ScintillaEditor &editor)
{
    // Two steps around a close request: the request is posted, so the radio buttons can
    // still be read after it, and as exactly one is selected exactly one snippet goes in.
    if (d.isSelected("单选框1"))
        InsertAtCaret(editor, BuildFlashSnippet(d.text("宽度编辑框1"), d.text("高度编辑框1"),
                                                d.text("swf地址1"), true));
    d.requestClose();
    if (d.isSelected("单选框2"))
        InsertAtCaret(editor, BuildFlashSnippet(d.text("宽度编辑框1"), d.text("高度编辑框1"),
                                                d.text("swf地址1"), false));
    d.requestClose();
}

void acceptMusic(InsertDialog &d, ScintillaEditor &editor)
{
    InsertAtCaret(editor, BuildMusicSnippet(d.text("音乐地址编辑框1")));
    d.requestClose();
}

void acceptEmbedPage(InsertDialog &d, ScintillaEditor &editor)
{
    InsertAtCaret(editor, BuildEmbedPageSnippet(d.text("嵌入编辑框1"), d.text("宽编辑框2"),
                                                d.text("高编辑框3")));
    d.requestClose();
}

// Every left-button press in the link text box empties it first; the press then acts as
// usual. Tab into the box does not.
class EmptyOnPress : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Returning false lets the press go on to the box, so the caret lands in the now empty
        // text. Other events and other buttons pass untouched.
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                box->clear();
        return false;
    }
};

void prepareLink(InsertDialog &d)
{
    QWidget *box = d.control(QStringLiteral("链接文字1"));
    // The filter's parent is the box, so it is deleted along with the box.
    box->installEventFilter(new EmptyOnPress(box));
}

} // namespace

const std::vector<InsertDialogKind> &insertDialogKinds()
{
    // One entry per insert dialog: object name, a button design name, the design function, the
    // accept function and, for the link dialog only, a prepare step. The list is built once, on
    // the first call.
    static const std::vector<InsertDialogKind> kinds{
        {"ImageDialog", "图片按钮1", imageDialogDesign, acceptImage},
        {"LinkDialog", "超链接按钮1", linkDialogDesign, acceptLink, prepareLink},
        {"TextDialog", "文字按钮1", textDialogDesign, acceptText},
        {"FlashDialog", "flash按钮1", flashDialogDesign, acceptFlash},
        {"MusicDialog", "音乐按钮1", musicDialogDesign, acceptMusic},
        {"EmbedPageDialog", "嵌入按钮1", embedPageDialogDesign, acceptEmbedPage},
    };
    return kinds;
}

void runInsertDialog(const InsertDialogKind &kind, ScintillaEditor &editor, QWidget *parent)
{
    // The dialog lives on the stack and exec() blocks until it closes, so the references the
    // lambda captures stay valid for every click.
    InsertDialog dialog(kind.design(), parent);
    dialog.setObjectName(QString::fromUtf8(kind.name));
    // prepare runs after the controls exist and before the dialog is shown.
    if (kind.prepare)
        kind.prepare(dialog);
    auto *ok = qobject_cast<QAbstractButton *>(dialog.control(QStringLiteral("按钮1")));
    Q_ASSERT(ok);
    QObject::connect(ok, &QAbstractButton::clicked, &dialog,
                     [&dialog, &editor, accept = kind.accept] { accept(dialog, editor); });
    dialog.exec();
}
