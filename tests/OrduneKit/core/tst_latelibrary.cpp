// Libraries opened when first needed: their functions, or a plain reason when they cannot be had.
#include "OrduneKit/core/LateLibrary.h"

#include <QTest>

#include <cstddef>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestLateLibrary : public QObject
{
    Q_OBJECT

private slots:
    void resolves_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("found");
        QTest::newRow("a function of an installed library") << u"libc.so.6"_s << QByteArray("strlen") << true;
        QTest::newRow("a function the library lacks") << u"libc.so.6"_s << QByteArray("ordune_no_such_function") << false;
        QTest::newRow("a library that is not installed") << u"libordune-no-such-library.so.1"_s << QByteArray("strlen") << false;
    }
    void resolves()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, function);
        QFETCH(bool, found);
        LateLibrary late(library);
        std::size_t (*length)(const char *) = nullptr;
        QCOMPARE(late.resolve(function.constData(), length), found);
        QCOMPARE(length != nullptr, found);
        QCOMPARE(late.problem().isEmpty(), found);
        if (found)
            QCOMPARE(length("four"), std::size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestLateLibrary)
#include "tst_latelibrary.moc"
