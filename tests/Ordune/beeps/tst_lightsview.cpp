// The Lights screen: typing and looking up a code, opening a photo, drawing boxes with the mouse,
// reading them and keeping the result as a bench reading of the current board.
#include "beeps/LightsView.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/Background.h"
#include "model/BoardFiles.h"
#include "support/HeldPool.h"
#include "support/BoardPhotos.h"

#include "OrduneKit/walk/Readings.h"
#include "support/FileFixtures.h"
#include "support/OtherFormats.h"
#include "support/PictureBombs.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}

using FileFixtures::writeFile;

void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A left-button drag on the canvas from one point to another, in canvas points.
void drag(QWidget *canvas, const QPointF &from, const QPointF &to)
{
    sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void chooseFrom(QComboBox *combo, const QString &data)
{
    const int index = combo->findData(data);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A photo 1600 × 1100 with a red two-digit display showing `code` in (600, 300)-(760, 444) and,
// below it, a lit light at (620, 700) and a dark one at (720, 700).
QImage photo(const QString &code)
{
    QImage image(1600, 1100, QImage::Format_RGB32);
    image.fill(QColor(28, 72, 44));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(580, 280, 200, 184), QColor(12, 12, 12));
    BoardPhotos::drawDisplay(p, QRectF(600, 300, 160, 144), code, BoardPhotos::Font{}, QColor(255, 40, 25),
                             QColor(60, 14, 10));
    BoardPhotos::drawLight(p, QPointF(620, 700), 10, true, QColor(80, 255, 90));
    BoardPhotos::drawLight(p, QPointF(720, 700), 10, false, QColor(80, 255, 90));
    p.end();
    return BoardPhotos::blurAndNoise(image, 1, 8, 7);
}

// What a screen reader finds under the widget, depth first: the name of every visible static text,
// once the event loop has shown the lines that a redraw added.
QStringList spokenTexts(QWidget *root)
{
    QCoreApplication::processEvents();
    QStringList texts;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node || node->state().invisible)
            return;
        if (node->role() == QAccessible::StaticText && !node->text(QAccessible::Name).isEmpty())
            texts << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return texts;
}

// Presses the button as a screen reader does, through its press action, and waits for the click
// (the press is shown on the button before it clicks).
void press(QWidget *root, const QString &name)
{
    QPushButton *found = button(root, name);
    QVERIFY2(found, qPrintable(name));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(found);
    QVERIFY(face && face->actionInterface());
    QSignalSpy clicked(found, &QPushButton::clicked);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(clicked.count() == 1 || clicked.wait(2000));
}

const QByteArray tables = R"({"families": [
  {"id": "one", "title": "First BIOS", "codes": [{"code": "5A", "means": "Setup prompt"}, {"code": "05", "means": "Keyboard"}]},
  {"id": "two", "title": "Second BIOS", "codes": [{"code": "5A", "means": "Memory"}]}
]})";

} // namespace

class TestLightsView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder; // the current directory of the screens: Data/ with the tables only

    std::unique_ptr<ScreenBench> bench() { return std::make_unique<ScreenBench>(m_folder.path()); }

private slots:
    void initTestCase()
    {
        writeFile(m_folder.filePath(u"Data/postcodes.json"_s), tables);
        writeFile(m_folder.filePath(u"photo.jpg"_s), BoardPhotos::jpegWithOrientation(photo(u"5A"_s), 6));
        writeFile(m_folder.filePath(u"second.jpg"_s), BoardPhotos::jpegWithOrientation(photo(u"88"_s), 1));
        writeFile(m_folder.filePath(u"broken.jpg"_s), "not a picture at all");
    }

    void typedCodeFollowsTheFamilyPicker()
    {
        auto b = bench();
        LightsView view(*b->model, b->panels);
        QCOMPARE(view.findChild<QComboBox *>(u"family"_s)->count(), 3);
        QVERIFY(shownTexts(&view).contains(Lights::amibios8));

        auto *code = view.findChild<QLineEdit *>(u"code"_s);
        code->setText(u"5a"_s);
        QTest::keyClick(code, Qt::Key_Return);
        QStringList texts = shownTexts(&view);
        QVERIFY(texts.contains(u"First BIOS, 5A: Setup prompt"_s));
        QVERIFY(texts.contains(u"Second BIOS, 5A: Memory"_s));
        QVERIFY(texts.contains(Lights::manual));

        // The picker narrows the list at once, without Return; typing alone changes nothing.
        chooseFrom(view.findChild<QComboBox *>(u"family"_s), u"two"_s);
        code->setText(u"5"_s);
        texts = shownTexts(&view);
        QVERIFY(!texts.contains(u"First BIOS, 5A: Setup prompt"_s));
        QVERIFY(texts.contains(u"Second BIOS, 5A: Memory"_s));

        chooseFrom(view.findChild<QComboBox *>(u"family"_s), u"all"_s);
        button(&view, u"Look Up"_s)->click();
        QVERIFY(shownTexts(&view).contains(u"First BIOS, 05: Keyboard"_s));
        code->setText(u"5g"_s);
        button(&view, u"Look Up"_s)->click();
        QVERIFY(shownTexts(&view).contains(u"Type the code as two hex digits, such as 5A."_s));
    }

    void readAPhotoAndKeepIt()
    {
        auto b = bench();
        b->model->setBoardID(u"iici"_s);
        LightsView view(*b->model, b->panels);
        view.resize(1000, 900);

        button(&view, u"Read"_s)->click();
        QCOMPARE(b->model->notice(), u"Open a picture and draw a box round the display or a light first."_s);

        b->panels.paths = {m_folder.filePath(u"photo.jpg"_s)};
        button(&view, u"Open a Picture…"_s)->click();
        QTRY_VERIFY(!view.loading());
        QCOMPARE(view.image().size(), QSize(1200, 825));
        auto *canvas = view.findChild<LightsCanvas *>(u"picture"_s);
        QVERIFY(canvas->isVisibleTo(&view));
        QCOMPARE(canvas->size(), QSize(760, 523));

        // Canvas points are picture pixels × 760/1200; photo pixels are picture pixels × 4/3.
        const double s = 760.0 / 1600.0;
        drag(canvas, QPointF(600, 300) * s, QPointF(760, 444) * s);
        QCOMPARE(view.boxes().size(), 1);
        QCOMPARE(view.boxes().first().mark, u"display2"_s);
        QCOMPARE(view.boxes().first().rect, QRectF(450, 225, 120, 108));

        // A drag under 4 picture pixels leaves no box.
        drag(canvas, QPointF(100, 100), QPointF(101, 110));
        QCOMPARE(view.boxes().size(), 1);

        chooseFrom(view.findChild<QComboBox *>(u"mark"_s), u"CPU"_s);
        drag(canvas, QPointF(608, 688) * s, QPointF(632, 712) * s);
        chooseFrom(view.findChild<QComboBox *>(u"mark"_s), u"VGA"_s);
        drag(canvas, QPointF(708, 688) * s, QPointF(732, 712) * s);
        QCOMPARE(view.boxes().size(), 3);

        button(&view, u"Read"_s)->click();
        QVERIFY(view.result());
        QCOMPARE(view.result()->code, u"5A"_s);
        const QStringList texts = shownTexts(&view);
        QVERIFY(texts.contains(u"Display: 5A"_s));
        QVERIFY(texts.contains(u"First BIOS, 5A: Setup prompt"_s));
        QVERIFY(texts.contains(u"Lights on: CPU light. Off: VGA light."_s));

        b->model->clearNotice();
        button(&view, u"Keep as a Reading"_s)->click();
        QCOMPARE(b->model->notice(), u"Kept as a reading for this board."_s);
        button(&view, u"Keep as a Reading"_s)->click();
        const QList<Reading> kept = b->model->files().readings(u"iici"_s);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first().note, u"POST code 5A. Lights on: CPU light."_s);
        QCOMPARE(kept.first().where, u"debug display"_s);
        QCOMPARE(kept.first().state, u"high"_s);

        // A file that is no picture changes nothing but the notice.
        view.load(m_folder.filePath(u"broken.jpg"_s));
        QTRY_VERIFY(!view.loading());
        QCOMPARE(b->model->notice().value_or(QString()),
                 u"That file is not a picture Ordune knows; Ordune opens JPEG, PNG and HEIF pictures."_s);
        // A picture too large to open says so, and changes nothing else.
        writeFile(m_folder.filePath(u"huge.png"_s), PictureBombs::pngClaiming(50000, 50000));
        view.load(m_folder.filePath(u"huge.png"_s));
        QTRY_VERIFY(!view.loading());
        QCOMPARE(b->model->notice(), u"That picture would not open: it is too large to open: 50000 \u00d7 50000 pixels "
                                     "(2500.0 megapixels), and Ordune opens pictures of at most 50 megapixels."_s);
        view.load(m_folder.filePath(u"missing.jpg"_s));
        QTRY_VERIFY(!view.loading());
        QCOMPARE(view.boxes().size(), 3);
        QVERIFY(view.result());
        QCOMPARE(view.image().size(), QSize(1200, 825));

        // A new photo clears the boxes and the result; the code field and the lookup stay.
        auto *code = view.findChild<QLineEdit *>(u"code"_s);
        code->setText(u"05"_s);
        QTest::keyClick(code, Qt::Key_Return);
        view.load(m_folder.filePath(u"second.jpg"_s));
        QTRY_VERIFY(!view.loading());
        QVERIFY(view.boxes().isEmpty());
        QVERIFY(!view.result());
        QCOMPARE(code->text(), u"05"_s);
        QVERIFY(shownTexts(&view).contains(u"First BIOS, 05: Keyboard"_s));

        // A second display box takes the first one's place; the fully lit 88 reads as 88.
        chooseFrom(view.findChild<QComboBox *>(u"mark"_s), u"display2"_s);
        drag(canvas, QPointF(100, 100), QPointF(150, 150));
        drag(canvas, QPointF(600, 300) * s, QPointF(760, 444) * s);
        QCOMPARE(view.boxes().size(), 1);
        button(&view, u"Read"_s)->click();
        QCOMPARE(view.result()->code, u"88"_s);
        QVERIFY(shownTexts(&view).contains(u"Display: 88"_s));
        QVERIFY(shownTexts(&view).contains(Lights::notFound));

        button(&view, u"Clear the Boxes"_s)->click();
        QVERIFY(view.boxes().isEmpty());
        QVERIFY(!view.result());
        QVERIFY(!view.image().isNull());
    }

    // A picture of a format Ordune does not open is named for what it is, and nothing else changes.
    void pictureOfAnotherFormatSaysWhatItIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        for (const OtherFormats::Format &format : OtherFormats::all())
            QTest::newRow(format.name) << format.bytes << format.words;
    }

    void pictureOfAnotherFormatSaysWhatItIs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        auto b = bench();
        LightsView view(*b->model, b->panels);
        writeFile(m_folder.filePath(u"other.jpg"_s), bytes);
        b->panels.paths = {m_folder.filePath(u"other.jpg"_s)};
        button(&view, u"Open a Picture…"_s)->click();
        QTRY_VERIFY(!view.loading());
        QCOMPARE(b->model->notice().value_or(QString()), words);
        QVERIFY(view.image().isNull());
    }

    // A picture asked for while another is decoded overtakes it: nothing of the older one is said or
    // shown. A screen that goes while a picture is decoded waits for it and says nothing.
    void aNewerPictureOvertakesAnOlder()
    {
        auto b = bench();
        LightsView view(*b->model, b->panels);
        {
            HeldPool pool(Background::pool());
            view.load(m_folder.filePath(u"broken.jpg"_s));
            view.load(m_folder.filePath(u"second.jpg"_s));
            QVERIFY(view.loading());
        }
        QTRY_VERIFY(!view.loading());
        QCoreApplication::processEvents();
        QCOMPARE(b->model->notice(), std::nullopt);
        QCOMPARE(view.image().size(), QSize(1200, 825));

        {
            HeldPool pool(Background::pool());
            auto gone = std::make_unique<LightsView>(*b->model, b->panels);
            gone->load(m_folder.filePath(u"broken.jpg"_s));
            gone.reset();
        }
        QCoreApplication::processEvents();
        QCOMPARE(b->model->notice(), std::nullopt);
    }

    // Without a mouse: the keys box the display, a screen reader's press reads it, and the result
    // comes into view with the keyboard on its button, which says what was read.
    void boxAndReadByKeyboard()
    {
        auto b = bench();
        b->model->setBoardID(u"iici"_s);
        LightsView view(*b->model, b->panels);
        view.resize(1000, 500);
        b->panels.paths = {m_folder.filePath(u"photo.jpg"_s)};
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(Accessible::press(Accessible::find(&view, QAccessible::Button, u"Open a Picture…"_s)));
        QTRY_VERIFY(!view.image().isNull());

        QAccessibleInterface *picture = Accessible::find(&view, u"Picture"_s);
        QVERIFY(picture);
        QVERIFY(Accessible::description(picture).contains(u"Return starts one in the middle of the picture"_s));
        QVERIFY(Accessible::focus(picture));
        QWidget *canvas = QApplication::focusWidget();
        QCOMPARE(canvas, picture->object());
        // The box starts a quarter of the picture's size in its middle, (285, 196) 190 × 131 points;
        // 8 points a key take it round the display, to (285, 140) 78 × 75.
        const auto boxTheDisplay = [canvas] {
            QTest::keyClick(canvas, Qt::Key_Return);
            for (int i = 0; i < 7; ++i)
                QTest::keyClick(canvas, Qt::Key_Up);
            for (int i = 0; i < 14; ++i)
                QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
            for (int i = 0; i < 7; ++i)
                QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
        };
        boxTheDisplay();
        QVERIFY(view.boxes().isEmpty());
        QTest::keyClick(canvas, Qt::Key_Escape);
        boxTheDisplay();
        QTest::keyClick(canvas, Qt::Key_Return);
        QCOMPARE(view.boxes().size(), 1);
        QCOMPARE(view.boxes().first().mark, u"display2"_s);
        const QRectF box = view.boxes().first().rect;
        QVERIFY(std::abs(box.x() - 450) < 1 && std::abs(box.y() - 221.2) < 1);
        QVERIFY(std::abs(box.width() - 123.2) < 1 && std::abs(box.height() - 118) < 1);

        QVERIFY(Accessible::press(Accessible::find(&view, QAccessible::Button, u"Read"_s)));
        QTRY_VERIFY(view.result());
        QAccessibleInterface *keep = Accessible::focused(&view);
        QCOMPARE(Accessible::name(keep), u"Keep as a Reading (Lights and display)"_s);
        QVERIFY(Accessible::description(keep).contains(u"Display: "_s + view.result()->code));
        QTRY_VERIFY(QAccessible::queryAccessibleInterface(view.viewport())->rect().contains(keep->rect()));
    }

    void keepThatCannotBeWrittenSaysWhy()
    {
        auto b = bench();
        // A board id that is no plain file name has no readings file to write.
        b->model->setBoardID(u"../iici"_s);
        QCOMPARE(b->model->boardID(), u"../iici"_s);
        LightsView view(*b->model, b->panels);
        view.keep(QString(), {});
        QVERIFY2(b->model->notice() && b->model->notice()->startsWith(u"Not kept: "_s),
                 qPrintable(b->model->notice().value_or(QString())));
    }

    // Coming back to the screen after the tables changed shows the new meanings everywhere: in the
    // list of the code looked up and in the reading of the photo.
    void returningRereadsTheTables()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"Data/postcodes.json"_s);
        writeFile(file, tables);
        ScreenBench b(folder.path());
        LightsView view(*b.model, b.panels);
        view.resize(1000, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QAccessibleInterface *code = QAccessible::queryAccessibleInterface(view.findChild<QLineEdit *>(u"code"_s));
        QVERIFY(code && code->editableTextInterface());
        code->editableTextInterface()->insertText(0, u"5a"_s);
        press(&view, u"Look Up"_s);
        view.load(m_folder.filePath(u"photo.jpg"_s));
        QTRY_VERIFY(!view.loading());
        const double s = 760.0 / 1600.0;
        drag(view.findChild<LightsCanvas *>(u"picture"_s), QPointF(600, 300) * s, QPointF(760, 444) * s);
        QCOMPARE(view.boxes().size(), 1);
        press(&view, u"Read"_s);
        QVERIFY2(view.result(), qPrintable(b.model->notice().value_or(QString())));
        QVERIFY2(spokenTexts(&view).contains(u"Display: 5A"_s), qPrintable(spokenTexts(&view).join(u" | "_s)));
        QCOMPARE(spokenTexts(&view).count(u"First BIOS, 5A: Setup prompt"_s), 2);

        view.hide();
        writeFile(file, QByteArray(tables).replace("Setup prompt", "Waiting for the keyboard"));
        view.show();
        const QStringList spoken = spokenTexts(&view);
        QVERIFY2(!spoken.contains(u"First BIOS, 5A: Setup prompt"_s), qPrintable(spoken.join(u" | "_s)));
        QCOMPARE(spoken.count(u"First BIOS, 5A: Waiting for the keyboard"_s), 2);
        QCOMPARE(spoken.count(u"Second BIOS, 5A: Memory"_s), 2);
    }

    void titleNamesTheBoard()
    {
        ScreenBench b; // the repository, so the library loads
        LightsView view(*b.model, b.panels);
        QVERIFY(shownTexts(&view).contains(u"Lights · Macintosh IIci"_s));
    }
};

QTEST_MAIN(TestLightsView)
#include "tst_lightsview.moc"
