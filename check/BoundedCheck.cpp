/*
 * Checks the editor's HTML fragment in a separate helper process under a time limit, then finishes
 * the findings on a worker thread and keeps the outcome. start stops any earlier helper, counts a
 * new run, writes the fragment to the helper's standard input and starts the timer. helperEnded
 * sorts the ending into a StructureState: the helper failed to start, ran out of time or exited
 * badly, gave an answer that cannot be read, or succeeded. complete tags the worker's job with the
 * run number, and completed keeps the result only if no stop or newer start came in between.
 */
#include "check/BoundedCheck.h"

#include "check/FragmentCheck.h"
#include "check/HelperProtocol.h"
#include "platform/CheckHelper.h"

#include <QDir>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

QString tooLongNote(qsizetype bytes)
{
    // The size is shown to one decimal in MB, so 3145728 bytes reads "3.0 MB". The limit is
    // shifted down to whole MB.
    return QStringLiteral("代码太长，未检查：编辑框里有 %1 MB 的代码，检查只看 %2 MB 以内的代码。")
        .arg(double(bytes) / (1 << 20), 0, 'f', 1)
        .arg(MaxCheckedBytes >> 20);
}

QString outcomeReport(const CheckOutcome &outcome, int maxListed)
{
    if (outcome.structure == StructureState::Checked)
        return findingsReport(outcome.findings, maxListed);
    if (outcome.structure == StructureState::TooLong)
        return outcome.note;
    // When the structure check was not run or was too complex, the note comes first. It is
    // followed by the forum findings, or by a line saying there were none.
    const QString rest = outcome.findings.empty() ? QStringLiteral("论坛帖子方面没有发现问题。")
                                                  : findingsReport(outcome.findings, maxListed);
    return outcome.note + QLatin1Char('\n') + rest;
}

// The limit is 4000 ms plus 1 ms per KB, with the extra capped at 60000. A 200 KB fragment gets
// 4200 ms, and no fragment gets more than 64000 ms.
int BoundedCheck::timeLimitMs(qsizetype fragmentBytes)
{
    // A few seconds, and more for a long text, whose reading alone takes time.
    return 4000 + int(std::min<qsizetype>(fragmentBytes / 1024, 60000));
}

BoundedCheck::BoundedCheck(QObject *parent) : QObject(parent)
{
    m_timeLimit.setSingleShot(true);
    // m_timedOut is set before the kill, so helperEnded reports TooComplex for this ending.
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        if (m_helper) {
            m_timedOut = true;
            m_helper->kill();
        }
    });
    connect(&m_completing, &QFutureWatcherBase::finished, this, &BoundedCheck::completed);
}

// The forum checks of a run on a worker thread still finish there, and their result is
// dropped.
BoundedCheck::~BoundedCheck()
{
    m_timeLimit.stop();
    if (m_helper) {
        // Disconnecting before the kill keeps helperEnded from running while this object is being
        // destroyed.
        m_helper->disconnect(this);
        m_helper->kill();
        m_helper->waitForFinished(1000); // killed: only the system's reaping is left
    }
}

qint64 BoundedCheck::helperProcessId() const
{
    return m_helper ? m_helper->processId() : 0;
}

void BoundedCheck::stopHelper()
{
    m_timeLimit.stop();
    if (!m_helper)
        return;
    // The process object is freed only once it reports NotRunning. The kill can therefore finish
    // without blocking the caller.
    m_helper->disconnect(this);
    // Gone once the system has reaped it (or it never started); the event loop goes on
    // meanwhile.
    connect(m_helper, &QProcess::stateChanged, m_helper, [helper = m_helper.data()](auto state) {
        if (state == QProcess::NotRunning)
            helper->deleteLater();
    });
    m_helper->kill();
    m_helper = nullptr;
}

void BoundedCheck::stop()
{
    stopHelper();
    // With a new run number, completed drops any completion still under way on the worker thread.
    ++m_run;
    m_running = false;
}

void BoundedCheck::start(const QByteArray &editorText, const PlayableFormats &formats,
                         const ForumProfile &profile)
{
    stopHelper();
    ++m_run;
    m_running = true;
    m_timedOut = false;
    m_fragment = fragmentToCheck(editorText);
    m_formats = formats;
    m_profile = profile;

    QStringList tried;
    const QString helper = platform::findCheckHelper(&tried);
    if (helper.isEmpty()) {
        complete({}, StructureState::NotRun,
                 QStringLiteral("未能检查 HTML 结构：找不到检查程序 ostrelhtml-check（找过 %1）。")
                     .arg(tried.join(QStringLiteral("、"))));
        return;
    }
    auto *process = new QProcess(this);
    m_helper = process;
    process->setStandardErrorFile(QProcess::nullDevice());
    // A normal end and a failure to start both go to helperEnded. A crash still ends in finished.
    connect(process, &QProcess::finished, this, [this, process] { helperEnded(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            helperEnded(process);
    });
    process->start(helper, {});
    // Closing the write channel lets the helper see the end of its input.
    process->write(m_fragment);
    process->closeWriteChannel();
    m_timeLimit.start(timeLimitMs(m_fragment.size()));
}

void BoundedCheck::helperEnded(QProcess *process)
{
    // A process that a newer start or a stop has already replaced is ignored.
    if (process != m_helper)
        return;
    m_timeLimit.stop();
    // Everything needed is read from the process before it is disconnected and scheduled for
    // deletion.
    const bool timedOut = m_timedOut;
    const QProcess::ProcessError error = process->error();
    const bool exitedWell =
        process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QByteArray answer = process->readAllStandardOutput();
    const QString program = QDir::toNativeSeparators(process->program());
    m_helper->disconnect(this);
    m_helper->deleteLater();
    m_helper = nullptr;

    if (error == QProcess::FailedToStart) {
        complete({}, StructureState::NotRun,
                 QStringLiteral("未能检查 HTML 结构：检查程序 %1 没能启动。").arg(program));
    } else if (timedOut || !exitedWell) {
        complete({}, StructureState::TooComplex,
                 QStringLiteral("代码太复杂，未能检查 HTML 结构：检查超出了时间或内存的限度。"
                                "下面只有论坛帖子方面的检查结果。"));
    } else if (std::optional<std::vector<Finding>> structure = readHelperAnswer(answer)) {
        complete(std::move(*structure), StructureState::Checked, QString());
    } else {
        complete({}, StructureState::NotRun,
                 QStringLiteral("未能检查 HTML 结构：检查程序 %1 的回答读不懂。").arg(program));
    }
}

void BoundedCheck::complete(std::vector<Finding> structure, StructureState state,
                            const QString &note)
{
    // The worker gets copies of the fragment, formats and profile, so it never touches members.
    // The run number captured here tags its result for completed.
    m_completing.setFuture(QtConcurrent::run(
        [run = m_run, fragment = m_fragment, formats = m_formats, profile = m_profile,
         structure = std::move(structure), state, note]() mutable {
            return Completion{
                run,
                {completeFindings(fragment, std::move(structure), formats, profile), state, note}};
        }));
}

void BoundedCheck::completed()
{
    Completion done = m_completing.result();
    if (done.run != m_run)
        return; // a newer start is under way
    m_outcome = std::move(done.outcome);
    m_running = false;
    emit finished();
}
