#pragma once

#include "check/Finding.h"
#include "check/PlayableFormats.h"
#include "check/TagScanner.h"

#include <vector>

// The checks of what a forum post needs: Flash that plays nowhere, hidden music that starts
// by itself, addresses still empty or placeholders or pasted onto another, media the preview cannot
// play. Findings come without line numbers.
std::vector<Finding> checkForumPost(const QByteArray &text, const std::vector<ScannedTag> &tags,
                                    const PlayableFormats &formats);
