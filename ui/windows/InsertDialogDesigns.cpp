/*
 * Builds the six insert dialogs' designs as constant data, each made once on its first call and
 * then shared by reference for the rest of the run. A small helper turns each outer window size
 * into a client size, and each dialog is one table of control rows. Each row gives a design name,
 * a kind, a position and size in the client area, and then further settings. InsertDialog builds a
 * fresh window from one of these designs every time a dialog opens, so the designs themselves
 * never change; a handler finds its fields by the design names given here.
 */
#include "InsertDialogDesigns.h"

namespace {

// Short aliases so that each control row in the tables below fits on one line.
constexpr ControlKind Edit = ControlKind::EditBox;
constexpr ControlKind Label = ControlKind::Label;
constexpr ControlKind Transparent = ControlKind::TransparentLabel;
constexpr ControlKind Button = ControlKind::PushButton;
constexpr ControlKind Radio = ControlKind::RadioButton;
constexpr ControlKind Picker = ControlKind::ColourPicker;

// A dialog's frame is 3 pixels on each side and its title bar 26 pixels high.
QSize clientSizeOf(QSize outer)
{
    // For example, the image dialog's outer 380 × 174 gives a client area of 374 × 145. The 6 is
    // the two side frames, and the 29 is the 26-pixel title bar plus the bottom frame.
    return outer - QSize(6, 29);
}

// Keeps both sizes, the client size derived from `outer` and `outer` itself, and moves the control
// rows into the design without copying them.
WindowDesign dialog(const char *caption, QSize outer, std::vector<ControlDesign> controls)
{
    return WindowDesign{caption, clientSizeOf(outer), outer, std::move(controls)};
}

} // namespace

const WindowDesign &imageDialogDesign()
{
    // A function-local static: it is built on the first call, with initialisation that is safe
    // across threads, and every later call returns the same object.
    static const WindowDesign design = dialog(
        "插入图片", QSize(380, 174),
        {
            {"透明标签1", Transparent, 40, 24, 64, 16, true, 0, "图片地址：", nullptr, Engraved},
            {"图片地址1", Edit, 112, 20, 224, 20, true, 1, "http://", nullptr},
            {"透明标签2", Transparent, 40, 64, 64, 16, true, 0, "图片边框：", nullptr},
            {"图片边框1", Edit, 112, 60, 56, 20, true, 2, "0", nullptr, Centred},
            {"按钮1", Button, 72, 96, 75, 28, true, 3, "确定", nullptr},
            {"按钮2", Button, 216, 96, 80, 28, true, 4, "取 消", nullptr},
        });
    return design;
}

const WindowDesign &linkDialogDesign()
{
    // Its edit boxes start with an address prefix, the size 4 and some link text, and the picker's
    // starting colour is given as a 0x00BBGGRR value, the same order in which colour() hands it
    // out.
    static const WindowDesign design =
        dialog("超链接窗口", QSize(380, 211),
               {
                   {"标签1", Label, 25, 16, 64, 24, true, 0, "网页地址：", nullptr},
                   {"超链接地址1", Edit, 96, 16, 216, 20, true, 1, "http://", nullptr},
                   {"标签3", Label, 25, 56, 56, 24, true, 0, "文字大小：", nullptr},
                   {"字号1", Edit, 98, 60, 40, 20, true, 5, "4", nullptr, Centred},
                   {"标签4", Label, 172, 56, 64, 24, true, 0, "文字颜色：", nullptr},
                   // Red 255, green 80, blue 128.
                   {"颜色选择器1", Picker, 256, 56, 56, 24, true, 3, nullptr, nullptr, NoFlags,
                    0x008050FF},
                   {"标签2", Label, 25, 101, 64, 24, true, 0, "链接文本：", nullptr},
                   {"链接文字1", Edit, 96, 101, 216, 20, true, 2, "文本", nullptr, SongFont},
                   {"按钮1", Button, 80, 139, 75, 28, true, 4, "确 定", nullptr},
                   {"按钮2", Button, 216, 139, 80, 28, true, 6, "取 消", nullptr},
               });
    return design;
}

const WindowDesign &textDialogDesign()
{
    // The only field is one multi-line edit box that starts empty, so OK with nothing typed
    // reaches the handler with empty text.
    static const WindowDesign design =
        dialog("插入文本", QSize(380, 199),
               {
                   {"标签1", Label, 16, 13, 56, 24, true, 0, "输入文本：", nullptr},
                   {"长文本1", Edit, 88, 13, 248, 96, true, 1, "", nullptr, MultiLine | SongFont},
                   {"按钮1", Button, 80, 127, 79, 28, true, 2, "确 定", nullptr},
                   {"按钮2", Button, 216, 127, 80, 28, true, 3, "取 消", nullptr},
               });
    return design;
}

const WindowDesign &flashDialogDesign()
{
    // 单选框1 starts checked and 单选框2 does not; the height and width fields start at 300 and 200.
    static const WindowDesign design =
        dialog("插入SWF", QSize(380, 223),
               {
                   {"标签1", Label, 24, 16, 56, 24, true, 0, "SWF地址：", nullptr},
                   {"swf地址1", Edit, 88, 20, 224, 20, true, 1, "http://", nullptr},
                   {"标签3", Label, 24, 64, 40, 24, true, 0, "高度：", nullptr},
                   {"高度编辑框1", Edit, 88, 68, 56, 20, true, 5, "300", nullptr, Centred},
                   {"标签4", Label, 172, 64, 40, 24, true, 0, "宽度：", nullptr},
                   {"宽度编辑框1", Edit, 240, 68, 56, 20, true, 6, "200", nullptr, Centred},
                   {"标签2", Label, 24, 104, 56, 24, true, 0, "是否透明：", nullptr},
                   {"单选框1", Radio, 120, 104, 80, 24, true, 2, "是", nullptr, Checked},
                   {"单选框2", Radio, 224, 104, 80, 24, true, 3, "否", nullptr},
                   {"按钮1", Button, 72, 144, 70, 28, true, 4, "确 定", nullptr},
                   {"按钮2", Button, 216, 140, 80, 32, true, 7, "取 消", nullptr},
               });
    return design;
}

const WindowDesign &musicDialogDesign()
{
    // Has one field, the address edit box, besides 按钮1 and 按钮2, which InsertDialog uses as OK and
    // Cancel.
    static const WindowDesign design =
        dialog("插入音乐", QSize(380, 155),
               {
                   {"标签1", Label, 40, 20, 56, 24, true, 0, "音乐地址：", nullptr},
                   {"音乐地址编辑框1", Edit, 112, 24, 216, 20, true, 1, "http://", nullptr},
                   {"按钮1", Button, 88, 72, 70, 28, true, 2, "确 定", nullptr},
                   {"按钮2", Button, 216, 72, 80, 28, true, 3, "取 消", nullptr},
               });
    return design;
}

const WindowDesign &embedPageDialogDesign()
{
    // Its width and height fields start at 1000 and 500, centred in their boxes.
    static const WindowDesign design =
        dialog("嵌入网页", QSize(380, 215),
               {
                   {"标签1", Label, 16, 20, 88, 24, true, 0, "嵌入页面地址：", nullptr},
                   {"嵌入编辑框1", Edit, 104, 24, 232, 20, true, 1, "http://", nullptr},
                   {"标签2", Label, 64, 68, 40, 24, true, 0, "宽度：", nullptr},
                   {"宽编辑框2", Edit, 104, 72, 80, 20, true, 2, "1000", nullptr, Centred},
                   {"标签3", Label, 210, 68, 40, 24, true, 0, "高度：", nullptr},
                   {"高编辑框3", Edit, 256, 72, 80, 20, true, 3, "500", nullptr, Centred},
                   {"按钮1", Button, 79, 128, 70, 28, true, 4, "确 定", nullptr},
                   {"按钮2", Button, 215, 128, 80, 28, true, 5, "取 消", nullptr},
               });
    return design;
}
