#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace platform {
class ScintillaEditor;
}

// 插入网络音乐: one address box and the player's two options. 确定 (or Enter) inserts the player
// for the address at the editor's caret as one undo step and closes; an address it refuses
// leaves the editor alone and the dialog open with the reason under the box. Nothing here
// goes to the network.
class NetMusicDialog : public QDialog
{
    Q_OBJECT

public:
    NetMusicDialog(platform::ScintillaEditor &editor, QWidget *parent);

    void accept() override;

private:
    void showRefusal(const QString &reason);

    platform::ScintillaEditor &m_editor;
    QLineEdit *m_address = nullptr;
    QCheckBox *m_autoplay = nullptr;
    QCheckBox *m_small = nullptr;
    QLabel *m_refusal = nullptr;
};

// Opens the dialog over `parent`, application-modal, and returns after it has closed.
void runNetMusicDialog(platform::ScintillaEditor &editor, QWidget *parent);
