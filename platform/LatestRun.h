#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <utility>

namespace platform {

// "Run the latest, drop the stale": background work on a text that changes under it. Each
// advance() makes every run so far stale and raises its stop flag; the result of a run is
// handed to its receiver, on the receiver's thread, only while that run is still the latest.
// The owner lives on the receiver's thread and is a member of the receiver, so a result that
// arrives after the receiver is gone is dropped with the queued call.
class LatestRun
{
    // Held by the owner and by each run: the owner raises the stop flag under the gate as it
    // goes, so while a worker holds the gate and sees the flag down, the receiver is there.
    struct Owner
    {
        QMutex gate;
    };

public:
    // What a run sees of itself on its worker: its ticket and its stop flag.
    struct Run
    {
        quint64 ticket = 0;
        std::shared_ptr<const std::atomic_bool> stop;
        std::shared_ptr<Owner> owner;
        bool stopped() const { return stop->load(std::memory_order_relaxed); }
    };

    LatestRun() = default;
    LatestRun(const LatestRun &) = delete;
    LatestRun &operator=(const LatestRun &) = delete;
    // Runs still under way see their stop flag and end on their own; nothing waits for them.
    ~LatestRun()
    {
        const QMutexLocker gate(&m_owner->gate);
        m_stop->store(true);
    }

    // Every run so far is stale from now on; the ticket of whatever comes next.
    quint64 advance()
    {
        m_stop->store(true);
        m_stop = std::make_shared<std::atomic_bool>(false);
        m_running = false;
        return ++m_latest;
    }
    quint64 latest() const { return m_latest; }
    bool isLatest(quint64 ticket) const { return ticket == m_latest; }
    // The latest run was started and has not handed over its result.
    bool isRunning() const { return m_running; }

    // Starts `work(const Run &)` on the thread pool as the latest run; its result goes to
    // `apply(result)` on `receiver`'s thread unless a newer run (or advance()) came first.
    template <typename Work, typename Apply> void start(QObject *receiver, Work work, Apply apply)
    {
        const quint64 ticket = advance();
        Run run{ticket, m_stop, m_owner};
        m_running = true;
        QThreadPool::globalInstance()->start(
            [this, receiver, run, work = std::move(work), apply = std::move(apply)]() mutable {
                auto result = work(std::as_const(run));
                const QMutexLocker gate(&run.owner->gate);
                if (run.stopped())
                    return;
                QMetaObject::invokeMethod(
                    receiver,
                    [this, ticket = run.ticket, apply = std::move(apply),
                     result = std::move(result)]() mutable {
                        if (!isLatest(ticket))
                            return;
                        m_running = false;
                        apply(std::move(result));
                    },
                    Qt::QueuedConnection);
            });
    }

    // Runs `step` on `receiver`'s thread while `run` is still the latest: a part of a result
    // handed over before the rest. Called on the run's worker.
    template <typename Step> static void post(QObject *receiver, const Run &run, Step step)
    {
        const QMutexLocker gate(&run.owner->gate);
        if (run.stopped())
            return;
        QMetaObject::invokeMethod(
            receiver,
            [stop = run.stop, step = std::move(step)]() mutable {
                if (!stop->load(std::memory_order_relaxed))
                    step();
            },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Owner> m_owner = std::make_shared<Owner>();
    quint64 m_latest = 0;
    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};

} // namespace platform
