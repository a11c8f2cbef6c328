// What 查找 / 替换 costs on large documents, with the program's editor settings:
// - typing a pattern into the find box over a 100 MB document: for each keystroke, the time
//   the key's own handling holds the window, the longest stall of the window after it until
//   the matches are counted and marked (a 1 ms heartbeat on the UI thread) with the most CPU
//   time the UI thread spent in one such gap (the part that is this program's own work on a
//   busy machine), and the time until the count is shown;
// - 全部替换 of 100,000 matches in 5 MB, the press to the replaced text, undo apart.
// Prints medians and maxima (each key's figures too with OHE_FIND_BENCH_EACH_KEY=1). Run on
// demand: `xvfb-run -a build/bench/ohe_find_bench [--runs N]`.

#include "platform/ScintillaEditor.h"
#include "ui/editor/CodeEditorSetup.h"
#include "ui/editor/FindReplace.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// HTML lines mixing Chinese and ASCII, numbered, CR LF line ends, up to `bytes`; `lines` is
// how many.
QByteArray document(qint64 bytes, int &lines)
{
    QByteArray text;
    text.reserve(bytes + 200);
    for (lines = 0; text.size() < bytes; ++lines)
        text +=
            QStringLiteral("<P>音画 第%1行 Harrowby 春江潮水连海平</P>\r\n").arg(lines).toUtf8();
    return text;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest gap between ticks of a 1 ms timer on the UI thread, while it runs, and the
// most CPU time the UI thread spent within one gap: on a shared machine a gap may be the
// scheduler's (the thread waited for a core), the CPU within it is this program's own work.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longest = m_busiest = 0;
        m_clock.start();
        m_cpu = threadCpuNs();
        m_timer.start();
    }
    // The longest gap, and the most CPU in one gap, in ms.
    std::pair<double, double> stop()
    {
        m_timer.stop();
        tick();
        return {m_longest, m_busiest};
    }

private:
    void tick()
    {
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
        m_busiest = std::max(m_busiest, double(cpu - m_cpu) / 1e6);
        m_clock.restart();
        m_cpu = cpu;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_cpu = 0;
    double m_longest = 0, m_busiest = 0;
};

void typeKey(QWidget *target, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    // Settings of the benchmark's own, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);

    QWidget window;
    auto *editor = new platform::ScintillaEditor(&window);
    ConfigureCodeEditor(*editor);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.resize(800, 600);
    window.show();
    FindReplace finder(*editor, &window);
    auto *box = finder.findChild<QComboBox *>(QStringLiteral("查找内容"))->lineEdit();
    auto *replaceBox = finder.findChild<QLineEdit *>(QStringLiteral("替换为"));

    // Typing in the find box over 100 MB.
    {
        int lines = 0;
        const QByteArray text = document(100 * 1024 * 1024, lines);
        editor->replaceAllRaw(text);
        QCoreApplication::processEvents();
        std::printf("find in a %.0f MB document, %d runs:\n", double(text.size()) / 1048576, runs);
        const struct
        {
            const char *what;
            QString pattern;
        } patterns[] = {
            {"a pattern with millions of matches", QStringLiteral("音画 第")},
            {"a pattern with one match near the end", QStringLiteral("第%1行").arg(lines - 10)},
        };
        for (const auto &p : patterns) {
            std::vector<double> handling, stall, busy, counted;
            QString status;
            for (int run = 0; run < runs; ++run) {
                editor->setCaretPosition(0);
                finder.openFind();
                box->clear();
                while (finder.isBusy())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                for (const QChar c : p.pattern) {
                    Heartbeat heart;
                    QElapsedTimer clock;
                    clock.start();
                    heart.start();
                    typeKey(box, c);
                    handling.push_back(double(clock.nsecsElapsed()) / 1e6);
                    while (finder.isBusy())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    counted.push_back(double(clock.nsecsElapsed()) / 1e6);
                    const auto [longest, busiest] = heart.stop();
                    stall.push_back(longest);
                    busy.push_back(busiest);
                    if (qEnvironmentVariableIsSet("OHE_FIND_BENCH_EACH_KEY"))
                        std::printf("      key %d: %.1f ms handling, %.1f ms stall (%.1f ms CPU), "
                                    "%.1f ms to count\n",
                                    int(handling.size()), handling.back(), stall.back(),
                                    busy.back(), counted.back());
                }
                status = finder.status();
                finder.closeAndReturn();
            }
            std::printf("  %s (%s):\n", p.what, status.toUtf8().constData());
            std::printf("    key handling          %7.1f ms median, %7.1f ms max\n",
                        median(handling), maximum(handling));
            std::printf("    longest window stall  %7.1f ms median, %7.1f ms max (target < 100)\n",
                        median(stall), maximum(stall));
            std::printf("    UI thread's CPU in one stall %7.1f ms median, %7.1f ms max\n",
                        median(busy), maximum(busy));
            std::printf("    key to count shown    %7.1f ms median, %7.1f ms max\n",
                        median(counted), maximum(counted));
        }
        editor->clear();
        editor->emptyUndoBuffer();
    }

    // 全部替换 of 100,000 matches in 5 MB.
    {
        QByteArray text;
        for (int n = 0; n < 100000; ++n)
            text += QStringLiteral("<P>音画 第%1行 Harrowby 春江潮水</P>\r\n").arg(n).toUtf8();
        editor->replaceAllRaw(text);
        editor->emptyUndoBuffer();
        std::printf("全部替换 in a %.1f MB document, %d runs:\n", double(text.size()) / 1048576,
                    runs);
        std::vector<double> times;
        QString status;
        for (int run = 0; run < runs; ++run) {
            finder.openReplace();
            box->setText(QStringLiteral("音画"));
            replaceBox->setText(QStringLiteral("论坛"));
            while (finder.isBusy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QElapsedTimer clock;
            clock.start();
            finder.replaceAll();
            // The replacement is made on a worker, then applied.
            while (finder.isBusy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            status = finder.status();
            finder.closeAndReturn();
            editor->undo();
        }
        std::printf("  %s: %.1f ms median, %.1f ms max (target < 1000)\n",
                    status.toUtf8().constData(), median(times), maximum(times));
    }
    return 0;
}
