/*
 * Gives the benchmark its clocks, memory reads, synthetic post text, idle detection, child
 * processes and result table. The parent runs this same executable through spawnChild, turns what
 * the child prints into figures with numbers, and collects them in Sample and Report. The child
 * uses settleFor, waitUntilExposed, postText and followUntilIdle around the editor it measures.
 * The clocks return nanoseconds as qint64, so a difference divided by 1e6 gives milliseconds.
 */
#include "BenchSupport.h"

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic, so wall-clock changes do not disturb intervals; 3 s and 5 ns gives 3000000005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 cpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process, all threads; microseconds times 1000 give
    // nanoseconds.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

qint64 smapsRollup(qint64 pid, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    const size_t n = std::strlen(field);
    // Matches the field at the start of a line; atoll skips the spaces after it and stops at "
    // kB", so "Rss:   1234 kB" gives 1234. The result is -1 when the file cannot be read or no
    // line matches.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n);
    return -1;
}

std::string format(const char *fmt, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Each processEvents call is limited to 20 ms, so the wait overshoots by about that at most.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void waitUntilExposed(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    // Gives up silently after 5 s; the caller goes on as if the window were shown.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QString postText(qsizetype utf8Bytes, const QString &lineEnd)
{
    const QString line = QStringLiteral("<P>音画论坛 Harrowby 第%1行：<IMG src=\"图片地址\" "
                                        "border=0> 春江潮水连海平，海上明月共潮生。</P>") +
                         lineEnd;
    QString text;
    text.reserve(utf8Bytes);
    qsizetype bytes = 0;
    // Stops at the first line that reaches the target, so the text can be up to one line longer
    // than utf8Bytes; each line carries its index through arg.
    for (int i = 0; bytes < utf8Bytes; ++i) {
        const QString one = line.arg(i);
        text += one;
        bytes += one.toUtf8().size();
    }
    return text;
}

std::pair<double, double> followUntilIdle(int capMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestStall = 0, lastBusy = 0, idleSince = -1;
    qint64 cpuBefore = cpuNs();
    QEventLoop loop;
    QTimer probe;
    // The probe fires every 10 ms; the largest gap between its timeouts is the longest time the
    // loop was blocked, including the 10 ms interval itself.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = cpuNs();
        // Busy: more than a tenth of the last quarter second on the CPU.
        if (cpu - cpuBefore > 25000000) {
            lastBusy = now;
            idleSince = -1;
        } else if (idleSince < 0) {
            idleSince = now;
        }
        cpuBefore = cpu;
        // One quiet tick after another: the first at 250 ms sets idleSince, and the loop quits at
        // 1000 ms. lastBusy stays 0 if no tick was busy.
        if ((idleSince >= 0 && now - idleSince >= 750) || now > capMs)
            loop.quit();
    });
    probe.start(10);
    tick.start(250);
    loop.exec();
    return {double(lastBusy), double(longestStall)};
}

std::optional<std::string> spawnChild(std::vector<std::string> args,
                                      const std::vector<std::string> &extraEnvironment)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes both pipe ends after the dup2, so only its stdout still holds the write
    // end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // The browser's start-up chatter would bury the table; OHE_BENCH_VERBOSE=1 keeps it.
    if (!std::getenv("OHE_BENCH_VERBOSE"))
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // This same executable, resolved once for every child.
    static const std::string self =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    std::vector<char *> argv{const_cast<char *>(self.c_str())};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program keeps drafts: each child a folder of its own, so that no child restores
    // what an earlier one typed or pasted.
    QTemporaryDir state;
    std::vector<std::string> env(extraEnvironment);
    env.push_back("XDG_STATE_HOME=" + QFile::encodeName(state.path()).toStdString());
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without closing this, read would never see end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buf[256];
    ssize_t n;
    // Reading to end of file before waitpid keeps a child that fills the pipe from blocking
    // forever.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A non-zero exit or a signal discards everything the child printed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::vector<double> numbers(const std::string &text)
{
    std::vector<double> v;
    std::istringstream in(text);
    // Stops at the first token that is not a number: "12.5 3 abc 4" gives 12.5 and 3.
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

std::vector<std::string> environmentWith(const std::string &extra)
{
    std::vector<std::string> env;
    if (!extra.empty())
        env.push_back(extra);
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

void Report::addRow(const std::string &what, const std::string &figure, const std::string &target,
                    std::optional<bool> pass)
{
    // Unset gives an empty result, true gives PASS, false gives MISS.
    m_rows.push_back({what, figure, target, pass ? (*pass ? "PASS" : "MISS") : ""});
}

void Report::addRatioRow(const std::string &what, double ratio, double limit)
{
    // A ratio of 1.40 against 1.50 prints "1.40 x", "<= 1.50 x" and PASS.
    addRow(what, format("%.2f x", ratio), format("<= %.2f x", limit), ratio <= limit);
}

void Report::print() const
{
    // Each column is as wide as its longest entry, so the rows line up; the result column is last
    // and unpadded.
    size_t w0 = 0, w1 = 0, w2 = 0;
    for (const Row &r : m_rows) {
        w0 = std::max(w0, r.what.size());
        w1 = std::max(w1, r.figure.size());
        w2 = std::max(w2, r.target.size());
    }
    for (const Row &r : m_rows)
        std::printf("%-*s  %-*s  %-*s  %s\n", int(w0), r.what.c_str(), int(w1), r.figure.c_str(),
                    int(w2), r.target.c_str(), r.result.c_str());
}
