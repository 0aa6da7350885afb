#include "model/Model.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/photos/BoardLayout.h"

#include "support/TiltedBoard.h"
#include "support/FileFixtures.h"
#include "support/AppFiles.h"
#include "support/HeldPool.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

const QString found =
    u"Board found. Choose Layout under Show to see it straightened, with the parts placed on this photo."_s;
const QString notFound = u"No board was found in this photo. Use a whole-board picture, taken straight down, "
                         "with the board on a plain background."_s;

using FileFixtures::readFile;
using FileFixtures::writeFile;

QByteArray boardPhoto()
{
    return TiltedBoard::jpeg(TiltedBoard::scene(QSize(1280, 960), TiltedBoard::tilted()).upright, 1);
}

} // namespace

// Finding the outline of the board in the photo on show, through the application model.
class TestBoardOutline : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppModel> m_model;

    QString photo(const QString &name) const { return AppFiles::photos() + u'/' + name; }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_DATA_HOME", m_dir->filePath(u"home"_s).toUtf8());
        // No library is needed: the board id and the photo on show are all that finding uses.
        m_model = std::make_unique<AppModel>(AppModel::Places{QStringList{m_dir->filePath(u"none"_s)}});
        m_model->clearNotice();
    }
    void cleanup()
    {
        m_model.reset();
        m_dir.reset();
    }

    void layoutFileOfTheBoard_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("file"); // under the application folder; empty: no file
        QTest::newRow("plain board id") << u"iici"_s << u"/layout-iici.json"_s;
        QTest::newRow("id climbing out of the folder") << u"../../../../escape-deep"_s << QString();
        QTest::newRow("parent folder") << u".."_s << QString();
        QTest::newRow("id with a slash") << u"iici/top"_s << QString();
    }
    void layoutFileOfTheBoard()
    {
        QFETCH(QString, board);
        QFETCH(QString, file);
        m_model->setBoardID(board);
        QCOMPARE(AppFiles::layout(m_model->boardID()), file.isEmpty() ? QString() : Files::appFolder() + file);
    }

    void findsTheBoardAndKeepsTheLongEdge()
    {
        writeFile(photo(u"iici-top.jpg"_s), boardPhoto());
        // A layout found before in another photo, with the long edge typed.
        const BoardLayout::Saved before{u"iici"_s, u"iici-old.jpg"_s, BoardLayout::unit(), 1, 312.5};
        QVERIFY(BoardLayout::save(AppFiles::layout(m_model->boardID()), before).has_value());

        m_model->setPhotoName(u"iici-top.jpg"_s);
        m_model->findOutline();
        QTRY_VERIFY(!m_model->findingOutline());
        QCOMPARE(m_model->notice(), std::optional<QString>(found));
        const Result<BoardLayout::Saved> layout = BoardLayout::load(AppFiles::layout(m_model->boardID()));
        QVERIFY(layout);
        QCOMPARE(layout->model, u"iici"_s);
        QCOMPARE(layout->photo, u"iici-top.jpg"_s);
        QCOMPARE(layout->longMM, std::optional<double>(312.5));
        const QPolygonF drawn = TiltedBoard::tilted();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(layout->outline[i].x() - drawn[i].x()) <= 1.0 / 320
                         && std::abs(layout->outline[i].y() - drawn[i].y()) <= 1.0 / 240,
                     qPrintable(u"%1 %2"_s.arg(layout->outline[i].x()).arg(layout->outline[i].y())));
        QVERIFY(std::abs(layout->shape - BoardLayout::boardShape(drawn, 1280, 960)) < 0.02);
    }

    void noBoardLeavesTheLayout()
    {
        QImage grey(400, 300, QImage::Format_RGB32);
        grey.fill(QColor(120, 110, 100));
        writeFile(photo(u"iici-bench.jpg"_s), TiltedBoard::jpeg(grey, 1));
        const BoardLayout::Saved before{u"iici"_s, u"iici-old.jpg"_s, BoardLayout::unit(), 1, std::nullopt};
        QVERIFY(BoardLayout::save(AppFiles::layout(m_model->boardID()), before).has_value());
        const QByteArray bytes = readFile(AppFiles::layout(m_model->boardID()));

        m_model->setPhotoName(u"iici-bench.jpg"_s);
        m_model->findOutline();
        QTRY_VERIFY(!m_model->findingOutline());
        QCOMPARE(m_model->notice(), std::optional<QString>(notFound));
        QCOMPARE(readFile(AppFiles::layout(m_model->boardID())), bytes);
    }

    void unwritableLayoutIsNotAnnouncedAsFound()
    {
        writeFile(photo(u"iici-top.jpg"_s), boardPhoto());
        QVERIFY(QDir().mkpath(AppFiles::layout(m_model->boardID()))); // a folder stands where the file goes
        m_model->setPhotoName(u"iici-top.jpg"_s);
        m_model->findOutline();
        QTRY_VERIFY(!m_model->findingOutline());
        QVERIFY(m_model->notice());
        QVERIFY2(m_model->notice()->startsWith(u"The board was found, but its layout could not be saved: "
                                               "layout-iici.json could not be written"_s),
                 qPrintable(*m_model->notice()));
    }

    // Of searches asked one after another, only the last is taken in; a model that goes while it
    // searches writes no layout.
    void aNewerSearchOvertakesAnOlder()
    {
        writeFile(photo(u"iici-top.jpg"_s), boardPhoto());
        QSignalSpy told(m_model.get(), &AppModel::noticeChanged);
        {
            HeldPool pool(Background::pool());
            m_model->setPhotoName(u"iici-top.jpg"_s);
            m_model->findOutline();
            m_model->findOutline();
            QVERIFY(m_model->findingOutline());
        }
        QTRY_VERIFY(!m_model->findingOutline());
        QCOMPARE(told.size(), 1);
        QCOMPARE(m_model->notice(), std::optional<QString>(found));

        QVERIFY(QFile::remove(AppFiles::layout(m_model->boardID())));
        {
            HeldPool pool(Background::pool());
            m_model->findOutline();
            m_model.reset();
        }
        QVERIFY(!QFileInfo::exists(AppFiles::layout(u"iici"_s)));
    }

    void silentWithoutAPicture_data()
    {
        QTest::addColumn<QString>("showing");  // empty: no photo on show
        QTest::addColumn<QByteArray>("bytes"); // the photo file's bytes; empty: no file
        QTest::newRow("no photo on show") << QString() << QByteArray();
        QTest::newRow("photo file missing") << u"iici-gone.jpg"_s << QByteArray();
        QTest::newRow("not a picture") << u"iici-notes.jpg"_s << QByteArray("these are notes, not a photo");
        QTest::newRow("truncated photo") << u"iici-cut.jpg"_s << boardPhoto().left(200);
    }
    void silentWithoutAPicture()
    {
        QFETCH(QString, showing);
        QFETCH(QByteArray, bytes);
        if (!bytes.isEmpty())
            writeFile(photo(showing), bytes);
        if (!showing.isEmpty())
            m_model->setPhotoName(showing);
        m_model->findOutline();
        QTRY_VERIFY(!m_model->findingOutline());
        QCOMPARE(m_model->notice(), std::optional<QString>());
        QVERIFY(!QFileInfo::exists(AppFiles::layout(m_model->boardID())));
    }
};

QTEST_GUILESS_MAIN(TestBoardOutline)
#include "tst_boardoutline.moc"
