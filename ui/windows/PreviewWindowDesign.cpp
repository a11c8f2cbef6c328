#include "PreviewWindowDesign.h"

const WindowDesign &previewWindowDesign()
{
    // Focus places follow the list from its last row towards its first.
    static const WindowDesign design{
        "实时预览",
        QSize(494, 371),
        QSize(500, 400),
        {
            {"互联网浏览器1", ControlKind::WebBrowser, 6, 0, 481, 336, true, 2, nullptr, nullptr},
            {"超级按钮1", ControlKind::CaptionedPictureButton, 406, 340, 75, 28, true, 1,
             "关闭窗口", "关闭窗口"},
            // Shown only when there is something to say about this preview.
            {"提示标签1", ControlKind::Label, 6, 338, 394, 32, false, 0, nullptr, nullptr},
        },
    };
    return design;
}
