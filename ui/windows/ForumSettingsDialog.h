#pragma once

#include "check/ForumProfile.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

// 论坛设置: the forum the post is for, as the checker measures and filters it: its post length
// limit in bytes (0 for none), its character set and its software.
class ForumSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    ForumSettingsDialog(const ForumProfile &profile, QWidget *parent);

    ForumProfile profile() const;

private:
    QSpinBox *m_maxBytes = nullptr;
    QComboBox *m_encoding = nullptr;
    QComboBox *m_software = nullptr;
};

// Opens the dialog over `parent` with the saved profile, application-modal; on 确定 saves
// what it shows. True when it saved.
bool runForumSettingsDialog(QWidget *parent);
