#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Message boxes block the caller until answered, so tests replace them.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // OK button only, no icon; blocks every window of the program.
    virtual void showPlain(const QString &caption, const QString &text) = 0;
    // OK button only, with the warning icon.
    virtual void showError(const QString &caption, const QString &text) = 0;
    // A question with the warning icon: one button for each answer, then 取消. Gives the
    // index of the answer chosen, or -1 for 取消 (and for Esc or the close box).
    virtual int ask(const QString &caption, const QString &text, const QStringList &answers) = 0;
    // A question with the warning icon, answered with "打开" (true) or 取消 (false, also Esc
    // and the default), for a step that could lose the user's bytes.
    bool askToOpen(const QString &caption, const QString &text)
    {
        return ask(caption, text, {QStringLiteral("打开")}) == 0;
    }
};

class SystemMessageBoxes : public MessageBoxes
{
public:
    void showPlain(const QString &caption, const QString &text) override;
    void showError(const QString &caption, const QString &text) override;
    int ask(const QString &caption, const QString &text, const QStringList &answers) override;
};

} // namespace platform
