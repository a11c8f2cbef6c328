#pragma once

#include <QByteArray>

#include <vector>

// Where each line of a text starts, with line ends as the editor counts them: "\r\n", "\n"
// and a lone "\r" each end one line.
class LineIndex
{
public:
    explicit LineIndex(const QByteArray &text);

    int lineCount() const { return int(m_starts.size()); }
    // 0-based line of a byte position.
    int lineOf(qsizetype position) const;
    qsizetype lineStart(int line) const { return m_starts[size_t(line)]; }
    // The position of the line's end, before its line-end bytes.
    qsizetype lineEnd(int line) const;

private:
    const QByteArray &m_text;
    std::vector<qsizetype> m_starts;
};
