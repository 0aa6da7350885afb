#include "OrduneKit/photos/BoardWords.h"

#include <QTest>

using namespace OrduneKit;
using namespace OrduneKit::BoardWords;
using namespace Qt::StringLiterals;

class TestBoardWords : public QObject
{
    Q_OBJECT

private slots:
    void showPicker()
    {
        QCOMPARE(showEntries(false, {u"a.jpg"_s, u"b.png"_s}),
                 (QList<ShowEntry>{{u"Map"_s, u""_s}, {u"a.jpg"_s, u"a.jpg"_s}, {u"b.png"_s, u"b.png"_s}}));
        QCOMPARE(showEntries(true, {}), (QList<ShowEntry>{{u"Map"_s, u""_s}, {u"Layout"_s, u"layout"_s}}));

        QCOMPARE(shownValue(true, true, u"a.jpg"_s), u"layout"_s); // a photo added while the layout shows
        QCOMPARE(shownValue(true, false, u"a.jpg"_s), u"a.jpg"_s); // the layout file went away
        QCOMPARE(shownValue(true, false, std::nullopt), u""_s);
        QCOMPARE(shownValue(false, true, std::nullopt), u""_s);
    }

    void longEdge_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("mm"); // 0: none
        QTest::newRow("whole") << u"254"_s << 254.0;
        QTest::newRow("decimal comma") << u"254,5"_s << 254.5;
        QTest::newRow("blanks and tabs around") << u" \t300 "_s << 300.0;
        QTest::newRow("exponent") << u"2.5e2"_s << 250.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("negative") << u"-3"_s << 0.0;
        QTest::newRow("letters") << u"long"_s << 0.0;
        QTest::newRow("nothing") << u""_s << 0.0;
        QTest::newRow("infinity") << u"inf"_s << 0.0;
        QTest::newRow("two commas") << u"2,5,4"_s << 0.0;
    }
    void longEdge()
    {
        QFETCH(QString, typed);
        QFETCH(double, mm);
        QCOMPARE(BoardWords::longEdge(typed).value_or(0), mm);
    }

    void longEdgeShown()
    {
        QCOMPARE(longEdgeText(254.0), u"254"_s);
        QCOMPARE(longEdgeText(254.5), u"254.5"_s);
        QCOMPARE(longEdgeText(254.5625), u"254.562"_s);
        QCOMPARE(longEdgeText(std::nullopt), QString());
    }

    void footers()
    {
        QCOMPARE(placedFooter(7, 3), u"7 parts placed, 3 of them on this computer."_s);
        QCOMPARE(placedFooter(0, 0), u"0 parts placed."_s);
        QCOMPARE(placedFooter(1, 0), u"1 part placed."_s);
        QVERIFY(layoutFooter(u"top.jpg"_s).startsWith(u"Drawn from the board's outline in top.jpg and the parts"_s));
        QVERIFY(placingFooter().contains(u"on this computer"_s));
    }
};

QTEST_GUILESS_MAIN(TestBoardWords)
#include "tst_boardwords.moc"
