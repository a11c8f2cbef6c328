#pragma once

#include <QByteArray>

// The texts that the snippet buttons insert, as 8-bit (GBK) text.
namespace FixedSnippets {

extern const QByteArray LineBreak;     // 编辑框换行
extern const QByteArray BreakTag;      // 换行符按钮1
extern const QByteArray Bold;          // 粗体按钮1
extern const QByteArray Italic;        // 斜体按钮1
extern const QByteArray Space;         // 空格按钮1
extern const QByteArray Underline;     // 下划线按钮1
extern const QByteArray Paragraph;     // 段落按钮1
extern const QByteArray FullScreenDiv; // 全屏DIV按钮2: a picture wall of four images

// The opening tag of the positioned block, with its trailing blank; the embed-page snippet
// uses it too.
extern const QByteArray PositionedDivOpen;

// "图片地址": the placeholder of the DIV template's pictures, which the user replaces with a
// picture address and the checker points out while it stands.
extern const QByteArray PicturePlaceholder;

} // namespace FixedSnippets
