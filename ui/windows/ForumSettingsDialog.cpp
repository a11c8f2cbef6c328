/*
 * Builds the 论坛设置 dialog from a ForumProfile and reads a new profile back from its controls;
 * runForumSettingsDialog opens it with the saved profile and saves the result only when the dialog
 * is accepted.
 */
#include "ForumSettingsDialog.h"

#include "ui/design/ControlFactory.h"
#include "ui/editor/ForumSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

ForumSettingsDialog::ForumSettingsDialog(const ForumProfile &profile, QWidget *parent)
    : QDialog(parent, SmallDialogFlags)
{
    setUpSmallDialog(*this, QStringLiteral("论坛设置"), QStringLiteral("论坛设置"));

    m_maxBytes = new QSpinBox(this);
    m_maxBytes->setObjectName(QStringLiteral("上限1"));
    m_maxBytes->setAccessibleName(QStringLiteral("帖子长度上限"));
    // The range starts at 0, which the spin box shows as 不限; refresh treats 0 the same way, since
    // it checks the limit only when maxBytes is above 0.
    m_maxBytes->setRange(0, std::numeric_limits<int>::max());
    m_maxBytes->setSingleStep(1000);
    m_maxBytes->setSuffix(QStringLiteral(" 字节"));
    m_maxBytes->setSpecialValueText(QStringLiteral("不限"));
    // Without group separators, 10000 shows as "10000 字节".
    m_maxBytes->setGroupSeparatorShown(false);
    m_maxBytes->setValue(profile.maxBytes);

    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("论坛编码1"));
    m_encoding->setAccessibleName(QStringLiteral("论坛编码"));
    // Each item's data holds the enum as an int; findData selects the item that matches the
    // profile, and profile() casts it back.
    m_encoding->addItem(QStringLiteral("GBK"), int(ForumProfile::Encoding::Gbk));
    m_encoding->addItem(QStringLiteral("UTF-8"), int(ForumProfile::Encoding::Utf8));
    m_encoding->setCurrentIndex(m_encoding->findData(int(profile.encoding)));

    m_software = new QComboBox(this);
    m_software->setObjectName(QStringLiteral("论坛程序1"));
    m_software->setAccessibleName(QStringLiteral("论坛程序"));
    // With only one item, profile() always reads DiscuzX, whatever software the given profile
    // held.
    m_software->addItem(QStringLiteral("Discuz! X"), int(ForumSoftware::DiscuzX));

    QLabel *note = messageLine(QStringLiteral("0 表示不限长度。Discuz! X 默认上限 10000 字节，"
                                              "按论坛的编码计算。"),
                               QString(), this);
    note->setWordWrap(true);

    QDialogButtonBox *buttons = okCancelButtons(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("上限(&L)："), m_maxBytes);
    form->addRow(QStringLiteral("论坛编码(&E)："), m_encoding);
    form->addRow(QStringLiteral("论坛程序(&S)："), m_software);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take the layout's size and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_maxBytes->setFocus();
}

ForumProfile ForumSettingsDialog::profile() const
{
    ForumProfile profile;
    profile.maxBytes = m_maxBytes->value();
    profile.encoding = ForumProfile::Encoding(m_encoding->currentData().toInt());
    profile.software = ForumSoftware(m_software->currentData().toInt());
    return profile;
}

bool runForumSettingsDialog(QWidget *parent)
{
    // exec blocks until the dialog closes; a cancel returns false and the saved profile stays as
    // it was.
    ForumSettingsDialog dialog(savedForumProfile(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    saveForumProfile(dialog.profile());
    return true;
}
