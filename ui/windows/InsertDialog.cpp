/*
 * Builds the modal insert dialogs from design tables and runs them. runInsertDialog makes the
 * dialog for one kind, lets the kind prepare it, and ties 按钮1 to a handler that converts each edit
 * box's text to eight-bit bytes with convertFields and then calls the kind's accept function,
 * which builds a snippet from text, isSelected and colour and inserts it at the caret. A
 * successful insert posts a close through requestClose; a failure is shown in a message box and
 * the dialog stays open.
 */
#include "InsertDialog.h"

#include "InsertDialogDesigns.h"
#include "platform/EightBitText.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"
#include "snippets/Builders.h"
#include "ui/design/ControlFactory.h"
#include "ui/editor/EditorOperations.h"
#include "ui/widgets/ColourPicker.h"
#include "ui/widgets/DialogEditBoxes.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

InsertDialog::InsertDialog(const WindowDesign &design, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    // Application-modal, so every other window of the program is blocked while it is open.
    setWindowModality(Qt::ApplicationModal);
    if (parent)
        setWindowIcon(parent->windowIcon());
    // The background takes the button colour, and autoFill makes the dialog paint it.
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    applyWindowDesign(this, design);
    m_controls = buildControls(this, design);
    // The control whose place number is 1 takes the first focus; if none has 1, Qt's default
    // applies.
    for (const ControlDesign &c : design.controls)
        if (c.focusPlace == 1)
            control(c.qName())->setFocus(Qt::ActiveWindowFocusReason);

    connect(&m_controls.get<QAbstractButton>("按钮2"), &QAbstractButton::clicked, this,
            &InsertDialog::requestClose);
}

platform::Result<void> InsertDialog::convertFields()
{
    m_fieldTexts.clear();
    // Boxes are converted one by one; the first text that cannot be converted returns its error at
    // once, and m_fieldTexts then holds only the boxes before it.
    for (QWidget *box : findChildren<QWidget *>()) {
        const bool editBox =
            qobject_cast<QLineEdit *>(box) || qobject_cast<MultiLineEditBox *>(box);
        if (!editBox || m_controls.find(box->objectName()) != box)
            continue;
        const platform::Result<QByteArray> bytes = platform::toEightBit(editBoxText(box));
        if (!bytes)
            return bytes.error();
        // Texts are keyed by the box's object name, which is the design name text() is asked with.
        m_fieldTexts.insert(box->objectName(), *bytes);
    }
    return {};
}

QByteArray InsertDialog::text(const char *designName) const
{
    const QString name = QString::fromUtf8(designName);
    QWidget *box = m_controls.find(name);
    // A name that is not an edit box ends the program; a known box returns the bytes of the last
    // convertFields, or empty bytes before any.
    if (!box || !(qobject_cast<QLineEdit *>(box) || qobject_cast<MultiLineEditBox *>(box)))
        qFatal("no edit box %s", designName);
    return m_fieldTexts.value(name);
}

bool InsertDialog::isSelected(const char *designName) const
{
    return m_controls.get<QAbstractButton>(designName).isChecked();
}

unsigned InsertDialog::colour(const char *designName) const
{
    return m_controls.get<ColourPicker>(designName).colour();
}

void InsertDialog::requestClose()
{
    // The close is queued, so it runs after the current handler returns and the accept functions
    // can still read controls after asking for it; acceptFlash relies on this.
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

using platform::Result;

// Inserts a snippet and asks for the close; a snippet that cannot go in leaves the dialog open.
Result<void> insertAndClose(InsertDialog &d, ScintillaEditor &editor, const QByteArray &snippet)
{
    // The result goes back to the 按钮1 handler in runInsertDialog, which shows any error.
    Result<void> inserted = InsertAtCaret(editor, snippet);
    if (inserted)
        d.requestClose();
    return inserted;
}

Result<void> acceptImage(InsertDialog &d, ScintillaEditor &editor)
{
    return insertAndClose(d, editor, BuildImageSnippet(d.text("图片地址1"), d.text("图片边框1")));
}

Result<void> acceptLink(InsertDialog &d, ScintillaEditor &editor)
{
    return insertAndClose(d, editor,
                          BuildLinkSnippet(d.text("超链接地址1"), d.text("字号1"),
                                           d.colour("颜色选择器1"), d.text("链接文字1")));
}

Result<void> acceptText(InsertDialog &d, ScintillaEditor &editor)
{
    return insertAndClose(d, editor, BuildTextSnippet(d.text("长文本1")));
}

Result<void> acceptFlash(InsertDialog &d, ScintillaEditor &editor)
{
    // Two steps around a close request: the request is posted, so the radio buttons can
    // still be read after it, and as exactly one is selected exactly one snippet goes in.
    Result<void> inserted;
    if (d.isSelected("单选框1"))
        inserted =
            InsertAtCaret(editor, BuildFlashSnippet(d.text("宽度编辑框1"), d.text("高度编辑框1"),
                                                    d.text("swf地址1"), true));
    if (!inserted)
        return inserted;
    d.requestClose();
    // The second radio button builds the same snippet from the same three fields, with false as
    // the last argument.
    if (d.isSelected("单选框2"))
        inserted =
            InsertAtCaret(editor, BuildFlashSnippet(d.text("宽度编辑框1"), d.text("高度编辑框1"),
                                                    d.text("swf地址1"), false));
    if (inserted)
        d.requestClose();
    return inserted;
}

Result<void> acceptMusic(InsertDialog &d, ScintillaEditor &editor)
{
    return insertAndClose(d, editor, BuildMusicSnippet(d.text("音乐地址编辑框1")));
}

Result<void> acceptEmbedPage(InsertDialog &d, ScintillaEditor &editor)
{
    return insertAndClose(
        d, editor,
        BuildEmbedPageSnippet(d.text("嵌入编辑框1"), d.text("宽编辑框2"), d.text("高编辑框3")));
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
        // Returning false lets the press still reach the box, which then places its caret in the
        // emptied text.
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                box->clear();
        return false;
    }
};

void prepareLink(InsertDialog &d)
{
    auto &box = d.controls().get<QLineEdit>("链接文字1");
    // The filter is the box's child, so it is deleted with the box.
    box.installEventFilter(new EmptyOnPress(&box));
}

} // namespace

const std::vector<InsertDialogKind> &insertDialogKinds()
{
    // Each kind gives the dialog's object name, a design name, its design function, its accept
    // function and an optional prepare step; only LinkDialog has one. The table is built once.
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

void runInsertDialog(const InsertDialogKind &kind, ScintillaEditor &editor,
                     platform::MessageBoxes &messages, QWidget *parent)
{
    InsertDialog dialog(kind.design(), parent);
    dialog.setObjectName(QString::fromUtf8(kind.name));
    if (kind.prepare)
        kind.prepare(dialog);
    QObject::connect(&dialog.controls().get<QAbstractButton>("按钮1"), &QAbstractButton::clicked,
                     &dialog, [&dialog, &editor, &messages, accept = kind.accept] {
                         // Fields are converted again on every click, so edits since a failed
                         // attempt are read.
                         Result<void> inserted = dialog.convertFields();
                         if (inserted)
                             inserted = accept(dialog, editor);
                         if (!inserted)
                             messages.showError(dialog.windowTitle(), inserted.error().message);
                     });
    // exec returns when the posted close runs or the user closes the dialog.
    dialog.exec();
}
