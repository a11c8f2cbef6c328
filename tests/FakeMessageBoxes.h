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
    };
    QList<Shown> shown;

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

    // Questions asked, and the answers to give, by index (-1: 取消); 取消 when none is left.
    struct Asked
    {
        QString caption;
        QString text;
        QStringList answers;
    };
    QList<Asked> asked;
    QList<int> answers;
    int ask(const QString &caption, const QString &text, const QStringList &choices) override
    {
        asked.append({caption, text, choices});
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }
};
