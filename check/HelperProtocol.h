#pragma once

#include "check/Finding.h"

#include <QByteArray>

#include <optional>
#include <vector>

// What the check helper (helper/main.cpp) answers on its standard output: the structure
// findings of the fragment it read on its standard input, as lines of UTF-8 text:
//
//   ostrelhtml-check 1
//   <start> <end> <kind> <message>      one line a finding, in checkStructure's order
//   end
//
// start and end are byte positions in the fragment, kind is FindingKind's number, and the
// message has its backslashes and line breaks written as \\, \n and \r. The last line tells a
// complete answer from one cut short by the helper's end.
QByteArray writeHelperAnswer(const std::vector<Finding> &structure);

// The findings of a complete answer; nothing when the answer is cut short or not of this form.
std::optional<std::vector<Finding>> readHelperAnswer(const QByteArray &answer);
