#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Background jobs: the one way the model and the screens run long work off the window's thread (a
// work folder written, a share gathered or saved, a log imported or written, a picture or a
// recording read). Each job runs through a Lane or a Queue that its owner holds as a member, under
// these rules:
//
// 1. One pool. Every job runs on Background::pool(). A job that spreads its own work over threads
//    does so through Background::forEach, on that same pool: the calling worker takes part and only
//    threads that are free at the time join it, so it never waits on a busy pool. Nothing starts a
//    pool of its own or waits on the pool from a worker otherwise, so the threads of all jobs
//    together stay within the pool's count.
// 2. A Lane holds one job at a time: a newer job overtakes an older one. The older one is asked to
//    stop (Job::cancelled() turns true on its worker) and its outcome is never handed back, whether
//    it stops at once or runs to its end. The newer one starts at once.
// 3. Cancel is asked on the owner's thread (Lane::cancel) and checked on the worker, at the points
//    the job chooses (Job::cancelled()). A job that stops for it undoes what it wrote and gives back
//    no value: its handler gets std::nullopt. A job that had finished before it looked is not undone:
//    its handler gets its value like any other, and the owner tells the user what was done. So a
//    Cancel that lands after the work ended never hides that work, on every screen.
// 4. A Queue runs its jobs one after another, in the order they were added, each to its end: a job
//    queued behind one that fails still runs, and every job's handler is called, in that order.
//    Writes of the same files go through one queue, so that no write overtakes another.
// 5. Handlers (outcome and progress) run on the thread that made the Lane or Queue (the owner's),
//    from its event loop; never after the Lane or Queue is destroyed, never for an overtaken job.
//    Progress is coalesced: the handler is told the latest figures, not every step.
// 6. The owner's destructor: destroying a Lane asks its jobs to stop and waits until they have (each
//    stops at its next check and undoes what it wrote); destroying a Queue waits until every job
//    added has run to its end, so that no write asked for is lost. No handler runs after either.
//
// A job's work must not touch its owner or anything of the window's thread: it is given copies of
// what it needs and gives back a value, which the handler takes in.
namespace Background {

// The one pool every job runs on: a pool of its own, as many threads as the machine runs at once.
// Not Qt's global pool, over which Qt spreads large fills of the window's painting and waits for
// them.
QThreadPool &pool();

// What a job's work sees of its job, on its worker.
class Job
{
public:
    // True once the owner asked the job to stop: by Cancel, by a newer job overtaking it, or by
    // going away. Cheap; check it between steps.
    bool cancelled() const { return m_state->cancel.load(std::memory_order_relaxed); }
    // Tells the owner how far the job is (`done` of `total`); the progress handler is called with
    // the latest figures on the owner's thread.
    void progress(qint64 done, qint64 total) const;

    // The job's shared state. Internal to Lane and Queue.
    struct State
    {
        std::atomic<bool> cancel{false};
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> progressPosted{false};
        bool overtaken = false; // owner's thread only
        QObject *receiver = nullptr;
        std::function<void(qint64, qint64)> onProgress; // owner's thread only
    };
    explicit Job(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

private:
    std::shared_ptr<State> m_state;
};

// Calls body(i) for every i from 0 to count - 1, on the calling worker and on those of the pool's
// threads that are free now (at most `threads` in all, the caller counted), and returns when every
// call has returned. Once the job is cancelled, the calls not yet begun are left out and it returns
// false; true when every call was made. The calls may run in any order, at the same time.
bool forEach(const Job &job, qsizetype count, const std::function<void(qsizetype)> &body, int threads);

// The type a Lane's work gives back: std::optional<T> for a T, where std::nullopt means the job
// stopped for a Cancel.
template<typename Work>
using LaneResult = std::invoke_result_t<Work &, const Job &>;

// One job at a time, a newer one overtaking an older one (rules 2, 3, 5 and 6 above). Owner's
// thread only.
class Lane
{
public:
    Lane();
    // Asks every job still running to stop, and waits until each has.
    ~Lane();
    Lane(const Lane &) = delete;
    Lane &operator=(const Lane &) = delete;

    // Starts `work` (const Job & → std::optional<T>) on the pool, overtaking the job under way.
    // `done` (std::optional<T>) is called with its outcome on the owner's thread, unless a newer job
    // overtakes it first; `progress` (done, total), when given, with its progress.
    template<typename Work, typename Done>
    void start(Work work, Done done, std::function<void(qint64, qint64)> progress = {})
    {
        using Outcome = LaneResult<Work>;
        const std::shared_ptr<Job::State> state = prepare(std::move(progress));
        QObject *receiver = m_receiver.get();
        track(QtConcurrent::run(&pool(),
                                [this, state, receiver, work = std::move(work), done = std::move(done)]() mutable {
                                    Outcome outcome = work(Job(state));
                                    QMetaObject::invokeMethod(
                                        receiver,
                                        [this, state, outcome = std::move(outcome), done = std::move(done)]() mutable {
                                            if (state->overtaken)
                                                return;
                                            if (m_current == state)
                                                m_current.reset();
                                            done(std::move(outcome));
                                        },
                                        Qt::QueuedConnection);
                                }));
    }

    // Asks the job under way to stop (rule 3). Its handler is still called: with std::nullopt when it
    // stopped, with its value when it had finished.
    void cancel();
    // True from a job's start until its handler has been called (or it was overtaken and nothing
    // newer runs).
    bool busy() const { return m_current != nullptr; }
    // Waits on this thread until the job under way has ended; its handler is still called later,
    // from the event loop. For an owner that must not go on before the work is whole on disk.
    void wait();

private:
    std::shared_ptr<Job::State> prepare(std::function<void(qint64, qint64)> progress);
    void track(QFuture<void> running);

    std::unique_ptr<QObject> m_receiver;
    std::shared_ptr<Job::State> m_current;
    // Every job not known to have ended, overtaken ones too: the destructor waits for them.
    std::vector<std::pair<std::shared_ptr<Job::State>, QFuture<void>>> m_running;
};

// Jobs one after another, in the order added, each to its end (rules 4, 5 and 6 above). Owner's
// thread only.
class Queue
{
public:
    Queue();
    // Waits until every job added has run to its end. Their handlers are not called.
    ~Queue();
    Queue(const Queue &) = delete;
    Queue &operator=(const Queue &) = delete;

    // Adds `work` (const Job & → T) to run on the pool after every job added before it. `done` (T) is
    // called with its value on the owner's thread, after the handlers of the jobs before it;
    // `progress` (done, total), when given, with its progress.
    template<typename Work, typename Done>
    void add(Work work, Done done, std::function<void(qint64, qint64)> progress = {})
    {
        using Value = std::invoke_result_t<Work &, const Job &>;
        auto state = std::make_shared<Job::State>();
        state->receiver = m_receiver.get();
        state->onProgress = std::move(progress);
        ++m_waiting;
        push([this, state, work = std::move(work), done = std::move(done)]() mutable {
            Value value = work(Job(state));
            QMetaObject::invokeMethod(
                state->receiver,
                [this, value = std::move(value), done = std::move(done)]() mutable {
                    --m_waiting;
                    done(std::move(value));
                },
                Qt::QueuedConnection);
        });
    }

    // Runs `work` (no arguments → T) after every job added before it, and waits for it on this
    // thread: for a short write that the caller needs done before it goes on, and that must not
    // overtake a queued one. With nothing queued it runs at once on this thread. The handlers of the
    // jobs before it may still be waiting to be called.
    template<typename Work>
    auto run(Work work) -> std::invoke_result_t<Work &>
    {
        using Value = std::invoke_result_t<Work &>;
        if (!running())
            return work();
        std::optional<Value> value;
        push([&value, &work] { value.emplace(work()); });
        wait();
        return std::move(*value);
    }

    // True while a job added has not had its handler called.
    bool busy() const { return m_waiting > 0; }
    // Waits on this thread until every job added so far has run; their handlers are called later,
    // from the event loop.
    void wait();

private:
    // True while a worker runs the jobs added, or some wait to run.
    bool running() const;
    void push(std::function<void()> task);
    void drain();

    std::unique_ptr<QObject> m_receiver;
    qsizetype m_waiting = 0; // owner's thread only
    mutable QMutex m_lock;
    std::deque<std::function<void()>> m_tasks; // under m_lock
    bool m_draining = false;                   // under m_lock: a worker is running the tasks
    QFuture<void> m_drainer;                   // the worker running them, or the last one
};

} // namespace Background
