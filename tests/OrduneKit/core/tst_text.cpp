#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"

#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("plain") << QStringLiteral("abc") << qsizetype(3);
        QTest::newRow("combining accent") << QStringLiteral("e\u0301a") << qsizetype(2);
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600x") << qsizetype(2);
    }
    void characters()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(Text::characterCount(text), count);
        QCOMPARE(Text::leftCharacters(text, count), text);
        QCOMPARE(Text::characterCount(Text::leftCharacters(text, 1)), qMin<qsizetype>(count, 1));
    }

    void trimming()
    {
        QCOMPARE(Text::trimSpacesAndTabs(QStringLiteral(" \t a b\n \t")), QStringLiteral("a b\n"));
        QCOMPARE(Text::trimHorizontalSpace(QStringLiteral("\u00a0x\u2003")), QStringLiteral("x"));
    }

    void codePointOrder()
    {
        // U+FF5E sorts before U+1F600 by code point, though its UTF-16 unit is larger.
        QVERIFY(Text::codePointLess(QString(QChar(0xFF5E)), QString::fromUcs4(U"\U0001F600")));
        QVERIFY(Text::codePointLess(QStringLiteral("A12"), QStringLiteral("A2")));
        QVERIFY(Text::codePointLess(QStringLiteral("Z"), QStringLiteral("a")));
        QCOMPARE(Text::compareCodePoints(QStringLiteral("ab"), QStringLiteral("ab")), 0);
    }

    void plainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("board id") << QStringLiteral("iici") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("../x") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) << false;
    }
    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(Files::isPlainFileName(name), plain);
    }

    void atomicWriteAndMoveAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/areas-iici.json"));
        QVERIFY(Files::writeAtomically(path, "one").has_value());
        const QDate day(2026, 12, 16);
        auto first = Files::moveAside(path, day);
        QVERIFY(first.has_value());
        QCOMPARE(first.value(), path + QStringLiteral(".unreadable-2026-12-16"));
        QVERIFY(Files::writeAtomically(path, "two").has_value());
        auto second = Files::moveAside(path, day);
        QVERIFY(second.has_value());
        QCOMPARE(second.value(), path + QStringLiteral(".unreadable-2026-12-16 2"));
        QVERIFY(!Files::moveAside(path, day).has_value());
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
