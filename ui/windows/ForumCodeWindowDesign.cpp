/*
 * Lays out the 论坛代码 window: each entry gives a control's design name, kind, position, size, a
 * place number, and its text and tip. ForumCodeWindow finds 论坛代码框1, 字节标签1, 无法转换列表1, 状态标签1, 复制按钮1
 * and 论坛预览1 by these names, so a rename here must be made there too.
 */
#include "ForumCodeWindowDesign.h"

const WindowDesign &forumCodeWindowDesign()
{
    // The static local is built once on the first call, and every caller shares that one table.
    static const WindowDesign design{
        "论坛代码",
        QSize(760, 640),
        QSize(766, 669),
        {
            {"论坛代码标签1", ControlKind::Label, 8, 4, 460, 22, true, 0,
             "论坛代码（只读；复制或 Ctrl+C 复制全部）：", nullptr},
            {"论坛代码框1", ControlKind::EditBox, 8, 26, 744, 180, true, 1, nullptr, nullptr,
             MultiLine},
            {"字节标签1", ControlKind::Label, 8, 210, 560, 24, true, 0, nullptr, nullptr},
            {"复制按钮1", ControlKind::PushButton, 672, 209, 80, 26, true, 2, "复制",
             "复制全部论坛代码"},
            {"无法转换标签1", ControlKind::Label, 8, 238, 560, 22, true, 0,
             "无法转换（回车或双击，到编辑框里的位置）：", nullptr},
            {"无法转换列表1", ControlKind::ListBox, 8, 260, 744, 124, true, 3, nullptr, nullptr},
            {"预览标签1", ControlKind::Label, 8, 388, 300, 22, true, 0, "论坛显示效果：", nullptr},
            {"状态标签1", ControlKind::Label, 310, 388, 442, 22, true, 0, nullptr, nullptr},
            {"论坛预览1", ControlKind::WebBrowser, 8, 410, 744, 222, true, 4, nullptr, nullptr},
        },
    };
    return design;
}
