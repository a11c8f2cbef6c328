#pragma once

#include <QString>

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
    // A question with the warning icon, answered with "打开" (true) or "取消" (false, also Esc
    // and the default), for a step that could lose the user's bytes.
    virtual bool askToOpen(const QString &caption, const QString &text) = 0;
};

class SystemMessageBoxes : public MessageBoxes
{
public:
    void showPlain(const QString &caption, const QString &text) override;
    void showError(const QString &caption, const QString &text) override;
    bool askToOpen(const QString &caption, const QString &text) override;
};

} // namespace platform
