#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The check helper, ostrelhtml-check: a small program of ours that checks a fragment's HTML
// structure in a process of its own, so that a fragment that makes the check run away takes
// only the helper's memory and time, never the editor's.

// Where the helper is looked for, in order: beside the program, then where an installed copy
// keeps it.
QStringList checkHelperCandidates();

// The first candidate that is an executable file, or an empty string; with the candidates
// tried in `tried` for the user.
QString findCheckHelper(QStringList *tried = nullptr);

// Makes findCheckHelper answer this one file from now on (tests point it at the helper they
// built, or at a missing one). An empty path restores the search.
void setCheckHelperFile(const QString &file);

} // namespace platform
