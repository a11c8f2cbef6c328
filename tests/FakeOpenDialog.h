#pragma once

#include "platform/OpenFileDialog.h"

#include <QList>
#include <QString>

// Answers the open dialog as a user would: each answer is a path, or a null string for
// Cancel; no answer left is Cancel too.
class FakeOpenDialog : public platform::OpenFileDialog
{
public:
    QList<QString> answers;
    QList<platform::OpenDialogSettings> opened; // the settings as each opening saw them

    QString open(const platform::OpenDialogSettings &settings, QWidget *) override
    {
        opened << settings;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};
