#include "check/FragmentCheck.h"

#include "check/ForumChecks.h"
#include "check/LineIndex.h"
#include "check/StructureCheck.h"
#include "check/TagScanner.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

std::vector<Finding> checkFragment(const QByteArray &editorText, const PlayableFormats &formats)
{
    // What the page would hold: the capture for preview and save ends at a NUL.
    const void *nul = std::memchr(editorText.constData(), '\0', size_t(editorText.size()));
    const QByteArray fragment =
        nul ? editorText.left(static_cast<const char *>(nul) - editorText.constData()) : editorText;

    const std::vector<ScannedTag> tags = scanTags(fragment);
    const LineIndex lines(fragment);
    std::vector<Finding> findings = checkStructure(fragment, tags, lines);
    std::vector<Finding> forum = checkForumPost(fragment, tags, formats);
    findings.insert(findings.end(), std::make_move_iterator(forum.begin()),
                    std::make_move_iterator(forum.end()));

    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.start != b.start ? a.start < b.start : a.kind < b.kind;
    });
    // One problem reported by several diagnostics is listed once.
    findings.erase(std::unique(findings.begin(), findings.end(),
                               [](const Finding &a, const Finding &b) {
                                   return a.start == b.start && a.end == b.end && a.kind == b.kind;
                               }),
                   findings.end());
    for (Finding &f : findings)
        f.line = lines.lineOf(f.start) + 1;
    return findings;
}

QString findingsReport(const std::vector<Finding> &findings, int maxListed)
{
    if (findings.empty())
        return QStringLiteral("没有发现问题。");
    QStringList lines;
    lines << QStringLiteral("发现 %1 处问题：").arg(findings.size());
    for (size_t i = 0; i < findings.size() && int(i) < maxListed; ++i) {
        const QString &message = findings[i].message;
        lines << QStringLiteral("第 %1 行：%2")
                     .arg(findings[i].line)
                     .arg(message.left(message.indexOf(QStringLiteral("："))));
    }
    if (int(findings.size()) > maxListed)
        lines << QStringLiteral("……另有 %1 处没有列出，编辑框里都已标出。")
                     .arg(int(findings.size()) - maxListed);
    return lines.join(QLatin1Char('\n'));
}
