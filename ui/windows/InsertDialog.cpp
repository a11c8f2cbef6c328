#include "InsertDialog.h"

#include "InsertDialogDesigns.h"
#include "platform/EightBitText.h"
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
    setWindowModality(Qt::ApplicationModal);
    if (parent)
        setWindowIcon(parent->windowIcon());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    applyWindowDesign(this, design);
    m_controls = buildControls(this, design);
    for (const ControlDesign &c : design.controls)
        if (c.focusPlace == 1)
            control(c.qName())->setFocus(Qt::ActiveWindowFocusReason);

    connect(&m_controls.get<QAbstractButton>("按钮2"), &QAbstractButton::clicked, this,
            &InsertDialog::requestClose);
}

QByteArray InsertDialog::text(const char *designName) const
{
    QWidget *box = m_controls.find(QString::fromUtf8(designName));
    if (!box || !(qobject_cast<QLineEdit *>(box) || qobject_cast<MultiLineEditBox *>(box)))
        qFatal("no edit box %s", designName);
    return platform::toEightBit(editBoxText(box)).value_or(QByteArray());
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
    box.installEventFilter(new EmptyOnPress(&box));
}

} // namespace

const std::vector<InsertDialogKind> &insertDialogKinds()
{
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
    InsertDialog dialog(kind.design(), parent);
    dialog.setObjectName(QString::fromUtf8(kind.name));
    if (kind.prepare)
        kind.prepare(dialog);
    QObject::connect(&dialog.controls().get<QAbstractButton>("按钮1"), &QAbstractButton::clicked,
                     &dialog, [&dialog, &editor, accept = kind.accept] { accept(dialog, editor); });
    dialog.exec();
}
