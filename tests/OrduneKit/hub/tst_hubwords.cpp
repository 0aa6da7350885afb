#include "OrduneKit/hub/HubWords.h"

#include "support/FakeHub.h"

#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestHubWords : public QObject
{
    Q_OBJECT

private slots:
    void cardWords_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("words");
        QTest::newRow("worked example")
            << FakeHub::cardPayload("Probe", "77", 0x1A, 2, 1, 0, 0x03, 120)
            << u"Probe, generic card, maker 001A, product 0002, revision 1, serial 77. Power: 5 V, 120 mA; 3.3 V above "
               u"50 mA"_s;
        QTest::newRow("no name, serial or power") << FakeHub::cardPayload("", "", 0xBEEF, 0x10, 12, 9, 0x00, 500)
                                                  << u"No name, reserved card, maker BEEF, product 0010, revision 12"_s;
        QTest::newRow("3.3 V only") << FakeHub::cardPayload(
            "Clip", "", 1, 1, 0, 0, 0x02,
            0) << u"Clip, generic card, maker 0001, product 0001, revision 0. Power: 3.3 V above 50 mA"_s;
    }

    void cardWords()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, words);
        const auto card = CardRecord::fromPayload(record);
        QVERIFY(card);
        QCOMPARE(HubWords::cardWords(*card), words);
    }

    void slotNames_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << u"Ordune ROM"_s;
        QTest::newRow("1") << 1 << u"the Mac's own ROM"_s;
        QTest::newRow("2") << 2 << u"the ROM disk"_s;
        QTest::newRow("3") << 3 << u"the spare slot"_s;
        QTest::newRow("255") << 255 << u"the spare slot"_s;
    }

    void slotNames()
    {
        QFETCH(int, slot);
        QFETCH(QString, name);
        QCOMPARE(HubWords::slotName(quint8(slot)), name);
    }
};

QTEST_GUILESS_MAIN(TestHubWords)
#include "tst_hubwords.moc"
