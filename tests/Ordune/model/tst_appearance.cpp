#include "model/Appearance.h"

#include "OrduneKit/shell/OrduneStyle.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestAppearance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QFile::remove(Appearance::file());
    }

    void startsFromTheFile()
    {
        QCOMPARE(Appearance().style(), OrduneStyle());
        QVERIFY(!QFile::exists(Appearance::file())); // loading writes nothing

        OrduneStyle stored;
        stored.mode = OrduneStyle::Mode::rainbow;
        QVERIFY(stored.save(m_home.filePath(u"Ordune/ui.json"_s)).has_value());
        QCOMPARE(Appearance().style().mode, OrduneStyle::Mode::rainbow);
    }

    void settersPublishAndSave()
    {
        Appearance look;
        QSignalSpy spy(&look, &Appearance::styleChanged);
        look.setSingle(u"2a78d6"_s);
        QCOMPARE(look.style().single, u"#2A78D6"_s);
        look.setSingle(u"nonsense"_s); // keeps the colour, still publishes and saves
        QCOMPARE(look.style().single, u"#2A78D6"_s);
        look.setMode(OrduneStyle::Mode::sections);
        look.setSection(u"board"_s, u"#e34948"_s);
        look.setSection(u"log"_s, u"#123456"_s);
        look.setSection(u"log"_s, u"no colour"_s); // back to the screen's default
        QCOMPARE(look.style().sections, (QMap<QString, QString>{{u"board"_s, u"#E34948"_s}}));
        look.setAutosave(false);
        look.setSharePhotos(u"Never"_s);
        QCOMPARE(look.style().sharePhotos, u"ask"_s);
        QCOMPARE(spy.count(), 8);
        QCOMPARE(OrduneStyle::load(Appearance::file()), look.style());

        QVERIFY(look.coloursChanged());
        look.reset();
        QCOMPARE(look.style().mode, OrduneStyle::Mode::single);
        QCOMPARE(look.style().single, u"#D9992B"_s);
        QVERIFY(look.style().sections.isEmpty());
        QVERIFY(!look.style().autosave); // reset keeps everything but the colours
        QVERIFY(!look.coloursChanged());
    }

    void moving_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("front"); // the first three ids afterwards
        QTest::newRow("second up") << u"board"_s << -1 << QStringList{u"board"_s, u"repair"_s, u"reports"_s};
        QTest::newRow("first down") << u"repair"_s << 1 << QStringList{u"board"_s, u"repair"_s, u"reports"_s};
        QTest::newRow("first up") << u"repair"_s << -1 << QStringList{u"repair"_s, u"board"_s, u"reports"_s};
        QTest::newRow("last down") << u"lights"_s << 1 << QStringList{u"repair"_s, u"board"_s, u"reports"_s};
        QTest::newRow("no such screen") << u"settings"_s << 1 << QStringList{u"repair"_s, u"board"_s, u"reports"_s};
    }
    void moving()
    {
        QFETCH(QString, id);
        QFETCH(int, by);
        QFETCH(QStringList, front);
        Appearance look;
        QSignalSpy spy(&look, &Appearance::styleChanged);
        look.move(id, by);
        QCOMPARE(look.style().order.mid(0, 3), front);
        QCOMPARE(look.style().order.last(), u"lights"_s);
        QCOMPARE(spy.count(), 1);
        QVERIFY(QFile::exists(Appearance::file()));
        look.standardOrder();
        QCOMPARE(look.style().order, OrduneStyle::standardOrder());
    }
};

QTEST_GUILESS_MAIN(TestAppearance)
#include "tst_appearance.moc"
