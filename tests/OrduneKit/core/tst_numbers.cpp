// Numbers as text: the expected strings are what C's printf writes for the same value and format
// (glibc, which rounds the exact binary value with halves to even), written out here by hand.
#include "OrduneKit/core/Numbers.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");

        // Diode readings in volts: each of these is exact in binary, so the dropped 5 is a true half.
        QTest::newRow("0.0625 V") << 0.0625 << 3 << u"0.062"_s;
        QTest::newRow("2.0625 V") << 2.0625 << 3 << u"2.062"_s;
        QTest::newRow("0.3125 V") << 0.3125 << 3 << u"0.312"_s;
        QTest::newRow("0.5625 V") << 0.5625 << 3 << u"0.562"_s;
        QTest::newRow("62.5 mV") << 62.5 / 1000 << 3 << u"0.062"_s;
        QTest::newRow("812.5 mV") << 812.5 / 1000 << 3 << u"0.812"_s;
        QTest::newRow("a half to the odd digit goes up") << 0.375 << 2 << u"0.38"_s;
        QTest::newRow("1.005 is stored below the half") << 1.005 << 2 << u"1.00"_s;
        QTest::newRow("0.0635 is stored above the half") << 0.0635 << 3 << u"0.064"_s;
        QTest::newRow("9.9995 is stored below the half") << 9.9995 << 3 << u"9.999"_s;
        QTest::newRow("0.9995 carries into the units") << 0.9995 << 3 << u"1.000"_s;
        QTest::newRow("0.15 to one decimal") << 0.15 << 1 << u"0.1"_s;
        QTest::newRow("0.35 to one decimal") << 0.35 << 1 << u"0.3"_s;
        // The photo adjustments' words: contrast 1.125, angle 0.25, brightness 0.125 and 0.005.
        QTest::newRow("112.5 per cent") << 1.125 * 100 << 0 << u"112"_s;
        QTest::newRow("0.25 degrees") << 0.25 << 1 << u"0.2"_s;
        QTest::newRow("brightness 12.5") << 0.125 * 100 << 0 << u"12"_s;
        QTest::newRow("brightness 0.5") << 0.005 * 100 << 0 << u"0"_s;
        QTest::newRow("2.5 to even") << 2.5 << 0 << u"2"_s;
        QTest::newRow("3.5 to even") << 3.5 << 0 << u"4"_s;
        QTest::newRow("99.5 carries to a new digit") << 99.5 << 0 << u"100"_s;
        QTest::newRow("-2.5 to even") << -2.5 << 0 << u"-2"_s;
        QTest::newRow("-1.25 to even") << -1.25 << 1 << u"-1.2"_s;
        QTest::newRow("padded with zeros") << 0.5 << 3 << u"0.500"_s;
        QTest::newRow("no point without decimals") << 123.456 << 0 << u"123"_s;
        QTest::newRow("a large whole number") << 1e21 << 0 << u"1000000000000000000000"_s;
        QTest::newRow("the smallest double") << 5e-324 << 3 << u"0.000"_s;
        QTest::newRow("negative zero") << -0.0 << 3 << u"0.000"_s;
        QTest::newRow("a negative that rounds to zero") << -0.04 << 1 << u"0.0"_s;
        QTest::newRow("not a number") << std::nan("") << 3 << u"nan"_s;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1 << u"inf"_s;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 1 << u"-inf"_s;
    }

    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Numbers::fixed(value, decimals), text);
    }

    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole") << 254.0 << u"254"_s;
        QTest::newRow("a half") << 254.5 << u"254.5"_s;
        QTest::newRow("seven digits, an exact half to even") << 254.5625 << u"254.562"_s;
        QTest::newRow("six digits of a half, to even") << 123456.5 << u"123456"_s;
        QTest::newRow("the largest plain number") << 100000.0 << u"100000"_s;
        QTest::newRow("a million takes an exponent") << 1e6 << u"1e+06"_s;
        QTest::newRow("rounding up reaches a million") << 999999.5 << u"1e+06"_s;
        QTest::newRow("seven digits") << 1234567.0 << u"1.23457e+06"_s;
        QTest::newRow("the smallest plain number") << 0.0001 << u"0.0001"_s;
        QTest::newRow("small, six digits") << 0.000123456789 << u"0.000123457"_s;
        QTest::newRow("below 0.0001") << 0.00001234 << u"1.234e-05"_s;
        QTest::newRow("a three-digit exponent") << 1e-300 << u"1e-300"_s;
        QTest::newRow("negative") << -3.25 << u"-3.25"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative zero") << -0.0 << u"0"_s;
    }

    void general()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Numbers::general(value), text);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
