/*
 * Gathers every finding for a fragment (structure findings, the forum post checks, the forum
 * filter and the length check), then orders them, merges repeats and numbers their lines.
 * checkFragment does all of it in one process. It cuts the text at its first NUL and scans tags
 * and lines once, for both the structure check and the rest. completeFindings does only the second
 * half, for structure findings made elsewhere, and rescans the fragment itself. findingsReport
 * turns the result into the text shown to the user.
 */
#include "check/FragmentCheck.h"

#include "check/ForumChecks.h"
#include "check/ForumFilter.h"
#include "check/ForumLength.h"
#include "check/LineIndex.h"
#include "check/StructureCheck.h"
#include "check/TagScanner.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

std::vector<Finding> complete(const QByteArray &fragment, const std::vector<ScannedTag> &tags,
                              const LineIndex &lines, std::vector<Finding> findings,
                              const PlayableFormats &formats, const ForumProfile &profile)
{
    std::vector<Finding> forum = checkForumPost(fragment, tags, formats);
    findings.insert(findings.end(), std::make_move_iterator(forum.begin()),
                    std::make_move_iterator(forum.end()));
    std::vector<Finding> filter = checkForumFilter(fragment, profile.software);
    findings.insert(findings.end(), std::make_move_iterator(filter.begin()),
                    std::make_move_iterator(filter.end()));
    if (std::optional<Finding> tooLong = checkForumLength(fragment, profile))
        findings.push_back(std::move(*tooLong));

    // Sorted by start, then by kind. The stable sort keeps findings equal in both in the order
    // they were appended: structure, forum post, filter, length. std::unique below merges only
    // neighbours, and this order is what makes findings alike in start and kind neighbours.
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

} // namespace

QByteArray fragmentToCheck(const QByteArray &editorText)
{
    // What the page would hold: the capture for preview and save ends at a NUL.
    const void *nul = std::memchr(editorText.constData(), '\0', size_t(editorText.size()));
    // Only the tail is cut, so positions stay the editor's: "ab\0cd" becomes "ab". Text without a
    // NUL is returned whole.
    return nul ? editorText.left(static_cast<const char *>(nul) - editorText.constData())
               : editorText;
}

std::vector<Finding> completeFindings(const QByteArray &fragment, std::vector<Finding> structure,
                                      const PlayableFormats &formats, const ForumProfile &profile)
{
    // Tags and lines are rebuilt here from the fragment, while the structure findings keep their
    // byte positions. The fragment must therefore be the one those findings were made from, as
    // fragmentToCheck gives it.
    return complete(fragment, scanTags(fragment), LineIndex(fragment), std::move(structure),
                    formats, profile);
}

std::vector<Finding> checkFragment(const QByteArray &editorText, const PlayableFormats &formats,
                                   const ForumProfile &profile)
{
    const QByteArray fragment = fragmentToCheck(editorText);
    const std::vector<ScannedTag> tags = scanTags(fragment);
    // LineIndex keeps a reference to its text, so `fragment` is declared before `lines` and
    // outlives it.
    const LineIndex lines(fragment);
    return complete(fragment, tags, lines, checkStructure(fragment, tags, lines), formats, profile);
}

QString findingsReport(const std::vector<Finding> &findings, int maxListed)
{
    if (findings.empty())
        return QStringLiteral("没有发现问题。");
    QStringList lines;
    lines << QStringLiteral("发现 %1 处问题：").arg(findings.size());
    // For example, 5 findings with maxListed 3 give the count line, three finding lines and a last
    // line counting the 2 left over. With maxListed 0 none is listed and the last line counts them
    // all.
    for (size_t i = 0; i < findings.size() && int(i) < maxListed; ++i) {
        lines << QStringLiteral("第 %1 行：%2").arg(findings[i].line).arg(findings[i].message);
    }
    if (int(findings.size()) > maxListed)
        lines << QStringLiteral("……另有 %1 处没有列出，编辑框里都已标出。")
                     .arg(int(findings.size()) - maxListed);
    return lines.join(QLatin1Char('\n'));
}
