// 我的片段 on a library of 600 snippets of 1 MB each: what opening the window and filtering
// through every text cost in time and in this process's peak memory, beside an empty library
// in the same run.

#include "BenchSupport.h"
#include "document/SnippetLibrary.h"
#include "platform/FolderDialog.h"
#include "ui/windows/SnippetLibraryWindow.h"

#include <QLineEdit>

#include <unistd.h>

namespace {

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
qint64 statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n);
    return -1;
}

// Starts counting the peak afresh from what the process holds now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct LibraryFigures
{
    double openMs = 0, filterMs = 0;
    double openPeakMiB = 0, filterPeakMiB = 0;
};

LibraryFigures openLibrary(MainWindow &window, const QString &folder)
{
    // Nothing here fails, so no box is shown and no folder asked for.
    platform::SystemMessageBoxes boxes;
    platform::SystemFolderDialog folders;
    LibraryFigures f;
    const qint64 before = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    auto library =
        std::make_unique<SnippetLibraryWindow>(window.editor(), boxes, folders, &window, folder);
    library->open();
    QCoreApplication::processEvents();
    f.openMs = timer.nsecsElapsed() / 1e6;
    f.openPeakMiB = (statusKb("VmHWM:") - before) / 1024.0;

    // Words no snippet holds: every text is read once.
    resetPeak();
    timer.restart();
    library->findChild<QLineEdit *>(QStringLiteral("片段筛选1"))
        ->setText(QStringLiteral("没有这些字"));
    QCoreApplication::processEvents();
    f.filterMs = timer.nsecsElapsed() / 1e6;
    f.filterPeakMiB = (statusKb("VmHWM:") - before) / 1024.0;
    library->close();
    return f;
}

} // namespace

void measureSnippetLibrary(Report &report, MainWindow &window, int runs)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    constexpr int Snippets = 600;
    const QString large = root.filePath(QStringLiteral("large")),
                  empty = root.filePath(QStringLiteral("empty"));
    for (const QString &folder : {large, empty}) {
        QDir().mkpath(folder);
        // An index marks the first use as done: no starting templates.
        QFile index(QDir(folder).filePath(SnippetLibrary::indexFileName()));
        if (!index.open(QIODevice::WriteOnly))
            return;
    }
    // Valid UTF-8 of just under the largest size a snippet may have, Chinese and ASCII.
    const QByteArray line = QStringLiteral("<p>春江潮水连海平，海上明月共潮生。abc</p>\n").toUtf8();
    QByteArray text = line.repeated(int(SnippetLibrary::MaxSnippetBytes / line.size()));
    for (int i = 0; i < Snippets; ++i) {
        QFile file(
            QDir(large).filePath(QStringLiteral("片段%1.html").arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            report.addRow("我的片段", "not measured: the library could not be written");
            return;
        }
    }
    text.clear();

    Sample openLarge, openEmpty, filterLarge, peakOpen, peakFilter;
    openLibrary(window, large); // fills the page cache
    for (int i = 0; i < runs; ++i) {
        openEmpty.add(openLibrary(window, empty).openMs);
        const LibraryFigures f = openLibrary(window, large);
        openLarge.add(f.openMs);
        filterLarge.add(f.filterMs);
        peakOpen.add(f.openPeakMiB);
        peakFilter.add(f.filterPeakMiB);
    }
    report.addRow("我的片段 on 600 snippets of 1 MB", "");
    report.addRow("  opens, empty library", openEmpty.spread("%.0f", "ms"));
    report.addRow("  opens, 600 x 1 MB", openLarge.spread("%.0f", "ms"));
    report.addRow("  peak memory added by opening", peakOpen.spread("%.1f", "MiB"), "<= 16 MiB",
                  peakOpen.median() <= 16);
    report.addRow("  filter through every text", filterLarge.spread("%.0f", "ms"));
    report.addRow("  peak memory added by that filter", peakFilter.spread("%.1f", "MiB"),
                  "<= 16 MiB", peakFilter.median() <= 16);
}
