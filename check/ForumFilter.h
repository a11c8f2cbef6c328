#pragma once

#include "check/Finding.h"
#include "check/ForumProfile.h"

#include <QByteArray>

#include <vector>

// What the forum software does to a post written in HTML before readers see it, as findings
// where the post will change: a script it removes, forum codes ([b], [url]…[/url], [img]…)
// and smiley codes (":)", ":P"…) that it turns into markup of its own even with HTML on, and
// the parts it drops. Line breaks need no finding: with HTML on the forum leaves them as they
// are, so they mean what they mean in the preview.
//
// For Discuz! X this follows source/function/function_discuzcode.php, discuzcode(), with HTML
// on and the forum's defaults (forum codes, smilies and [img] allowed), the smilies of a new
// installation, and source/function/function_post.php, checkbbcodes(), which leaves forum
// codes alone in a post without "[/" or "[hr]". A forum's own extra codes, its limit on
// smilies per post and the jammer option are its settings, not seen here.
//
// A plain function of its arguments, safe on any thread. The text is the editor's UTF-8;
// findings are in document order, with their lines.
std::vector<Finding> checkForumFilter(const QByteArray &editorText,
                                      ForumSoftware software = ForumSoftware::DiscuzX);
