// What 论坛代码 costs:
// - converting a 1 MB post to Discuz! code (target ≤ 100 ms), beside the floor every converter
//   pays on the same bytes, the tag scan alone, as a ratio measured in the same run;
// - rendering that code as the forum does (what 从论坛代码导入 and the preview do);
// - the window's update after a key on a 50 KB post (target ≤ 100 ms): conversion, the code
//   box, the list, the byte count and the preview page, the browser's own work apart.
// Prints median [min..max] of the runs. Run on demand:
// `QT_QPA_PLATFORM=offscreen build/bench/ohe_forumcode_bench [--runs N]`.

#include "check/ForumCode.h"
#include "check/TagScanner.h"
#include "document/WorkFolder.h"
#include "platform/ScintillaEditor.h"
#include "ui/editor/CodeEditorSetup.h"
#include "ui/windows/ForumCodeWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A post as members build them: paragraphs of coloured and sized text, pictures, links,
// lists, a table, players and the positioned blocks the code cannot carry; repeated to `bytes`.
QByteArray post(qsizetype bytes)
{
    const QByteArray part =
        "<p align=\"center\"><font color=\"#ff0000\" size=\"5\" face=\"楷体\"><b>春江潮水连海平，"
        "海上明月共潮生。</b></font></p>\n"
        "<p "
        "style=\"text-align:left;font-size:14px;color:rgb(51,51,51)\">"
        "滟滟随波千万里，何处春江无月明。"
        "<a href=\"http://example.com/page?a=1&amp;b=2\">链接</a>&nbsp;&nbsp;<i>江流宛转</i></p>\n"
        "<img src=\"http://example.com/pic.jpg\" width=\"800\" height=\"600\"><br>\n"
        "<ul><li>一</li><li>二</li></ul><hr>\n"
        "<table width=\"500\" bgcolor=\"#eeeeee\"><tr><td width=\"100\">甲</td><td colspan=\"2\">乙"
        "</td></tr></table>\n"
        "<div style=\"position:absolute;left:10px;top:20px;background:url(bg.jpg)\">背景</div>\n"
        "<audio src=\"http://example.com/song.mp3\" controls autoplay loop></audio>\n"
        "<!-- 注释 --><span style=\"filter:blur(1px)\">滤镜</span>\n";
    QByteArray text;
    text.reserve(bytes + part.size());
    while (text.size() < bytes)
        text += part;
    return text;
}

struct Figures
{
    double median, min, max;
};

Figures measure(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void print(const char *what, const Figures &f, const char *target)
{
    std::printf("%-46s %8.1f ms [%.1f..%.1f]  %s\n", what, f.median, f.min, f.max, target);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int runs = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    const QByteArray large = post(1 << 20);
    qsizetype sink = 0;
    const Figures scan = measure(runs, [&] { sink += qsizetype(scanTags(large).size()); });
    QByteArray code;
    const Figures convert = measure(runs, [&] { code = convertToForumCode(large).code; });
    const Figures render =
        measure(runs, [&] { sink += renderForumCode(code, ForumCodeUse::Import).size(); });
    print("tag scan of a 1 MB post (floor)", scan, "");
    print("HTML -> code, 1 MB post", convert, "target <= 100 ms");
    std::printf("%-46s %8.2fx\n", "  conversion / tag scan", convert.median / scan.median);
    print("code -> HTML as the forum renders, 1 MB post", render, "");

    QTemporaryDir folder;
    WorkFolder workFolder(folder.path());
    platform::ScintillaEditor editor;
    ConfigureCodeEditor(editor);
    editor.replaceAllRaw(post(50 * 1024));
    ForumCodeWindow window(nullptr, QStringLiteral("bench"), editor, workFolder);
    window.refresh();
    int key = 0;
    const Figures update = measure(runs, [&] {
        // A key typed in the middle, then the update the pause brings.
        editor.setCaretPosition(editor.length() / 2);
        editor.addText(QByteArray(1, char('a' + key++ % 26)));
        window.refresh();
    });
    print("window update after a key, 50 KB post", update, "target <= 100 ms");
    return sink == -1;
}
