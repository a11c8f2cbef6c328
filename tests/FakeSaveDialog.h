#pragma once

#include "platform/CapturedTextBox.h"
#include "platform/SaveFileDialog.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Answers the save dialog as a user would: each answer is a path to confirm, or a null
// string for Cancel.
class FakeSaveDialog : public platform::SaveFileDialog
{
public:
    QList<QString> answers;
    QList<platform::SaveDialogSettings> opened; // the settings as each opening saw them
    QList<QByteArray> capturedAtOpening;        // what 编辑框1 held at each opening
    QWidget *owner = nullptr;
    platform::CapturedTextBox *capturedTextBox = nullptr;

    bool open(platform::SaveDialogSettings &settings, QWidget *ownerWindow) override
    {
        opened << settings;
        owner = ownerWindow;
        if (capturedTextBox)
            capturedAtOpening << capturedTextBox->text();
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isNull())
            return false;
        settings.fileName = answer;
        return true;
    }
};

// The bytes of a file, or a marker that no page can equal.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
