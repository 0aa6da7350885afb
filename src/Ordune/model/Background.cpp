#include "model/Background.h"

#include <QMutexLocker>
#include <QSemaphore>

#include <algorithm>

namespace Background {

namespace {

// Made on first use; its threads end once idle for a while.
Q_GLOBAL_STATIC(QThreadPool, jobs)

} // namespace

QThreadPool &pool()
{
    QThreadPool *const threads = jobs();
    // The name its threads carry in the system's lists of threads.
    static const bool named = [threads] {
        threads->setObjectName(QStringLiteral("Background job"));
        return true;
    }();
    (void)named;
    return *threads;
}

bool forEach(const Job &job, qsizetype count, const std::function<void(qsizetype)> &body, int threads)
{
    struct Shared
    {
        std::atomic<qsizetype> next{0};
        std::atomic<qsizetype> made{0};
        QSemaphore ended;
    };
    // Held by the helpers too: a helper that starts late finds nothing left and ends at once.
    const auto shared = std::make_shared<Shared>();
    const auto work = [&job, &body, shared, count] {
        for (qsizetype i = shared->next++; i < count && !job.cancelled(); i = shared->next++) {
            body(i);
            ++shared->made;
        }
    };
    // Only threads free now join in: waiting for a busy pool from one of its own threads could wait
    // for ever.
    int helpers = 0;
    for (; helpers < threads - 1 && count > helpers + 1; ++helpers) {
        if (!pool().tryStart([work, shared] {
                work();
                shared->ended.release();
            }))
            break;
    }
    work();
    shared->ended.acquire(helpers);
    return shared->made.load() == count;
}

void Job::progress(qint64 done, qint64 total) const
{
    m_state->done.store(done, std::memory_order_relaxed);
    m_state->total.store(total, std::memory_order_relaxed);
    // One call waits in the owner's event queue at a time, and it reads the figures when it runs,
    // so a job that tells its progress often costs the window one call per turn at most.
    if (m_state->progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_state->receiver,
        [state = m_state] {
            state->progressPosted.store(false);
            if (!state->overtaken && state->onProgress)
                state->onProgress(state->done.load(), state->total.load());
        },
        Qt::QueuedConnection);
}

Lane::Lane()
    : m_receiver(std::make_unique<QObject>())
{
}

Lane::~Lane()
{
    for (auto &[state, running] : m_running) {
        state->overtaken = true;
        state->cancel.store(true);
    }
    for (auto &[state, running] : m_running)
        running.waitForFinished();
}

std::shared_ptr<Job::State> Lane::prepare(std::function<void(qint64, qint64)> progress)
{
    if (m_current) {
        m_current->overtaken = true;
        m_current->cancel.store(true);
    }
    m_current = std::make_shared<Job::State>();
    m_current->receiver = m_receiver.get();
    m_current->onProgress = std::move(progress);
    return m_current;
}

void Lane::track(QFuture<void> running)
{
    std::erase_if(m_running, [](const auto &job) { return job.second.isFinished(); });
    m_running.emplace_back(m_current, std::move(running));
}

void Lane::cancel()
{
    if (m_current)
        m_current->cancel.store(true);
}

void Lane::wait()
{
    for (auto &[state, running] : m_running) {
        if (state == m_current)
            running.waitForFinished();
    }
}

Queue::Queue()
    : m_receiver(std::make_unique<QObject>())
{
}

Queue::~Queue()
{
    wait();
}

std::shared_ptr<Job::State> Queue::newState(std::function<void(qint64, qint64)> progress) const
{
    auto state = std::make_shared<Job::State>();
    state->receiver = m_receiver.get();
    state->onProgress = std::move(progress);
    return state;
}

void Queue::push(std::function<void()> task)
{
    const QMutexLocker locked(&m_lock);
    m_tasks.push_back(std::move(task));
    if (m_draining)
        return;
    m_draining = true;
    m_drainer = QtConcurrent::run(&pool(), [this] { drain(); });
}

void Queue::drain()
{
    for (;;) {
        std::function<void()> task;
        {
            const QMutexLocker locked(&m_lock);
            if (m_tasks.empty()) {
                m_draining = false;
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

void Queue::wait()
{
    // Only the owner's thread adds jobs, and it is here: the worker running now runs every job added
    // so far. One that has not started yet is run on this thread instead of waiting for a free one.
    QFuture<void> drainer;
    {
        const QMutexLocker locked(&m_lock);
        drainer = m_drainer;
    }
    drainer.waitForFinished();
}

} // namespace Background
