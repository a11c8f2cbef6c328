#pragma once

#include <QString>

namespace platform {

// Windows pages and designs ask for the Song face by the names "宋体", "SimSun" and
// "NSimSun". Where no such face is installed, these calls make the names draw a Song
// (serif) face from fonts-noto-cjk instead of the sans face fontconfig falls back to.

// Before the application object exists: unless FONTCONFIG_FILE is set already, points it
// at the program's fontconfig file (the system configuration plus the aliases), found
// beside the program in the build tree or under share/ when installed. Fontconfig readers
// started later, the preview's browser among them, inherit it. `programDir` empty: the
// folder of the running program.
void useProgramFontconfig(const QString &programDir = QString());

// After the application object exists: the same aliases for Qt's own font matching.
void substituteSongFaces();

// After the application object exists: Han characters that the interface font lacks come
// from the Simplified Chinese face first, whatever the locale. Fontconfig, asked under an
// English or C locale, would offer a Japanese face, and with it Japanese glyph forms. (The
// program's fontconfig file does the same for everything that reads it, the editor and the
// preview included.)
void preferSimplifiedChineseFaces();

} // namespace platform
