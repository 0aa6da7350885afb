// g++ 12 with optimisation takes the moves of a hub event's variant into a list for reads of
// members never set, and warns; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "OrduneKit/hub/HubLink.h"

#include "support/FakeHub.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <utility>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {
// Everything a link reports, states and events in one list, in the order they came.
struct Recorder
{
    explicit Recorder(HubLink &link)
    {
        QObject::connect(&link, &HubLink::stateReported, &link, [this](const HubLink::State &state) {
            QString text;
            QDebug(&text).noquote() << state;
            log.append(text.trimmed());
        });
        QObject::connect(&link, &HubLink::eventReceived, &link, [this](const HubEvent &event) {
            events.append(event);
            log.append(u"event"_s);
        });
    }
    bool waitFor(const QString &entry) const
    {
        return QTest::qWaitFor([&] { return log.contains(entry); }, 5000);
    }
    bool waitForEvents(qsizetype count)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
    }

    QStringList log;
    QList<HubEvent> events;
};

// Connects the link to the hub and waits until both sides see the connection.
bool connectTo(FakeHub &hub, HubLink &link, const Recorder &recorder)
{
    link.connectToHub(hub.host(), hub.port());
    return hub.waitForClient() && recorder.waitFor(u"connected"_s);
}

const QByteArray helloRequest = QByteArray::fromHex("6A01010000ACFB");

// A receiver that takes `ns` nanoseconds over each event, as a busy screen would.
void slowReceiver(HubLink &link, qint64 ns)
{
    QObject::connect(&link, &HubLink::eventReceived, &link, [ns](const HubEvent &) {
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < ns) {}
    });
}

// Runs the event loop as the window's does, pass after pass, until `count` events have come or
// `ms` have passed. QTest::qWaitFor sleeps 10 ms after each pass, so on a loaded machine its
// waits, not the link, would set the pace.
void runUntilEvents(HubLink &link, const Recorder &recorder, qsizetype count, int ms)
{
    QEventLoop loop;
    QObject::connect(&link, &HubLink::eventsDelivered, &loop, [&] {
        if (recorder.events.size() >= count)
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

class TestHubLink : public QObject
{
    Q_OBJECT

private slots:
    void connectsAndAsksForTheGreeting()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        link.connectToHub(hub.host(), hub.port());
        QVERIFY(recorder.waitFor(u"connected"_s));
        QVERIFY(hub.waitForReceived(helloRequest.size()));
        QCOMPARE(hub.received(), helloRequest);
        QCOMPARE(recorder.log, (QStringList{u"connecting"_s, u"connected"_s}));

        link.send(Wire::Kind::interrupt, QByteArray::fromHex("C800"));
        QVERIFY(hub.waitForReceived(helloRequest.size() + 9));
        QCOMPARE(hub.received().mid(helloRequest.size()), QByteArray::fromHex("6A010C0200C800B2E8"));
    }

    void framesAcrossChunks()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        QVERIFY(connectTo(hub, link, recorder));

        const QByteArray third = FakeHub::frame(0x05, FakeHub::reportPayload('A', 3, 1, "\x0F"));
        hub.write(FakeHub::frame(0x02, FakeHub::helloPayload(1, 4, 0x12345678, 0x21, "iici"))
                  + FakeHub::frame(0x11, QByteArray(1, '\0')) + third.left(5));
        QVERIFY(recorder.waitForEvents(2));
        QTest::qWait(50);
        QCOMPARE(recorder.events.size(), 2);
        hub.write(third.mid(5));
        QVERIFY(recorder.waitForEvents(3));
        QCOMPARE(recorder.events, (QList<HubEvent>{Hello{u"1.4"_s, 0x12345678, 0x21, u"iici"_s}, HubEvent::BootStart{0},
                                                   RomReport(u"A3"_s, TestResult::fail, "\x0F")}));
    }

    // A faulty hub: floods built to make the search slow, then a good frame, which must come
    // through while the event loop keeps turning (before, a mebibyte froze it for half a minute).
    void hostileFloods_data()
    {
        QTest::addColumn<QByteArray>("flood");
        QTest::newRow("ok starts declaring 65,535 bytes") << QByteArray::fromHex("6A0110FFFF").repeated(200 * 1024);
        QTest::newRow("repeated sync and version") << QByteArray::fromHex("6A01").repeated(512 * 1024);
    }
    void hostileFloods()
    {
        QFETCH(QByteArray, flood);
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        QVERIFY(connectTo(hub, link, recorder));
        // Whatever the flood leaves waiting is given up, so the closing frame is found.
        hub.write(flood + FakeHub::frame(0x22, "still here"));
        QVERIFY(recorder.waitForEvents(1));
        QCOMPARE(recorder.events, (QList<HubEvent>{HubEvent::CardText{u"still here"_s}}));
    }

    // A burst of good frames that each take the receiver a moment: the link hands them over a
    // few milliseconds' worth a turn, in stream order, so the event loop keeps turning (before, one
    // turn delivered everything read, and 8,000 frames held it for their whole time).
    void burstDeliveredOverTurns()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        // How many events each turn of the event loop hands over; the receiver spends at least 50 µs
        // on each, however loaded the machine is.
        int turns = 0;
        qsizetype inTurn = 0;
        qsizetype mostInATurn = 0;
        QObject::connect(&link, &HubLink::eventReceived, &link, [&] { ++inTurn; });
        QObject::connect(&link, &HubLink::eventsDelivered, &link, [&] {
            ++turns;
            mostInATurn = std::max(mostInATurn, std::exchange(inTurn, 0));
        });
        slowReceiver(link, 50'000);
        QVERIFY(connectTo(hub, link, recorder));
        turns = 0;
        mostInATurn = 0;

        constexpr int count = 8000;
        QByteArray burst;
        QList<HubEvent> expected;
        for (int i = 0; i < count; ++i) {
            const QString text = u"frame "_s + QString::number(i);
            burst += FakeHub::frame(0x22, text.toUtf8());
            expected.append(HubEvent::CardText{text});
        }
        hub.write(burst);
        // All of it in the link's socket before the first read, as a flood would be.
        QThread::msleep(200);
        runUntilEvents(link, recorder, count, 30000);
        QCOMPARE(recorder.events.size(), qsizetype(count));
        QCOMPARE(recorder.events, expected);
        QVERIFY2(turns > 10, qPrintable(QString::number(turns)));
        // 8,000 frames take the receiver 400 ms; a turn is a few of them, at most 10 ms of the
        // receiver's time, so the window is never held up long by the flood.
        QVERIFY2(mostInATurn <= 200, qPrintable(QString::number(mostInATurn) + u" events in one turn"_s));
    }

    // A receiver slow enough that the link's own backlog holds up reading for longer than a
    // frame start may wait: a frame whose header was read but whose rest still sits unread in the
    // socket is not a hub that stopped mid-frame, and must not be given up. Payload sizes vary
    // where the link pauses its reading: inside a header, a payload and a CRC.
    void slowReceiverLosesNoFrame_data()
    {
        QTest::addColumn<int>("payloadSize");
        QTest::newRow("12-byte payloads") << 12;
        QTest::newRow("13-byte payloads") << 13;
        QTest::newRow("14-byte payloads") << 14;
    }
    void slowReceiverLosesNoFrame()
    {
        QFETCH(int, payloadSize);
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        slowReceiver(link, 200'000);
        QVERIFY(connectTo(hub, link, recorder));

        constexpr int count = 6000;
        QByteArray burst;
        for (int i = 0; i < count; ++i)
            burst += FakeHub::frame(0x22, QByteArray::number(i).rightJustified(payloadSize, '0'));
        hub.write(burst);
        QThread::msleep(200);
        runUntilEvents(link, recorder, count, 20000);
        QCOMPARE(recorder.events.size(), qsizetype(count));
        for (int i = 0; i < count; ++i) {
            const QString text = QString::number(i).rightJustified(payloadSize, u'0');
            QCOMPARE(recorder.events.at(i), HubEvent(HubEvent::CardText{text}));
        }
    }

    // A hub restarting mid-frame: its greeting, a frame start declaring 65,535 bytes cut off
    // after ten, then reports on a quiet link. The reports arrive instead of waiting for bytes
    // that never come.
    void cutShortFrameStart()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        QVERIFY(connectTo(hub, link, recorder));
        hub.write(FakeHub::frame(0x02, FakeHub::helloPayload(1, 4, 7, 0x01, "iici"))
                  + QByteArray::fromHex("6A0122FFFF4142434445"));
        QList<HubEvent> expected{Hello{u"1.4"_s, 7, 0x01, u"iici"_s}};
        for (quint8 number = 1; number <= 20; ++number) {
            QTest::qWait(20);
            hub.write(FakeHub::frame(0x05, FakeHub::reportPayload('B', number, 0, {})));
            expected.append(RomReport(u"B"_s + QString::number(number), TestResult::pass, {}));
        }
        QVERIFY(recorder.waitForEvents(21));
        QCOMPARE(recorder.events, expected);
    }

    void framesBeforeTheClose()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        link.connectToHub(hub.host(), hub.port());
        QVERIFY(hub.waitForClient());
        hub.write(FakeHub::frame(0x10, "\x0C") + FakeHub::frame(0x22, "bye"));
        hub.closeClient();
        QVERIFY(recorder.waitFor(u"failed(The hub closed the connection)"_s));
        QCOMPARE(recorder.log, (QStringList{u"connecting"_s, u"connected"_s, u"event"_s, u"event"_s,
                                            u"failed(The hub closed the connection)"_s}));
        QCOMPARE(recorder.events.last(), HubEvent(HubEvent::CardText{u"bye"_s}));

        // The failed connection stays until the user lets it go.
        link.disconnectFromHub();
        QCOMPARE(recorder.log.last(), u"idle"_s);
    }

    void streamOrderWhenAReceiverWaits()
    {
        // A receiver that runs the event loop (a dialog, say) while the hub sends more and closes:
        // events still come in stream order, and the failure after all of them.
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        bool waited = false;
        QObject::connect(&link, &HubLink::eventReceived, &link, [&](const HubEvent &) {
            if (std::exchange(waited, true))
                return;
            hub.write(FakeHub::frame(0x11, "\x03"));
            hub.closeClient();
            QTest::qWait(200);
        });
        link.connectToHub(hub.host(), hub.port());
        QVERIFY(hub.waitForClient());
        hub.write(FakeHub::frame(0x11, "\x01") + FakeHub::frame(0x11, "\x02"));
        QVERIFY(recorder.waitFor(u"failed(The hub closed the connection)"_s));
        QCOMPARE(recorder.events,
                 (QList<HubEvent>{HubEvent::BootStart{1}, HubEvent::BootStart{2}, HubEvent::BootStart{3}}));
        QCOMPARE(recorder.log.last(), u"failed(The hub closed the connection)"_s);
    }

    void refusedAndBadPorts()
    {
        quint16 closedPort = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            closedPort = server.serverPort();
        }
        HubLink link;
        Recorder recorder(link);
        link.connectToHub(u"127.0.0.1"_s, closedPort);
        QVERIFY(QTest::qWaitFor([&] { return recorder.log.size() == 2; }, 5000));
        QCOMPARE(recorder.log.first(), u"connecting"_s);
        QVERIFY2(recorder.log.last().startsWith(u"failed("_s)
                     && recorder.log.last().contains(u"refused"_s, Qt::CaseInsensitive),
                 qPrintable(recorder.log.last()));

        recorder.log.clear();
        link.connectToHub(u"127.0.0.1"_s, 0);
        QCOMPARE(recorder.log, (QStringList{u"idle"_s, u"failed(Bad port)"_s}));
    }

    void disconnectAndSendWithoutConnection()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        link.send(Wire::Kind::simPower);
        link.disconnectFromHub();
        QVERIFY(recorder.log.isEmpty());

        link.connectToHub(hub.host(), hub.port());
        QVERIFY(recorder.waitFor(u"connected"_s));
        QVERIFY(hub.waitForReceived(helloRequest.size()));
        link.disconnectFromHub();
        QCOMPARE(recorder.log.last(), u"idle"_s);
        link.send(Wire::Kind::simPower);
        QTest::qWait(100);
        QCOMPARE(hub.received(), helloRequest);
        QCOMPARE(recorder.log, (QStringList{u"connecting"_s, u"connected"_s, u"idle"_s}));
    }

    void reconnectStartsWithoutStaleBytes()
    {
        FakeHub hub;
        HubLink link;
        Recorder recorder(link);
        link.connectToHub(hub.host(), hub.port());
        QVERIFY(hub.waitForClient());
        const QByteArray ok = FakeHub::frame(0x10, "\x0C");
        hub.write(ok.left(4));
        QTest::qWait(50);

        link.connectToHub(hub.host(), hub.port());
        QVERIFY(QTest::qWaitFor([&] { return recorder.log.count(u"connected"_s) == 2; }, 5000));
        QVERIFY(hub.waitForClient());
        hub.write(ok.mid(4) + ok);
        QVERIFY(recorder.waitForEvents(1));
        QTest::qWait(50);
        QCOMPARE(recorder.events, (QList<HubEvent>{HubEvent::Ok{0x0C}}));
        QCOMPARE(recorder.log.mid(2, 2), (QStringList{u"idle"_s, u"connecting"_s}));
    }
};

QTEST_GUILESS_MAIN(TestHubLink)
#include "tst_hublink.moc"
