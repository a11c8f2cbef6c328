/*
 * Records each line's start in one pass; lineOf binary-searches those starts, and lineEnd trims a
 * line's break bytes. The index keeps a reference to the text, which must outlive it.
 */
#include "check/LineIndex.h"

#include <algorithm>

LineIndex::LineIndex(const QByteArray &text) : m_text(text)
{
    m_starts.push_back(0);
    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            m_starts.push_back(i + 1);
        } else if (data[i] == '\r') {
            // CR LF is one break: "a\r\nb" gives starts 0 and 3, not 0, 2 and 3.
            if (i + 1 < size && data[i + 1] == '\n')
                ++i;
            m_starts.push_back(i + 1);
        }
    }
}

int LineIndex::lineOf(qsizetype position) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return int(after - m_starts.begin()) - 1;
}

qsizetype LineIndex::lineEnd(int line) const
{
    qsizetype end = line + 1 < lineCount() ? m_starts[size_t(line) + 1] : m_text.size();
    while (end > m_starts[size_t(line)] && (m_text[end - 1] == '\n' || m_text[end - 1] == '\r'))
        --end;
    return end;
}
