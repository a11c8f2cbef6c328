/*
 * Writes the kept texts as a header line followed by length-prefixed UTF-8 records, clipboard
 * before selection, and parses them back strictly, so any departure from that shape fails the
 * whole input.
 */
#include "KeptClipboard.h"

#include <QList>

namespace platform {

namespace {

constexpr char Header[] = "ostrelhtml-clipboard 1\n";

void appendText(QByteArray &out, const char *name, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    out += name;
    out += ' ';
    out += QByteArray::number(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

} // namespace

QByteArray encodeKeptClipboard(const KeptClipboard &kept)
{
    QByteArray out(Header);
    if (kept.clipboard)
        appendText(out, "clipboard", *kept.clipboard);
    if (kept.selection)
        appendText(out, "selection", *kept.selection);
    return out;
}

std::optional<KeptClipboard> decodeKeptClipboard(const QByteArray &input)
{
    if (!input.startsWith(Header))
        return std::nullopt;
    KeptClipboard kept;
    // sizeof counts the terminating zero, so the scan starts right after the header's line end.
    qsizetype at = qsizetype(sizeof Header - 1);
    while (at < input.size()) {
        const qsizetype lineEnd = input.indexOf('\n', at);
        if (lineEnd < 0)
            return std::nullopt;
        const QList<QByteArray> fields = input.mid(at, lineEnd - at).split(' ');
        bool isNumber = false;
        const qsizetype size = fields.size() == 2 ? fields[1].toLongLong(&isNumber) : -1;
        // With the line end at L, the text fills L+1 to L+size and L+1+size must be a line end
        // inside the input, hence size at most input.size() - L - 2; "clipboard 2\nab\n" passes, a
        // missing final line end fails.
        if (!isNumber || size < 0 || size > input.size() - lineEnd - 2 ||
            input[lineEnd + 1 + size] != '\n')
            return std::nullopt;
        const QString text = QString::fromUtf8(input.constData() + lineEnd + 1, size);
        std::optional<QString> &slot = fields[0] == "clipboard"   ? kept.clipboard
                                       : fields[0] == "selection" ? kept.selection
                                                                  : kept.clipboard;
        // An unknown name, or a second record for a slot already filled, fails the whole input.
        if ((fields[0] != "clipboard" && fields[0] != "selection") || slot)
            return std::nullopt;
        slot = text;
        at = lineEnd + 1 + size + 1;
    }
    return kept;
}

} // namespace platform
