#pragma once

#include "check/Finding.h"
#include "check/ForumProfile.h"
#include "check/PlayableFormats.h"

#include <QByteArray>

#include <vector>

// Checks a forum post's fragment: its HTML structure through libtidy, as the body of the page
// that BuildPage makes, what a forum post needs, its length as the forum counts it and what
// the forum's own filter will change, for the forum the profile describes. The fragment is the
// editor's document (UTF-8) as it stands, so positions and lines are the editor's own and no text
// is converted; like the page's capture, the check ends at a NUL. The text is only read.
//
// A plain function of its arguments, safe to run on any thread. Findings are in document
// order.
std::vector<Finding> checkFragment(const QByteArray &editorText,
                                   const PlayableFormats &formats = PlayableFormats(),
                                   const ForumProfile &profile = ForumProfile());

// checkFragment in two steps, for a structure check made elsewhere (in the check helper's
// process, see BoundedCheck.h): the fragment as the check reads it, then every finding from
// that fragment and its structure findings as checkStructure gives them.
QByteArray fragmentToCheck(const QByteArray &editorText);
std::vector<Finding> completeFindings(const QByteArray &fragment, std::vector<Finding> structure,
                                      const PlayableFormats &formats = PlayableFormats(),
                                      const ForumProfile &profile = ForumProfile());

// The findings as one Chinese message, a line each with the whole message, the fix after
// its first "：" included ("第 3 行：<div> 没有关闭：缺少 </div>"); at most `maxListed` are
// listed, and a last line says how many more there are.
QString findingsReport(const std::vector<Finding> &findings, int maxListed);
