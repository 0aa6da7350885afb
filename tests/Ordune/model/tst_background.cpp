// The rules every background job follows: overtaken jobs, queued jobs behind a failure, a Cancel
// that lands after the work ended, and owners that go away while their jobs run.
#include "model/Background.h"

#include "OrduneKit/core/Result.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using Background::Job;

namespace {

// A job that waits at a gate the test opens, or until it is asked to stop.
struct Gate
{
    QSemaphore entered;
    QSemaphore open;
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> ended{false};

    // Waits for the gate; false when the job was asked to stop first.
    bool pass(const Job &job)
    {
        entered.release();
        while (!open.tryAcquire(1, 5)) {
            if (job.cancelled()) {
                sawCancel = true;
                ended = true;
                return false;
            }
        }
        ended = true;
        return true;
    }
};

} // namespace

class TestBackground : public QObject
{
    Q_OBJECT

private slots:
    void newerJobOvertakesOlder();
    void cancelStopsJobOnItsWorker();
    void cancelAfterTheWorkEndedKeepsTheOutcome();
    void laneDestroyedMidJobStopsItAndCallsNothing();
    void queueRunsEveryJobInOrderAfterAFailure();
    void queueDestroyedRunsEveryJobAdded();
    void queueRunWaitsForTheJobsBeforeIt();
    void preparedJobKeepsItsPlace();
    void progressIsToldBeforeTheOutcome();
    void nestedWorkOnTheOnePoolEnds();
    void jobsLeaveQtsOwnThreadsFree();
    void busyPoolLeavesPaintingFree();
};

void TestBackground::newerJobOvertakesOlder()
{
    Background::Lane lane;
    Gate first;
    QStringList told;
    lane.start(
        [&first](const Job &job) -> std::optional<QString> {
            if (!first.pass(job))
                return std::nullopt;
            return u"first"_s;
        },
        [&told](const std::optional<QString> &outcome) { told << outcome.value_or(u"stopped"_s); });
    QVERIFY(first.entered.tryAcquire(1, 10000));

    lane.start([](const Job &) -> std::optional<QString> { return u"second"_s; },
               [&told](const std::optional<QString> &outcome) { told << outcome.value_or(u"stopped"_s); });
    QVERIFY(lane.busy());
    QTRY_COMPARE(told, QStringList{u"second"_s});
    // The overtaken job was asked to stop on its worker, and its outcome is never handed back.
    QTRY_VERIFY(first.ended.load());
    QVERIFY(first.sawCancel.load());
    QCoreApplication::processEvents();
    QCOMPARE(told, QStringList{u"second"_s});
    QVERIFY(!lane.busy());
}

void TestBackground::cancelStopsJobOnItsWorker()
{
    Background::Lane lane;
    Gate gate;
    std::vector<std::optional<int>> told;
    lane.start(
        [&gate](const Job &job) -> std::optional<int> {
            if (!gate.pass(job))
                return std::nullopt;
            return 1;
        },
        [&told](std::optional<int> outcome) { told.push_back(outcome); });
    QVERIFY(gate.entered.tryAcquire(1, 10000));
    lane.cancel();
    QTRY_COMPARE(told.size(), std::size_t(1));
    QVERIFY(!told.front().has_value());
    QVERIFY(gate.sawCancel.load());
    QVERIFY(!lane.busy());
}

void TestBackground::cancelAfterTheWorkEndedKeepsTheOutcome()
{
    Background::Lane lane;
    std::atomic<bool> done{false};
    std::vector<std::optional<int>> told;
    lane.start(
        [&done](const Job &job) -> std::optional<int> {
            done = true;
            return job.cancelled() ? std::nullopt : std::optional<int>(7);
        },
        [&told](std::optional<int> outcome) { told.push_back(outcome); });
    // The work ends before the Cancel; its outcome has not reached the window's thread yet.
    lane.wait();
    QVERIFY(done.load());
    QVERIFY(told.empty());
    lane.cancel();
    QTRY_COMPARE(told.size(), std::size_t(1));
    QCOMPARE(told.front(), std::optional<int>(7));
}

void TestBackground::laneDestroyedMidJobStopsItAndCallsNothing()
{
    Gate gate;
    bool called = false;
    {
        Background::Lane lane;
        lane.start(
            [&gate](const Job &job) -> std::optional<int> {
                if (!gate.pass(job))
                    return std::nullopt;
                return 1;
            },
            [&called](std::optional<int>) { called = true; });
        QVERIFY(gate.entered.tryAcquire(1, 10000));
    }
    // The destructor asked the job to stop and waited for it.
    QVERIFY(gate.ended.load());
    QVERIFY(gate.sawCancel.load());
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestBackground::queueRunsEveryJobInOrderAfterAFailure()
{
    using OrduneKit::Result;
    Background::Queue queue;
    QStringList ran;
    QStringList told;
    QMutex ranLock;
    const auto job = [&ran, &ranLock](const QString &name, bool fails) {
        return [&ran, &ranLock, name, fails](const Job &) -> Result<QString> {
            {
                const QMutexLocker locked(&ranLock);
                ran << name;
            }
            if (fails)
                return OrduneKit::fail(name + u" failed"_s);
            return name;
        };
    };
    const auto tell = [&told](const Result<QString> &outcome) { told << (outcome ? *outcome : outcome.error()); };
    queue.add(job(u"a"_s, false), tell);
    queue.add(job(u"b"_s, true), tell);
    queue.add(job(u"c"_s, false), tell);
    QVERIFY(queue.busy());
    QTRY_COMPARE(told, (QStringList{u"a"_s, u"b failed"_s, u"c"_s}));
    QCOMPARE(ran, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QVERIFY(!queue.busy());
}

void TestBackground::queueDestroyedRunsEveryJobAdded()
{
    Gate gate;
    std::atomic<int> ran{0};
    bool called = false;
    {
        Background::Queue queue;
        queue.add(
            [&gate, &ran](const Job &) {
                gate.entered.release();
                gate.open.acquire();
                return ++ran;
            },
            [&called](int) { called = true; });
        queue.add([&ran](const Job &) { return ++ran; }, [&called](int) { called = true; });
        QVERIFY(gate.entered.tryAcquire(1, 10000));
        gate.open.release();
    }
    // Every write asked for was made, though nobody was left to hear of it.
    QCOMPARE(ran.load(), 2);
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestBackground::queueRunWaitsForTheJobsBeforeIt()
{
    Background::Queue queue;
    // With nothing queued, the work runs at once on the calling thread.
    QCOMPARE(queue.run([] { return QThread::currentThread(); }), QThread::currentThread());

    Gate gate;
    QStringList order;
    QMutex orderLock;
    queue.add(
        [&](const Job &) {
            gate.entered.release();
            gate.open.acquire();
            const QMutexLocker locked(&orderLock);
            order << u"queued"_s;
            return 0;
        },
        [](int) {});
    QVERIFY(gate.entered.tryAcquire(1, 10000));
    QThreadPool::globalInstance()->start([&gate] {
        QThread::msleep(50);
        gate.open.release();
    });
    const QString now = queue.run([&] {
        const QMutexLocker locked(&orderLock);
        order << u"run"_s;
        return u"done"_s;
    });
    QCOMPARE(now, u"done"_s);
    QCOMPARE(order, (QStringList{u"queued"_s, u"run"_s}));
    QTRY_VERIFY(!queue.busy());
}

void TestBackground::preparedJobKeepsItsPlace()
{
    Background::Queue queue;
    Gate first;
    QStringList order;
    QMutex orderLock;
    const auto note = [&order, &orderLock](const QString &what) {
        const QMutexLocker locked(&orderLock);
        order << what;
    };
    QStringList told;
    queue.add(
        [&](const Job &) {
            first.entered.release();
            first.open.acquire();
            note(u"first"_s);
            return u"first"_s;
        },
        [&told](const QString &name) { told << name; });
    QVERIFY(first.entered.tryAcquire(1, 10000));
    std::atomic<bool> prepared{false};
    queue.addPrepared(
        [&](const Job &) {
            prepared = true;
            return u"read"_s;
        },
        [&](const Job &, const QString &read) {
            note(u"merged what was "_s + read);
            return u"prepared"_s;
        },
        [&told](const QString &name) { told << name; });
    // The preparation runs before its turn, while the job ahead of it still runs.
    QTRY_VERIFY(prepared.load());
    QCOMPARE(order, QStringList());
    QThreadPool::globalInstance()->start([&first] {
        QThread::msleep(50);
        first.open.release();
    });
    queue.run([&] {
        note(u"run"_s);
        return 0;
    });
    QCOMPARE(order, (QStringList{u"first"_s, u"merged what was read"_s, u"run"_s}));
    QTRY_COMPARE(told, (QStringList{u"first"_s, u"prepared"_s}));
}

void TestBackground::progressIsToldBeforeTheOutcome()
{
    Background::Lane lane;
    QList<std::pair<qint64, qint64>> steps;
    bool told = false;
    bool progressAfterOutcome = false;
    lane.start(
        [](const Job &job) -> std::optional<int> {
            for (int i = 1; i <= 1000; ++i)
                job.progress(i, 1000);
            return 1;
        },
        [&told](std::optional<int>) { told = true; },
        [&](qint64 done, qint64 total) {
            progressAfterOutcome = progressAfterOutcome || told;
            steps.append({done, total});
        });
    QTRY_VERIFY(told);
    QVERIFY(!steps.isEmpty());
    QVERIFY(!progressAfterOutcome);
    // Coalesced: the last figures told are the job's last.
    QCOMPARE(steps.last(), (std::pair<qint64, qint64>(1000, 1000)));
    QVERIFY(steps.size() <= 1000);
}

void TestBackground::nestedWorkOnTheOnePoolEnds()
{
    // With every thread of the pool taken by jobs that spread their work, each still ends: the worker
    // takes part in its own work rather than waiting for a free thread.
    QThreadPool &pool = Background::pool();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(2);
    std::vector<std::unique_ptr<Background::Lane>> lanes;
    std::vector<std::optional<bool>> sums(4);
    for (std::size_t l = 0; l < sums.size(); ++l) {
        lanes.push_back(std::make_unique<Background::Lane>());
        lanes.back()->start(
            [](const Job &job) -> std::optional<bool> {
                std::vector<std::atomic<int>> hits(500);
                const bool all = Background::forEach(
                    job, 500, [&hits](qsizetype i) { ++hits[std::size_t(i)]; }, 8);
                return all && std::all_of(hits.cbegin(), hits.cend(), [](const std::atomic<int> &h) { return h == 1; });
            },
            [&sums, l](std::optional<bool> outcome) { sums[l] = outcome; });
    }
    QTRY_VERIFY(std::all_of(sums.cbegin(), sums.cend(), [](const std::optional<bool> &s) { return s.has_value(); }));
    pool.setMaxThreadCount(threads);
    for (const std::optional<bool> &sum : sums)
        QCOMPARE(sum, std::optional<bool>(true));

    // A cancelled job leaves the calls not yet begun.
    Background::Lane lane;
    std::atomic<qsizetype> made{0};
    std::optional<bool> whole;
    Gate gate;
    lane.start(
        [&](const Job &job) -> std::optional<bool> {
            return Background::forEach(
                job, 100000,
                [&](qsizetype i) {
                    if (i == 0 && !gate.pass(job))
                        return;
                    ++made;
                },
                1);
        },
        [&whole](std::optional<bool> outcome) { whole = outcome; });
    QVERIFY(gate.entered.tryAcquire(1, 10000));
    lane.cancel();
    QTRY_VERIFY(whole.has_value());
    QCOMPARE(*whole, false);
    QCOMPARE(made.load(), qsizetype(0));
}

void TestBackground::jobsLeaveQtsOwnThreadsFree()
{
    // Every thread of the jobs' pool taken; Qt converts a large picture with threads of its own
    // pool and waits for them, as it does on the window's thread when it draws.
    QThreadPool &pool = Background::pool();
    QSemaphore go;
    std::vector<QFuture<void>> held;
    held.reserve(std::size_t(pool.maxThreadCount()));
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        held.push_back(QtConcurrent::run(&pool, [&go] { go.acquire(); }));
    auto converted = std::async(std::launch::async, [] {
        QImage picture(3000, 3000, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        return picture.convertToFormat(QImage::Format_RGB888).size();
    });
    const bool done = converted.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    go.release(int(held.size()));
    for (QFuture<void> &job : held)
        job.waitForFinished();
    QVERIFY(done);
    QCOMPARE(converted.get(), QSize(3000, 3000));
}

void TestBackground::busyPoolLeavesPaintingFree()
{
    // Jobs that hold every thread of the pool, as long gatherings do.
    QThreadPool &pool = Background::pool();
    const int threads = pool.maxThreadCount();
    QSemaphore started;
    QSemaphore open;
    // However the test ends, the jobs are let go, and have left the semaphores before these go: a
    // job woken late would otherwise wait on a semaphore that is gone, and the pool, at exit, on it.
    const auto jobsEnded = qScopeGuard([&] {
        open.release(threads);
        pool.waitForDone();
    });
    for (int i = 0; i < threads; ++i) {
        pool.start([&started, &open] {
            started.release();
            open.acquire();
        });
    }
    QVERIFY(started.tryAcquire(threads, 10000));

    // The window's painting of a large card, on this thread. A user who sees no paint for a long
    // while ends the jobs, so that a painting that waits for them ends too, and says so.
    QSemaphore painted;
    std::atomic<bool> waitedForTheJobs{false};
    std::thread user([&] {
        if (!painted.tryAcquire(1, 20000))
            waitedForTheJobs = true;
        open.release(threads);
    });
    QImage card(1800, 2400, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, QColor(240, 240, 240));
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1));
    painter.drawPath(shape);
    painter.end();
    painted.release();
    user.join();
    QVERIFY2(!waitedForTheJobs.load(), "the painting waited for the jobs to end");
    QCOMPARE(card.pixelColor(card.width() / 2, card.height() / 2), QColor(240, 240, 240));
}

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
