#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <utility>

// A thread pool cut to one thread, and that thread taken, so that work started on the pool waits
// until release(): a test can then act while a background job has not run yet, whatever the
// machine's speed. The pool is given back as it was when this goes.
class HeldPool
{
public:
    explicit HeldPool(QThreadPool &pool)
        : m_pool(&pool),
          m_threads(pool.maxThreadCount())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] {
            m_started.release();
            m_go.acquire();
        });
    }
    ~HeldPool()
    {
        release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    // True once the pool's thread is taken (waiting a minute at most for it to start).
    bool held() { return m_taken || (m_taken = m_started.tryAcquire(1, 60000)); }
    // Lets the pool's thread go; once only.
    void release()
    {
        if (!std::exchange(m_released, true))
            m_go.release();
    }

private:
    QThreadPool *m_pool;
    int m_threads;
    QSemaphore m_started;
    QSemaphore m_go;
    bool m_taken = false;
    bool m_released = false;
};
