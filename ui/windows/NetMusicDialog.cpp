/*
 * Asks for a music address and two player options, and builds the player markup with
 * `BuildNetMusicSnippet`. `accept()` converts that markup to the editor's 8-bit text and inserts
 * it at the caret as one undo step. A refused address, text that will not convert or a failed
 * insert each stops the chain. The dialog then stays open, shows the message under the address box
 * and selects the address for retyping. Only a full success closes it.
 */
#include "NetMusicDialog.h"

#include "platform/EightBitText.h"
#include "snippets/NetMusic.h"
#include "ui/design/ControlFactory.h"
#include "ui/editor/EditorOperations.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// `m_editor` is only a reference, so the editor must outlive the dialog.
NetMusicDialog::NetMusicDialog(platform::ScintillaEditor &editor, QWidget *parent)
    : QDialog(parent, SmallDialogFlags), m_editor(editor)
{
    setUpSmallDialog(*this, QStringLiteral("插入网络音乐"), QStringLiteral("插入网络音乐"));

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("音乐地址1"));
    m_address->setAccessibleName(QStringLiteral("音乐地址"));
    m_address->setPlaceholderText(
        QStringLiteral("网易云音乐或QQ音乐的歌曲/歌单/专辑链接，或音乐文件地址"));
    m_address->setMinimumWidth(420);

    m_autoplay = new QCheckBox(QStringLiteral("自动播放"), this);
    m_autoplay->setObjectName(QStringLiteral("自动播放1"));
    // Autoplay starts ticked and the small player starts unticked.
    m_autoplay->setChecked(true);
    QLabel *autoplayNote = messageLine(QStringLiteral("浏览器可能要等读者点一下页面才开始播放。"),
                                       QStringLiteral("自动播放说明1"), this);
    autoplayNote->setContentsMargins(22, 0, 0, 0); // under the box's text, not its tick
    m_small = new QCheckBox(QStringLiteral("小尺寸（网站 32 像素高的播放条）"), this);
    m_small->setObjectName(QStringLiteral("小尺寸1"));

    m_refusal = refusalLabel(QStringLiteral("拒绝说明1"), this);

    QDialogButtonBox *buttons = okCancelButtons(this);
    // The reason belongs to the address it was given for.
    connect(m_address, &QLineEdit::textEdited, m_refusal, &QWidget::hide);

    auto *form = new QFormLayout;
    auto *addressLabel = new QLabel(QStringLiteral("地址(&A)："), this);
    addressLabel->setBuddy(m_address);
    form->addRow(addressLabel, m_address);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_refusal);
    layout->addWidget(m_autoplay);
    layout->addWidget(autoplayNote);
    layout->addWidget(m_small);
    layout->addWidget(buttons);
    // A fixed-size layout lets the window grow when the refusal line appears and shrink again when
    // editing hides it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_address->setFocus();
}

// Reached by 确定 or Enter. Each check returns early without calling the base `accept()`, which
// keeps the dialog open.
void NetMusicDialog::accept()
{
    NetMusicOptions options;
    options.autoplay = m_autoplay->isChecked();
    options.small = m_small->isChecked();
    // The options are read at the moment of accepting, so ticking a box after a refusal counts on
    // the next try.
    const NetMusicSnippet snippet = BuildNetMusicSnippet(m_address->text(), options);
    if (!snippet.isAccepted()) {
        showRefusal(snippet.refusal);
        return;
    }
    // Into the editor as every snippet goes: 8-bit text, with what GBK lacks as references.
    const platform::Result<QByteArray> text = platform::toEightBit(snippet.markup);
    if (!text) {
        showRefusal(text.error().message);
        return;
    }
    // The editor is touched only here, after the markup and its conversion have both succeeded.
    const platform::Result<void> inserted = insertAtCaretAsOneStep(m_editor, *text);
    if (!inserted) {
        showRefusal(inserted.error().message);
        return;
    }
    QDialog::accept();
}

// The leading `::` calls the free helper of the same name instead of recursing into this member.
void NetMusicDialog::showRefusal(const QString &reason)
{
    ::showRefusal(*m_refusal, reason);
    m_address->setFocus();
    // Selected so that typing replaces the refused address; the first edit also hides the reason
    // through the `textEdited` connection.
    m_address->selectAll();
}

// The dialog lives on the stack, and `exec()` blocks until it closes; the result is not returned
// because the dialog has already inserted or done nothing.
void runNetMusicDialog(platform::ScintillaEditor &editor, QWidget *parent)
{
    NetMusicDialog dialog(editor, parent);
    dialog.exec();
}
