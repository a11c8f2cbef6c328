// The preview: click to the page's pixels, cold and warm, and the memory of the whole process
// tree, in fresh programs in the new and the old mode.

#include "BenchSupport.h"
#include "ProcessTree.h"

// ---------------------------------------------------------------------------------------
// Child: previews in one program process, new or old mode by the environment.

// The probe the post carries: a block of this colour, 200 x 40 pixels.
constexpr QRgb ProbeColour = 0x3060C0;

// Whether the browser's place on the X server shows the page: the probe block whole and the
// Chinese text's dark strokes.
bool pagePainted(PreviewWindow &preview)
{
    QWidget *place = preview.control(QStringLiteral("互联网浏览器1"));
    if (!place || !preview.windowHandle() || !preview.windowHandle()->isExposed())
        return false;
    const QPoint at = place->mapTo(&preview, QPoint(0, 0));
    const QImage shot =
        preview.screen()
            ->grabWindow(preview.winId(), at.x(), at.y(), place->width(), place->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    int probe = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            probe += (line[x] & 0xFFFFFF) == ProbeColour;
            dark += qGray(line[x]) < 64;
        }
    }
    return probe >= 200 * 40 && dark > 200;
}

// Clicks 实时预览1 and returns the time from the click to the page painted on the X server,
// or -1. `whileOpen` runs once the page is painted, before the window is closed.
double timePreviewClick(MainWindow &window, const std::function<void()> &whileOpen)
{
    qint64 paintedAt = 0;
    QTimer poll;
    poll.setInterval(4);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        if (!preview || paintedAt || !pagePainted(*preview))
            return;
        paintedAt = nowNs();
        poll.stop();
        if (whileOpen)
            whileOpen();
        preview->reject();
    });
    // A page that never paints is given up after 30 s.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget()))
            preview->reject();
    });
    auto *button = qobject_cast<QAbstractButton *>(window.control(QStringLiteral("实时预览1")));
    poll.start();
    giveUp.start(30000);
    const qint64 clickedAt = nowNs();
    button->click(); // returns once the preview window has closed
    return paintedAt > 0 ? (paintedAt - clickedAt) / 1e6 : -1;
}

// A typical post (Chinese text, a picture from the web, not reachable here) and the probe.
void insertTypicalPost(MainWindow &window)
{
    InsertAtCaret(
        window.editor(),
        platform::toEightBit(
            QStringLiteral(
                "<P align=center><FONT size=4 color=#FF5080>春江花月夜</FONT></P>\r\n"
                "<P>春江潮水连海平，海上明月共潮生。滟滟随波千万里，何处春江无月明！</P>\r\n"
                "<DIV style=\"width:200px;height:40px;background:#3060C0\"></DIV>\r\n"
                "<IMG src=\"http://127.0.0.1:9/pic.jpg\" border=0>\r\n"))
            .value());
}

// Starts the program in this fresh process, lets it rest, and runs `measure` with the
// typical post in the editor and the process's PSS in KiB before the post.
int withTypicalPost(int argc, char **argv, const std::function<int(MainWindow &, qint64)> &measure)
{
    prepareProcess(QStringLiteral(OHE_BENCH_PROGRAM_FOLDER));
    QApplication app(argc, argv);
    platform::setBrowserModuleFile(QStringLiteral(OHE_BROWSER_MODULE_FILE));
    ProgramStart program;
    program.create();
    MainWindow &window = *program.window;
    waitUntilExposed(window);
    settleFor(300);
    const qint64 idlePss = smapsRollup(QCoreApplication::applicationPid(), "Pss:");

    QTemporaryDir folder;
    window.workFolder().moveTo(folder.path());
    insertTypicalPost(window);
    const int result = measure(window, idlePss);
    std::fflush(stdout);
    return result;
}

// Prints "<cold ms> <idle PSS KiB> <program PSS KiB, preview open> <helpers PSS KiB, preview
// open> <warm ms>...".
int runPreviewChild(int warmRuns, int argc, char **argv)
{
    return withTypicalPost(argc, argv, [warmRuns](MainWindow &window, qint64 idlePss) {
        qint64 programPss = -1, helpersPss = -1;
        const double cold = timePreviewClick(window, [&] {
            settleFor(1000);
            programPss = smapsRollup(QCoreApplication::applicationPid(), "Pss:");
            helpersPss = descendantsPss();
        });
        std::string line = format("%.1f", cold) + format(" %.0f", double(idlePss)) +
                           format(" %.0f", double(programPss)) +
                           format(" %.0f", double(helpersPss));
        for (int i = 0; i < warmRuns; ++i) {
            settleFor(200);
            line += format(" %.1f", timePreviewClick(window, {}));
        }
        std::printf("%s\n", line.c_str());
        return 0;
    });
}

// Prints "<program PSS KiB> <helpers PSS KiB>" with 跟随预览 open on the same post as the
// modal preview's child, once it has shown the page and rested as long.
int runFollowMemoryChild(int argc, char **argv)
{
    return withTypicalPost(argc, argv, [](MainWindow &window, qint64) {
        window.followPreview().open();
        FollowPreviewWindow *follow = window.followPreview().window();
        QElapsedTimer waited;
        waited.start();
        while (follow && !(follow->refreshCount() > 0 && follow->isIdle()) &&
               waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!follow || !follow->isIdle()) {
            std::printf("-1 -1\n");
            return 1;
        }
        settleFor(1000);
        std::printf("%lld %lld\n",
                    static_cast<long long>(smapsRollup(QCoreApplication::applicationPid(), "Pss:")),
                    static_cast<long long>(descendantsPss()));
        return 0;
    });
}

void measurePreview(Report &report, int runs, int warmRuns)
{
    struct Mode
    {
        const char *name;
        std::string env;
        Sample cold, warm, idlePss, programPss, helpersPss, treePss;
    } modes[2] = {{"program", {}, {}, {}, {}, {}, {}, {}},
                  {"old mode", std::string(OldModeVariable) + "=1", {}, {}, {}, {}, {}, {}}};
    Sample followTreePss;
    for (int i = 0; i < runs; ++i) {
        // 跟随预览 on the same post, between the modal runs.
        if (const auto child = spawnChild({"--follow-memory"}, {})) {
            const std::vector<double> v = numbers(*child);
            if (v.size() == 2 && v[0] >= 0)
                followTreePss.add((v[0] + v[1]) / 1024);
            else
                std::fprintf(stderr, "a 跟随预览 run failed\n");
        }
        for (int j = 0; j < 2; ++j) {
            Mode &m = modes[(i + j) % 2];
            std::vector<std::string> env;
            if (!m.env.empty())
                env.push_back(m.env);
            const auto child = spawnChild({"--preview", std::to_string(warmRuns)}, env);
            const std::vector<double> v = child ? numbers(*child) : std::vector<double>{};
            if (v.size() < 4 || v[0] < 0 || v[2] < 0) {
                std::fprintf(stderr, "a preview run (%s) failed\n", m.name);
                continue;
            }
            m.cold.add(v[0]);
            m.idlePss.add(v[1] / 1024);
            m.programPss.add(v[2] / 1024);
            m.helpersPss.add(v[3] / 1024);
            m.treePss.add((v[2] + v[3]) / 1024);
            for (size_t k = 4; k < v.size(); ++k)
                if (v[k] >= 0)
                    m.warm.add(v[k]);
        }
    }
    const Mode &now = modes[0], &old = modes[1];
    if (now.cold.empty() || old.cold.empty()) {
        report.addRow("preview", "failed", "", false);
        return;
    }
    report.addRow("preview, click to page painted on the X server, cold", "");
    report.addRow("  program", now.cold.spread("%.0f", "ms"));
    report.addRow("  old mode", old.cold.spread("%.0f", "ms"));
    report.addRatioRow("  program / old mode", now.cold.median() / old.cold.median(), 0.8);
    report.addRow("preview, warm (a new window each time), for reference", "");
    report.addRow("  program", now.warm.spread("%.0f", "ms"));
    report.addRow("  old mode", old.warm.spread("%.0f", "ms"));
    report.addRow("PSS of the process tree with the preview open", "");
    report.addRow("  program", now.treePss.spread("%.1f", "MiB"));
    report.addRow("    of which the browser's helper processes",
                  now.helpersPss.spread("%.1f", "MiB"));
    report.addRow("  old mode", old.treePss.spread("%.1f", "MiB"));
    report.addRow("    of which the browser's helper processes",
                  old.helpersPss.spread("%.1f", "MiB"));
    report.addRatioRow("  program / old mode", now.treePss.median() / old.treePss.median(), 0.8);
    if (followTreePss.empty()) {
        report.addRow("PSS of the process tree with 跟随预览 open", "failed", "", false);
        return;
    }
    report.addRow("PSS of the process tree with 跟随预览 open (same post)",
                  followTreePss.spread("%.1f", "MiB"));
    report.addRatioRow("  跟随预览 / the modal preview",
                       followTreePss.median() / now.treePss.median(), 1.1);
}
