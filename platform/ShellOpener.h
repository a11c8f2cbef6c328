#pragma once

class QUrl;

namespace platform {

// The desktop's "open" for a web address. Opening leaves the process, so tests replace it.
class ShellOpener
{
public:
    virtual ~ShellOpener() = default;
    // Opens the address with the desktop's default handler; true when it was handed over.
    virtual bool open(const QUrl &address) = 0;
};

// The desktop's default handler; failing that, the system's default web browser.
class DesktopShellOpener : public ShellOpener
{
public:
    bool open(const QUrl &address) override;
};

} // namespace platform
