#include "OrduneKit/schematic/Schematic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {
QJsonValue json(const QString &text)
{
    return QJsonDocument::fromJson((u'[' + text + u']').toUtf8()).array().at(0);
}
} // namespace

class TestSchematic : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1: a first, 0: equal, 1: b first

        QTest::newRow("R2 before R10") << u"R2"_s << u"R10"_s << -1;
        QTest::newRow("U1.5 before U1.10") << u"U1.5"_s << u"U1.10"_s << -1;
        QTest::newRow("9x before 10") << u"9x"_s << u"10"_s << -1;
        QTest::newRow("number before text") << u"J1"_s << u"JA"_s << -1;
        QTest::newRow("A1 before AA") << u"A1"_s << u"AA"_s << -1;
        QTest::newRow("A before AB") << u"A"_s << u"AB"_s << -1;
        QTest::newRow("A before A1") << u"A"_s << u"A1"_s << -1;
        QTest::newRow("upper case first") << u"B"_s << u"a"_s << -1;
        QTest::newRow("accented E after ASCII") << u"z"_s << u"\u00C9"_s << -1;
        QTest::newRow("leading zeros equal") << u"U01"_s << u"U1"_s << 0;
        QTest::newRow("overlong number reads as 0") << u"X99999999999999999999"_s << u"X1"_s << -1;
        QTest::newRow("largest number") << u"X9223372036854775807"_s << u"X9223372036854775806"_s << 1;
        QTest::newRow("empty first") << QString() << u"0"_s << -1;
        QTest::newRow("two empty texts") << QString() << QString() << 0;
        QTest::newRow("same text") << u"UK12.25"_s << u"UK12.25"_s << 0;
        QTest::newRow("composed and decomposed equal") << u"R\u00E9f"_s << u"Re\u0301f"_s << 0;
        QTest::newRow("digit with combining mark is text") << u"A1\u0301"_s << u"A1"_s << 1;
        QTest::newRow("beyond the basic plane by code point") << QString::fromUcs4(U"\U0001F600") << u"\uFF5E"_s << 1;
        QTest::newRow("non-digit run after number") << u"U1B"_s << u"U1a"_s << -1;
    }
    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Schematic::natural(a, b), order < 0);
        QCOMPARE(Schematic::natural(b, a), order > 0);
    }

    void stableSortKeepsEqualTexts()
    {
        QStringList refs{u"R10"_s, u"U1"_s, u"R2"_s, u"U01"_s, u"R1"_s};
        std::stable_sort(refs.begin(), refs.end(), Schematic::natural);
        QCOMPARE(refs, (QStringList{u"R1"_s, u"R2"_s, u"R10"_s, u"U1"_s, u"U01"_s}));
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("empty") << QString() << u"\"\""_s;
        QTest::newRow("quote backslash tab") << u"a\"b\\c\td"_s << u"\"a\\\"b\\\\c\\u0009d\""_s;
        QTest::newRow("line feed and NUL") << u"x\ny"_s + QChar(0) << u"\"x\\u000ay\\u0000\""_s;
        QTest::newRow("unit separator") << u"\u001F"_s << u"\"\\u001f\""_s;
        QTest::newRow("accent and slash unchanged") << u"\u00E9/"_s << u"\"\u00E9/\""_s;
        QTest::newRow("DEL unchanged") << u"\u007F"_s << u"\"\u007F\""_s;
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(Schematic::js(text), literal);
        // An independent JSON reader takes the literal back to the same text.
        QCOMPARE(QJsonDocument::fromJson((u'[' + literal + u']').toUtf8()).array().at(0).toString(), text);
    }

    void blockDecoding_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("empty object") << u"{}"_s << true;
        QTest::newRow("not an object") << u"[]"_s << false;
        QTest::newRow("net as a string") << uR"({"nets": {"D0": "U1.2"}})"_s << false;
        QTest::newRow("net array holding a number") << uR"({"nets": {"D0": ["U1.2", 3]}})"_s << false;
        QTest::newRow("net null") << uR"({"nets": {"D0": null}})"_s << false;
        QTest::newRow("link without how") << uR"({"links": [{"a": "U1.1", "b": "U2.1"}]})"_s << false;
        QTest::newRow("pin name a number") << uR"({"parts": {"U1": {"pins": {"1": 5}}}})"_s << false;
        QTest::newRow("trust as text") << uR"({"trust": "3"})"_s << false;
        QTest::newRow("sources holding a number") << uR"({"sources": [1]})"_s << false;
        QTest::newRow("null keys read as absent") << uR"({"sources": null, "parts": null, "links": null})"_s << true;
        QTest::newRow("part keys may be null") << uR"({"parts": {"U1": {"part": null, "pins": null}}})"_s << true;
    }
    void blockDecoding()
    {
        QFETCH(QString, block);
        QFETCH(bool, decodes);
        QCOMPARE(SchematicRaw::fromJson(json(block)).has_value(), decodes);
    }

    void blockFields()
    {
        const Result<SchematicRaw> raw = SchematicRaw::fromJson(json(uR"({
            "sources": ["redraw"], "trust": 3, "source_note": "from the service manual",
            "parts": {"UK12": {"part": "68030", "sheet": "2", "pins": {"25": "A0"}}},
            "nets": {"A0": ["UK12.25", "U5.3"], "GND": [],
                     "D0": {"pins": ["UK12.50"], "trust": 4.0, "sources": ["meter"]},
                     "D1": {"trust": "high", "sources": [1]}},
            "links": [{"a": "U1.1", "b": "U2.2", "how": "meter", "note": null, "trust": 2}]})"_s));
        QVERIFY(raw);
        QCOMPARE(raw->source_note, u"from the service manual"_s);
        QCOMPARE(raw->parts->value(u"UK12"_s).pins->value(u"25"_s), u"A0"_s);
        QCOMPARE(raw->nets->value(u"GND"_s), SchematicRaw::NetRaw());
        QCOMPARE(raw->nets->value(u"D0"_s), (SchematicRaw::NetRaw{{u"UK12.50"_s}, 4, QStringList{u"meter"_s}}));
        QCOMPARE(raw->nets->value(u"D1"_s), SchematicRaw::NetRaw());
        QCOMPARE(raw->links->size(), 1);
        QCOMPARE(raw->links->at(0).trust, 2);
        QVERIFY(!raw->links->at(0).note);
    }

    void linkEncoding()
    {
        const Result<Schematic::Link> bare = Schematic::Link::fromJson(
            json(uR"({"a": "U1.1", "b": "U2.2", "how": "trace", "note": null, "date": null})"_s));
        QVERIFY(bare);
        QCOMPARE(bare->toJson().keys(), (QStringList{u"a"_s, u"b"_s, u"how"_s}));

        const Schematic::Link full{u"U1.1"_s, u"U2.2"_s, u"meter"_s, u"beeps"_s, u"2024-05-01"_s, 3, QStringList{u"s"_s}};
        QCOMPARE(full.toJson().size(), 7);
        QCOMPARE(Schematic::Link::fromJson(full.toJson()).value(), full);
        QVERIFY(!Schematic::Link::fromJson(json(uR"({"a": "U1.1", "b": "U2.2", "how": "meter", "trust": 1.5})"_s)));
    }
};

QTEST_GUILESS_MAIN(TestSchematic)
#include "tst_schematic.moc"
