#pragma once

#include "check/Finding.h"
#include "check/LineIndex.h"
#include "check/TagScanner.h"

#include <vector>

// The HTML structure of a fragment as libtidy sees it when the fragment is the body of the
// page that BuildPage makes: unclosed and mismatched tags, unknown tags and attributes,
// broken attribute values and duplicate attributes. Only libtidy's diagnostics and its
// parse tree are read, never its repaired output. Findings come without line numbers.
std::vector<Finding> checkStructure(const QByteArray &fragment, const std::vector<ScannedTag> &tags,
                                    const LineIndex &lines);

// libtidy 5.6 parses nested elements recursively and in time that grows with the square of
// the depth: deeper than this, the structure is not handed to it (see checkStructure).
constexpr int MaxNestingForTidy = 500;
