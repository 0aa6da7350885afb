#pragma once

#include "model/Background.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

// Holds every thread of the background jobs' pool until released, so that a job started meanwhile
// waits to run: a test can then act while the job is under way, whatever the machine's speed.
class HeldPool
{
public:
    HeldPool()
        : m_threads(Background::pool().maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            Background::pool().start([gates = m_gates] {
                gates->started.release();
                gates->open.acquire();
            });
        }
        m_held = m_gates->started.tryAcquire(m_threads, 60000);
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    // True once every thread of the pool is held.
    bool held() const { return m_held; }
    // Lets the jobs waiting run.
    void release()
    {
        m_gates->open.release(m_threads);
        m_threads = 0;
    }

private:
    struct Gates
    {
        QSemaphore started;
        QSemaphore open;
    };
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
    int m_threads;
    bool m_held = false;
};
