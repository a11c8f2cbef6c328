// Start-up and idle memory: the program against the bare window, each start a fresh process
// watched from outside on the X server.

#include "BenchSupport.h"

// The main window's Chinese texts drawn with Qt's fonts (the picture buttons' captions are
// part of their pictures), as ohe_floor --labels reads them.
std::string writeLabelFile(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("labels.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const ControlDesign &c : mainWindowDesign().controls) {
        if (c.kind != ControlKind::CaptionedPictureButton &&
            c.kind != ControlKind::TransparentLabel && c.kind != ControlKind::HyperlinkLabel)
            continue;
        QString text = c.qText();
        text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        file.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(c.left)
                       .arg(c.top)
                       .arg(c.width)
                       .arg(c.height)
                       .arg((c.flags & SongFont) ? 1 : 0)
                       .arg(text)
                       .toUtf8());
    }
    return path.toStdString();
}

void measureStartUp(Report &report, int runs, const QString &folder)
{
    StartWatch watch;
    std::string why;
    if (!watch.open(&why)) {
        report.addRow("start-up", "not measured: " + why);
        return;
    }
    const WindowDesign &design = mainWindowDesign();
    const ControlDesign *editor = design.find(QStringLiteral("代码编辑框1"));
    std::vector<std::string> floorArgs{
        OHE_FLOOR_FILE,
        "--size",
        std::to_string(design.clientSize.width()),
        std::to_string(design.clientSize.height()),
        "--outer",
        std::to_string(design.outerSize.width()),
        std::to_string(design.outerSize.height()),
        "--editor",
        std::to_string(editor->left),
        std::to_string(editor->top),
        std::to_string(editor->width),
        std::to_string(editor->height),
    };
    std::vector<std::string> floorZhArgs = floorArgs;
    floorZhArgs.push_back("--labels");
    floorZhArgs.push_back(writeLabelFile(folder));

    struct Kind
    {
        const char *name;
        std::vector<std::string> argv;
        std::vector<std::string> env;
        Sample frame, cpu, pss, rss;
        bool oldDrafts = false; // a state folder of OldDrafts drafts, made afresh each start
    };
    // What years of crashes and kills could leave: drafts no copy holds, all to be removed.
    constexpr int OldDrafts = 10000;
    const QString draftState = QDir(folder).filePath(QStringLiteral("old-drafts-state"));
    const auto leaveOldDrafts = [&] {
        const QString drafts = QDir(draftState).filePath(QStringLiteral("ostrelhtml"));
        QDir().mkpath(drafts);
        for (int i = 0; i < OldDrafts; ++i) {
            QFile file(QDir(drafts).filePath(QStringLiteral("draft-old-%1.txt").arg(i)));
            if (!file.exists() && file.open(QIODevice::WriteOnly))
                file.write("<p>old</p>");
        }
    };
    std::vector<Kind> kinds{
        {"bare window (floor)", floorArgs, environmentWith(), {}, {}, {}, {}},
        {"program", {OHE_PROGRAM_FILE}, environmentWith(), {}, {}, {}, {}},
        {"floor + the main window's Chinese texts as labels",
         floorZhArgs,
         environmentWith(),
         {},
         {},
         {},
         {}},
        {"program, 10,000 old drafts in its state folder",
         {OHE_PROGRAM_FILE},
         environmentWith("XDG_STATE_HOME=" + draftState.toStdString()),
         {},
         {},
         {},
         {},
         true},
        {"program, old mode (OpenGL at start)",
         {OHE_PROGRAM_FILE},
         environmentWith(std::string(OldModeVariable) + "=1"),
         {},
         {},
         {},
         {}},
    };
    // The first start of each kind only fills the page cache.
    for (Kind &k : kinds) {
        if (k.oldDrafts)
            leaveOldDrafts();
        watch.measure(k.argv, k.env, &why);
    }
    for (int i = 0; i < runs; ++i) {
        // Rotate the order so that drift on a shared machine hits every kind alike.
        for (size_t j = 0; j < kinds.size(); ++j) {
            Kind &k = kinds[(i + j) % kinds.size()];
            if (k.oldDrafts)
                leaveOldDrafts();
            const auto f = watch.measure(k.argv, k.env, &why);
            if (!f) {
                std::fprintf(stderr, "a start failed: %s\n", why.c_str());
                continue;
            }
            k.frame.add(f->frameMs);
            k.cpu.add(f->cpuMs);
            k.pss.add(f->pssMiB);
            k.rss.add(f->rssMiB);
        }
    }
    const Kind &floor = kinds[0], &program = kinds[1], &floorZh = kinds[2], &oldDrafts = kinds[3],
               &old = kinds[4];
    if (floor.frame.empty() || program.frame.empty()) {
        report.addRow("start-up", "failed", "", false);
        return;
    }
    report.addRow("start-up, spawn to first frame on the X server", "");
    for (const Kind &k : kinds)
        report.addRow(std::string("  ") + k.name, k.frame.spread("%.0f", "ms"));
    report.addRatioRow("  program / floor", program.frame.median() / floor.frame.median(), 1.15);
    if (!oldDrafts.frame.empty())
        report.addRatioRow("  program with 10,000 old drafts / program",
                           oldDrafts.frame.median() / program.frame.median(), 1.1);
    report.addRow("CPU time to first frame, for reference", "");
    for (const Kind &k : kinds)
        report.addRow(std::string("  ") + k.name, k.cpu.spread("%.0f", "ms"));
    report.addRow("idle memory (PSS)", "");
    for (const Kind &k : kinds)
        report.addRow(std::string("  ") + k.name, k.pss.spread("%.1f", "MiB"));
    if (!floorZh.pss.empty())
        report.addRatioRow("  program / (floor + Chinese labels)",
                           program.pss.median() / floorZh.pss.median(), 1.05);
    if (!old.pss.empty())
        report.addRow("  program / old mode, for reference",
                      format("%.2f x", program.pss.median() / old.pss.median()));
    // PSS shares a library's pages among all processes that map it, the machine's other
    // programs included; RSS does not depend on them.
    report.addRow("idle memory (RSS), for reference", "");
    for (const Kind &k : kinds)
        report.addRow(std::string("  ") + k.name, k.rss.spread("%.1f", "MiB"));
}
