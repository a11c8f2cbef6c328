#pragma once

#include <QString>

// The members' guide, docs/使用说明.md: installed among the package's documents
// (share/doc/ostrelhtml/ beside the program's bin/), or in the source tree the build came
// from. Empty when neither is there. `programFolder` empty: the running program's folder.
QString guideFile(const QString &programFolder = QString());
