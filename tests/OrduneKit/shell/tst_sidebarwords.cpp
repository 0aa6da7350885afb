#include "OrduneKit/shell/SidebarWords.h"

#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestSidebarWords : public QObject
{
    Q_OBJECT

private slots:
    void fittedWords_data()
    {
        QTest::addColumn<int>("fitted");
        QTest::addColumn<QString>("words");
        QTest::newRow("none") << 0x00 << u"nothing"_s;
        QTest::newRow("only the two unnamed bits") << 0xC0 << u"nothing"_s;
        QTest::newRow("all six") << 0x3F << u"SIMM, modem lead, Bus watch, Fennet, boot clip, card"_s;
        QTest::newRow("SIMM and Fennet") << 0x09 << u"SIMM, Fennet"_s;
    }

    void fittedWords()
    {
        QFETCH(int, fitted);
        QFETCH(QString, words);
        Hello hello;
        hello.fitted = quint8(fitted);
        QCOMPARE(SidebarWords::fitted(hello), words);
    }

    void stateWords_data()
    {
        QTest::addColumn<HubLink::State>("state");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("words");
        QTest::newRow("idle") << HubLink::State::idle() << u"6870"_s << u"Not connected"_s;
        QTest::newRow("connecting") << HubLink::State::connecting() << u"6870"_s << u"Connecting…"_s;
        QTest::newRow("simulator") << HubLink::State::connected() << u"6870"_s << u"Connected to the simulator"_s;
        QTest::newRow("other port") << HubLink::State::connected() << u"6871"_s << u"Connected"_s;
        QTest::newRow("leading blank") << HubLink::State::connected() << u" 6870"_s << u"Connected"_s;
        QTest::newRow("leading zero") << HubLink::State::connected() << u"06870"_s << u"Connected"_s;
        QTest::newRow("failed") << HubLink::State::failed(u"Connection refused"_s) << u"6870"_s
                                << u"Not connected: Connection refused"_s;
    }

    void stateWords()
    {
        QFETCH(HubLink::State, state);
        QFETCH(QString, port);
        QFETCH(QString, words);
        QCOMPARE(SidebarWords::stateWords(state, port), words);
    }

    void cpuWords_data()
    {
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<qint64>("clock");
        QTest::addColumn<QString>("words");
        QTest::newRow("nothing known") << QString() << qint64(0) << u"Not in the files"_s;
        QTest::newRow("cpu and clock") << u"MC68030"_s << qint64(25) << u"MC68030, 25 MHz"_s;
        QTest::newRow("clock only") << QString() << qint64(8) << u"Not in the files, 8 MHz"_s;
        QTest::newRow("negative clock") << u"Z80"_s << qint64(-4) << u"Z80"_s;
    }

    void cpuWords()
    {
        QFETCH(QString, cpu);
        QFETCH(qint64, clock);
        QFETCH(QString, words);
        QCOMPARE(SidebarWords::cpuWords(cpu, clock), words);
    }
};

QTEST_GUILESS_MAIN(TestSidebarWords)
#include "tst_sidebarwords.moc"
