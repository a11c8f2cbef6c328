#pragma once

#include "check/Finding.h"
#include "check/PlayableFormats.h"

#include <QByteArray>

#include <vector>

// Checks a forum post's fragment: its HTML structure through libtidy, as the body of the page
// that BuildPage makes, and what a forum post needs. The fragment is the editor's document
// (UTF-8) as it stands, so positions and lines are the editor's own and no text is converted;
// like the page's capture, the check ends at a NUL. The text is only read.
//
// A plain function of its arguments, safe to run on any thread. Findings are in document
// order.
std::vector<Finding> checkFragment(const QByteArray &editorText,
                                   const PlayableFormats &formats = PlayableFormats());

// The findings as one Chinese message, a line each with the message's summary, the part
// before its first "：" ("第 3 行：<div> 没有关闭"); at most `maxListed` are listed, and a
// last line says how many more there are.
QString findingsReport(const std::vector<Finding> &findings, int maxListed);
