#pragma once

#include "platform/MessageBoxes.h"

#include <QStringList>

// Records what the program would have shown instead of blocking on a real box.
class FakeMessageBoxes : public platform::MessageBoxes
{
public:
    struct Shown
    {
        bool error;
        QString caption;
        QString text;
        bool question = false;
    };
    QList<Shown> shown;
    // The answers askToOpen gives, in turn; "取消" when none is left.
    QList<bool> answers;

    QStringList errors() const
    {
        QStringList texts;
        for (const Shown &s : shown)
            if (s.error)
                texts << s.text;
        return texts;
    }

    void showPlain(const QString &caption, const QString &text) override
    {
        shown.append({false, caption, text});
    }
    void showError(const QString &caption, const QString &text) override
    {
        shown.append({true, caption, text});
    }
    bool askToOpen(const QString &caption, const QString &text) override
    {
        shown.append({false, caption, text, true});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
};
