#pragma once

#include "platform/ShellOpener.h"

#include <QList>
#include <QUrl>

// Records the addresses the program would have handed to the desktop.
class FakeShellOpener : public platform::ShellOpener
{
public:
    bool succeed = true;
    QList<QUrl> opened;

    bool open(const QUrl &address) override
    {
        opened.append(address);
        return succeed;
    }
};
