#pragma once

#include "platform/FolderDialog.h"

#include <QList>
#include <QString>

// Answers the folder dialog as a user would: each answer is a folder, or a null string for
// Cancel; no answer left is Cancel too.
class FakeFolderDialog : public platform::FolderDialog
{
public:
    QList<QString> answers;
    QStringList titles; // as each opening saw them

    QString chooseFolder(const QString &title, const QString &, QWidget *) override
    {
        titles << title;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};
