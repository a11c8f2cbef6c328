// What 查找 / 替换 costs on large documents, with the program's editor settings:
// - typing a pattern into the find box over a 100 MB document: for each keystroke, the time
//   the key's own handling holds the window, the longest stall of the window after it until
//   the matches are counted and marked (a 1 ms heartbeat on the UI thread) with the most CPU
//   time the UI thread spent in one such gap (the part that is this program's own work on a
//   busy machine), and the time until the count is shown;
// - 全部替换 of 100,000 matches in 5 MB, the press to the replaced text, undo apart;
// - on 50 MB, each in a process of its own against a bare editor holding the same text: the
//   peak memory and the longest stall of 上一个 past the 10,000 counted matches and of
//   全部替换 a -> bb (targets: peak at most 2x the bare editor's, no stall over 200 ms);
// - a runaway pattern, `(a|aa)+$` on 640 lines of `a` and `!`: the time from closing 查找
//   to its worker's end (target 200 ms), and from SIGTERM to the program's exit while such a
//   search runs (target 1 s).
// Prints medians and maxima (each key's figures too with OHE_FIND_BENCH_EACH_KEY=1). Run on
// demand: `xvfb-run -a build/bench/ohe_find_bench [--runs N]`.

#include "BareEditor.h"
#include "platform/ScintillaEditor.h"
#include "platform/TerminationSignals.h"
#include "ui/editor/CodeEditorSetup.h"
#include "ui/editor/FindReplace.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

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

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void waitWhileBusy(const FindReplace &finder)
{
    while (finder.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

QByteArray runawayText()
{
    // Each place stays under the step limit, so only the stop flag and the time limit end it.
    QByteArray text;
    for (int i = 0; i < 640; ++i)
        text += QByteArray(20, 'a') + "!\n";
    return text;
}

// One measurement in a process of its own, so that its peak memory is its own. Prints
// "<peak RSS KiB> <longest stall ms> <status>" or, for "runaway", "<ms to stop>", or, for
// "exit", "searching" once the search runs and then waits for SIGTERM.
int child(const QString &which, int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::quitOnTerminationSignals();
    int lines = 0;
    const QByteArray text = which == QLatin1String("runaway") || which == QLatin1String("exit")
                                ? runawayText()
                                : document(50 * 1024 * 1024, lines);
    QWidget window;
    if (which == QLatin1String("bare")) {
        auto *bare = new QsciScintillaBase(&window);
        configureBareEditor(*bare);
        (new QVBoxLayout(&window))->addWidget(bare);
        window.resize(800, 600);
        window.show();
        bare->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, text.size(), text.constData());
        QCoreApplication::processEvents();
        std::printf("%ld 0 -\n", peakRssKiB());
        return 0;
    }
    auto *editor = new platform::ScintillaEditor(&window);
    ConfigureCodeEditor(*editor);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.resize(800, 600);
    window.show();
    editor->replaceAllRaw(text);
    editor->emptyUndoBuffer();
    QCoreApplication::processEvents();
    FindReplace finder(*editor, &window);
    auto *box = finder.findChild<QComboBox *>(QStringLiteral("查找内容"));
    auto *replaceBox = finder.findChild<QLineEdit *>(QStringLiteral("替换为"));
    if (which == QLatin1String("runaway") || which == QLatin1String("exit")) {
        finder.openFind();
        finder.findChild<QCheckBox *>(QStringLiteral("正则表达式"))->setChecked(true);
        box->setEditText(QStringLiteral("(a|aa)+$"));
        while (QThreadPool::globalInstance()->activeThreadCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (which == QLatin1String("exit")) {
            std::printf("searching\n");
            std::fflush(stdout);
            return app.exec();
        }
        clock.restart();
        finder.closeAndReturn();
        QThreadPool::globalInstance()->waitForDone();
        std::printf("%.1f\n", double(clock.nsecsElapsed()) / 1e6);
        return 0;
    }
    const bool replacing = which == QLatin1String("replaceall");
    if (replacing) {
        finder.openReplace();
        box->setEditText(QStringLiteral("a"));
        replaceBox->setText(QStringLiteral("bb"));
    } else {
        finder.openFind();
        box->setEditText(QStringLiteral("音画 第"));
    }
    waitWhileBusy(finder);
    editor->setCaretPosition(editor->length());
    Heartbeat heart;
    heart.start();
    if (replacing)
        finder.replaceAll();
    else
        finder.findPrevious();
    waitWhileBusy(finder);
    const double stall = heart.stop().first;
    std::printf("%ld %.1f %s\n", peakRssKiB(), stall, finder.status().toUtf8().constData());
    return 0;
}

// Runs a child measurement and gives its output's words.
QStringList runChild(const QString &which, const char *program)
{
    QProcess p;
    p.start(QString::fromLocal8Bit(program), {QStringLiteral("--child"), which});
    p.waitForFinished(600000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

void boundsAndMemory(const char *program, int runs)
{
    std::printf("on 50 MB, each in a process of its own, %d runs:\n", runs);
    std::vector<double> bare, previous, replaced, previousStall, replacedStall, stop, exitMs;
    QString previousStatus, replacedStatus;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(runChild(QStringLiteral("bare"), program).value(0).toDouble() / 1024);
        QStringList v = runChild(QStringLiteral("previous"), program);
        previous.push_back(v.value(0).toDouble() / 1024);
        previousStall.push_back(v.value(1).toDouble());
        previousStatus = v.mid(2).join(QLatin1Char(' '));
        v = runChild(QStringLiteral("replaceall"), program);
        replaced.push_back(v.value(0).toDouble() / 1024);
        replacedStall.push_back(v.value(1).toDouble());
        replacedStatus = v.mid(2).join(QLatin1Char(' '));
        stop.push_back(runChild(QStringLiteral("runaway"), program).value(0).toDouble());

        QProcess p;
        p.start(QString::fromLocal8Bit(program),
                {QStringLiteral("--child"), QStringLiteral("exit")});
        p.waitForReadyRead(60000);
        QElapsedTimer clock;
        clock.start();
        p.terminate(); // SIGTERM
        p.waitForFinished(60000);
        exitMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("  bare editor's peak RSS          %7.0f MiB median\n", median(bare));
    std::printf("  上一个 past the cap (%s):\n", previousStatus.toUtf8().constData());
    std::printf("    peak RSS %7.0f MiB median, %.2fx the bare editor's (target <= 2)\n",
                median(previous), median(previous) / median(bare));
    std::printf("    longest stall %7.1f ms median, %7.1f ms max (target <= 200)\n",
                median(previousStall), maximum(previousStall));
    std::printf("  全部替换 a -> bb (%s):\n", replacedStatus.toUtf8().constData());
    std::printf("    peak RSS %7.0f MiB median, %.2fx the bare editor's (target <= 2)\n",
                median(replaced), median(replaced) / median(bare));
    std::printf("    longest stall %7.1f ms median, %7.1f ms max (target <= 200)\n",
                median(replacedStall), maximum(replacedStall));
    std::printf("  runaway pattern: closing 查找 to its worker's end %7.1f ms median, %7.1f ms "
                "max (target <= 200)\n",
                median(stop), maximum(stop));
    std::printf("  runaway pattern: SIGTERM to exit %7.1f ms median, %7.1f ms max "
                "(target <= 1000)\n",
                median(exitMs), maximum(exitMs));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), argc, argv);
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
    editor->clear();
    editor->emptyUndoBuffer();
    boundsAndMemory(argv[0], std::min(runs, 3));
    return 0;
}
