/*
 * Holds the main window's fixed design as data, plus the about box's words and the maker's
 * address. `mainWindowDesign()` builds the design once on first call and hands out the same object
 * each time: a caption, two sizes and one row per control. `pictureButtonRow()` lists the picture
 * buttons in the order the Alt+digit keys use them. Every name in that list is the name of a
 * `Picture` row in the design, so the two must change together.
 */
#include "MainWindowDesign.h"

#include <QStringList>

namespace {

// Short aliases keep each design row on one line.
constexpr ControlKind Captioned = ControlKind::CaptionedPictureButton;
constexpr ControlKind Picture = ControlKind::PictureButton;

// Glued to the neighbouring literals at compile time, so the caption and the about text always
// carry the same value; a `#define` ignores the anonymous namespace around it.
#define MAKER_CONTACT "86001234"

} // namespace

// The function-local static is built once on first call, and the language makes that first build
// thread-safe. The eighth value in each row is 0 on the picture buttons, labels and hidden rows,
// and runs from 1 on the last row (代码编辑框1) up to 19 on 保存文本1.
const WindowDesign &mainWindowDesign()
{
    // Focus places follow the list from its last row towards its first.
    static const WindowDesign design{
        " OstrelHTML简易代码编辑器  Harrowby音画论坛  制作：Ostrel QQ：" MAKER_CONTACT,
        QSize(750, 500),
        QSize(750, 525),
        {
            {"保存通用对话框1", ControlKind::SaveDialog, 416, 432, 26, 26, false, 0, nullptr,
             nullptr},
            {"保存文本1", Captioned, 640, 203, 75, 28, true, 19, "保存文本", "保存文本"},
            {"实时预览1", Captioned, 638, 153, 75, 28, true, 18, "实时预览", "实时预览"},
            {"编辑框1", ControlKind::HiddenEditBox, 360, 429, 48, 24, false, 0, nullptr, nullptr},
            {"编辑框换行", Captioned, 640, 91, 75, 28, true, 17, "编辑框换行", "编辑框换行"},
            {"段落按钮1", Captioned, 550, 91, 75, 28, true, 16, "段 落", "插入段落"},
            {"下划线按钮1", Captioned, 463, 91, 75, 28, true, 15, "下划线", "插入下划线"},
            {"空格按钮1", Captioned, 376, 91, 75, 28, true, 14, "空 格", "插入空格"},
            {"斜体按钮1", Captioned, 202, 91, 75, 28, true, 13, "斜 体", "插入斜体"},
            {"粗体按钮1", Captioned, 115, 91, 75, 28, true, 12, "粗 体", "插入粗体"},
            {"嵌入按钮1", Captioned, 28, 91, 75, 28, true, 11, "嵌入网页", "嵌入网页"},
            {"换行符按钮1", Captioned, 289, 91, 75, 28, true, 10, "换行符", "插入换行"},
            {"透明标签1", ControlKind::TransparentLabel, 417, 368, 128, 72, true, 0,
             "程序制作：Ostrel\r\n\r\n界面设计：晓风\r\n\r\n2011年8月14日", nullptr,
             SongFont | Engraved},
            {"超级链接框1", ControlKind::HyperlinkLabel, 39, 428, 320, 24, true, 0,
             "Harrowby音画论坛 HTML简易代码编辑器", nullptr},
            {"清空代码1", Captioned, 529, 305, 75, 28, true, 9, "清空代码", "清空代码"},
            {"全选复制1", Captioned, 421, 305, 75, 28, true, 8, "全选复制", "全选复制文本"},
            {"恢复按钮1", Captioned, 529, 253, 75, 28, true, 7, "恢 复", "恢复文本"},
            {"撤销按钮1", Captioned, 421, 253, 75, 28, true, 6, "撤 销", "撤销文本"},
            {"删除按钮1", Captioned, 529, 203, 75, 28, true, 5, "删 除", "删除文本"},
            {"粘贴按钮1", Captioned, 421, 203, 75, 28, true, 4, "粘 贴", "粘贴文本"},
            {"剪切按钮1", Captioned, 529, 153, 75, 28, true, 3, "剪 切", "剪切文本"},
            {"复制按钮1", Captioned, 421, 153, 75, 28, true, 2, "复 制", "复制文本"},
            {"关于按钮3", Picture, 596, 41, 76, 33, true, 0, "关 于", "软件介绍", HandCursor},
            {"全屏DIV按钮2", Picture, 507, 41, 90, 33, true, 0, "全屏DIV", "插入全屏DIV",
             HandCursor},
            {"音乐按钮1", Picture, 416, 41, 92, 33, true, 0, "音 乐", "插入音乐", HandCursor},
            {"flash按钮1", Picture, 319, 41, 98, 33, true, 0, "FLASH", "插入flash"},
            {"文字按钮1", Picture, 230, 41, 90, 33, true, 0, "文 字", "插入文字"},
            {"超链接按钮1", Picture, 128, 41, 103, 33, true, 0, "超链接", "插入超链接"},
            {"图片按钮1", Picture, 43, 41, 86, 33, true, 0, "图 片", "插入图片", HandCursor},
            {"代码编辑框1", ControlKind::CodeEditor, 42, 152, 320, 254, true, 1, nullptr, nullptr},
        },
    };
    // A reference to the static, so it stays valid until the program ends.
    return design;
}

const std::vector<const char *> &pictureButtonRow()
{
    // Ordered by the buttons' x in the design (43, 128, 230, 319, 416, 507, 596), so index 0 is
    // the leftmost button and Alt+1 reaches it.
    static const std::vector<const char *> row{"图片按钮1",  "超链接按钮1", "文字按钮1",
                                               "flash按钮1", "音乐按钮1",   "全屏DIV按钮2",
                                               "关于按钮3"};
    return row;
}

QString aboutCaption()
{
    return QStringLiteral("软件说明");
}

QString aboutText()
{
    // Each paragraph carries its own four-space indent because the join below adds only line
    // breaks.
    const QStringList paragraphs{
        QStringLiteral("    软件介绍："),
        QStringLiteral(
            "    本软件绝无病毒，请放心使用。个别杀毒软件（例如某些国产杀毒软件）可能会误报，"
            "遇到这种情况请在杀毒软件中选择忽略或允许运行，或者暂时关闭杀毒软件。"
            "本软件为绿色软件，解压后即可直接运行，删除后不留任何痕迹。"
            "本软件使用 C++ 语言和 Qt 界面库编写。"),
        QStringLiteral(
            "    软件界面全部图形化设计，方便对代码不熟悉的朋友使用，轻点鼠标即可完成代码编写。"),
        QStringLiteral("    新增功能："),
        QStringLiteral(
            "    新增【实时预览】功能，方便在操作过程中实时检测代码查看效果。"
            "代码完成后点击【全选复制】按钮即可到论坛发帖。（记住勾选  发帖选项： Html代码）"),
        QStringLiteral("    新增【保存文本】按钮，做好后可以直接点击保存您的代码，方便以后使用。"
                       "保存格式分别为文本文档TXT、网页文件HTML、所有格式*.*。"),
        QStringLiteral("    特别感谢Harrowby音画论坛管理员晓风为本软件精心设计了全部界面图片。"),
        QStringLiteral("    软件设计：Ostrel（QQ：" MAKER_CONTACT
                       "）  界面设计：晓风（QQ：86005678）"),
        QStringLiteral("    音画素材：http://www.example.com/sucai/  "
                       "作者主页：http://www.example.com/ostrel/"),
        QStringLiteral("    音画教程：http://www.example.com/jiaocheng/  "
                       "Harrowby音画论坛：http://bbs.example.com/"),
        QStringLiteral("    2011年8月15日"),
    };
    // Two CR LF pairs leave a blank line between paragraphs, the same line breaks the design's
    // transparent label uses.
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

QString makerAddress()
{
    return QStringLiteral("http://www.example.com/ostrel/");
}
