/*
 * Writes structure findings as lines of text and reads them back. Escaping keeps each message on
 * one line, so splitting on line breaks recovers the records. The header and footer lines let the
 * reader reject an answer that is cut short or of another form. A finding's line is neither
 * written nor read.
 */
#include "check/HelperProtocol.h"

#include <QList>

namespace {

const QByteArray Header = QByteArrayLiteral("ostrelhtml-check 1");
const QByteArray Footer = QByteArrayLiteral("end");

// Doubling each backslash keeps escapes unambiguous: a message holding a backslash and an 'n' is
// written as three characters and read back as those two, not as a line break.
QByteArray escaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Any escape other than the three written ones, or a backslash at the very end, makes the line
// unreadable, and readHelperAnswer then rejects the whole answer.
std::optional<QByteArray> unescaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

QByteArray writeHelperAnswer(const std::vector<Finding> &structure)
{
    QByteArray out = Header + '\n';
    for (const Finding &f : structure)
        out += QByteArray::number(f.start) + ' ' + QByteArray::number(f.end) + ' ' +
               QByteArray::number(int(f.kind)) + ' ' + escaped(f.message.toUtf8()) + '\n';
    return out + Footer + '\n';
}

std::optional<std::vector<Finding>> readHelperAnswer(const QByteArray &answer)
{
    if (!answer.endsWith('\n'))
        return std::nullopt;
    // Chopping the last line break first keeps split from giving an empty last line, so the footer
    // comes last. For example, "ostrelhtml-check 1\nend\n" gives two lines and no findings.
    const QList<QByteArray> lines = answer.chopped(1).split('\n');
    if (lines.size() < 2 || lines.first() != Header || lines.last() != Footer)
        return std::nullopt;
    std::vector<Finding> findings;
    findings.reserve(size_t(lines.size() - 2));
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        // The writer puts a space before every message, so even an empty message leaves four
        // fields. A message's own spaces give more fields, which is why the message is read from
        // the line, not from these fields.
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() < 4)
            return std::nullopt;
        bool okStart = false, okEnd = false, okKind = false;
        Finding f;
        f.start = fields[0].toLongLong(&okStart);
        f.end = fields[1].toLongLong(&okEnd);
        const int kind = fields[2].toInt(&okKind);
        // Negative starts, ends before starts and kinds outside 0 to UnplayableFormat's number are
        // refused before the cast below.
        if (!okStart || !okEnd || !okKind || f.start < 0 || f.end < f.start || kind < 0 ||
            kind > int(FindingKind::UnplayableFormat))
            return std::nullopt;
        f.kind = FindingKind(kind);
        // Three fields and their three spaces: "12 20 3 msg" gives 2 + 2 + 1 + 3 = 8, and mid(8)
        // is "msg".
        const qsizetype messageAt = fields[0].size() + fields[1].size() + fields[2].size() + 3;
        const std::optional<QByteArray> message = unescaped(lines[i].mid(messageAt));
        if (!message)
            return std::nullopt;
        f.message = QString::fromUtf8(*message);
        findings.push_back(std::move(f));
    }
    return findings;
}
