#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// What the program hands its clipboard helper (ostrelhtml-clipboard) at its end: the text it
// put on the clipboard and the text of the primary selection it set, each only when it still
// held it. Plain Qt Core, so the helper links nothing of the program's.
struct KeptClipboard
{
    std::optional<QString> clipboard;
    std::optional<QString> selection;

    bool isEmpty() const { return !clipboard && !selection; }
};

// Down the helper's standard input: a first line naming the format, then each text as a line
// "clipboard N" or "selection N" followed by its N bytes of UTF-8 and a line end.
QByteArray encodeKeptClipboard(const KeptClipboard &kept);
// Nothing for input that is not exactly that.
std::optional<KeptClipboard> decodeKeptClipboard(const QByteArray &input);

} // namespace platform
