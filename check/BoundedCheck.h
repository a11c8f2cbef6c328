#pragma once

#include "check/Finding.h"
#include "check/ForumProfile.h"
#include "check/PlayableFormats.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QProcess;

// How far a check got with the HTML structure.
enum class StructureState
{
    Checked,
    TooComplex, // the check helper went past its memory or time, or died on the way
    NotRun,     // the check helper could not be started, or its answer could not be read
    TooLong,    // the text is longer than MaxCheckedBytes: nothing was checked at all
};

// The longest text the editor's check takes. Past it the check is not run at all, and no copy
// of the text is made. Measured on the 2-core build machine with the benchmark's post: per MB
// of text the check costs about 0.24 s of CPU (half of it in the helper) and holds about
// 8.5 MiB in this process and 18 MiB in the helper, whose 512 MiB cap ends its check near
// 28 MB anyway. At 10 MB that is about 2.4 s, 85 MiB and 190 MiB, for a text a thousand times
// longer than a forum takes out of the box; a 100 MB paste would cost some 840 MiB here.
constexpr qsizetype MaxCheckedBytes = qsizetype(10) << 20;

// What the check says of a text of `bytes` bytes that is longer than MaxCheckedBytes.
QString tooLongNote(qsizetype bytes);

// A check's result: the findings as checkFragment gives them, without the structure ones
// when the structure was not checked, and what to tell the user then.
struct CheckOutcome
{
    std::vector<Finding> findings;
    StructureState structure = StructureState::Checked;
    QString note; // Chinese; empty when the structure was checked
};

// The "检查代码" message for an outcome: its note first, then the findings as findingsReport
// lists them.
QString outcomeReport(const CheckOutcome &outcome, int maxListed);

// checkFragment within bounds, for the editor. libtidy's structure check runs in the check
// helper's process, which caps its own memory and is killed when it runs past
// timeLimitMs(); the forum checks, cheap and linear, run here on a worker thread. A start
// drops the run under way, killing its helper, so only the newest text's check goes on.
//
// Lives on a thread that runs an event loop; the outcome arrives there.
class BoundedCheck : public QObject
{
    Q_OBJECT

public:
    // How long the helper may take for a fragment of this many bytes: libtidy needs well
    // under a second for an ordinary post of a megabyte.
    static int timeLimitMs(qsizetype fragmentBytes);

    explicit BoundedCheck(QObject *parent = nullptr);
    ~BoundedCheck() override;

    void start(const QByteArray &editorText, const PlayableFormats &formats = PlayableFormats(),
               const ForumProfile &profile = ForumProfile());
    // Drops the run under way, killing its helper; no outcome comes of it.
    void stop();
    bool isRunning() const { return m_running; }
    // The helper's process id while it runs, else 0.
    qint64 helperProcessId() const;
    // Of the last run that finished.
    const CheckOutcome &outcome() const { return m_outcome; }

signals:
    void finished();

private:
    struct Completion
    {
        quint64 run = 0;
        CheckOutcome outcome;
    };
    void helperEnded(QProcess *process);
    void complete(std::vector<Finding> structure, StructureState state, const QString &note);
    void completed();
    void stopHelper();

    quint64 m_run = 0;
    bool m_running = false;
    bool m_timedOut = false;
    QByteArray m_fragment;
    PlayableFormats m_formats;
    ForumProfile m_profile;
    QPointer<QProcess> m_helper;
    QTimer m_timeLimit;
    QFutureWatcher<Completion> m_completing;
    CheckOutcome m_outcome;
};
