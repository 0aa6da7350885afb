#include "capture/CaptureView.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "support/OtherFormats.h"
#include "support/PhonePhotos.h"
#include "model/Background.h"
#include "model/CaptureStore.h"
#include "support/HeldPool.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/CaptureWords.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

// How long a reading of a label at full size may take: minutes under the sanitizers on a busy
// two-core machine, seconds otherwise. Waits end as soon as the reading does.
constexpr int kReadingLimit = 600000;

QPushButton *buttonIn(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}

QWidget *row(const QWidget *view, const QString &name)
{
    return view->findChild<QWidget *>(name);
}

// A sharp picture without glare, large enough for every shot (3200 pixels across): fine grain with printed lines on it.
QString goodPicture(const QTemporaryDir &dir, const QStringList &lines = {})
{
    QImage image(3200, 2400, QImage::Format_RGB32);
    QRandomGenerator random(3);
    QPainter p(&image);
    // Grain of 4-pixel blocks, coarse enough to stay sharp in the checks' reduced picture.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const int v = 10 + int(random.bounded(190));
            p.fillRect(x, y, 4, 4, QColor(v / 2, v, v / 2));
        }
    }
    p.fillRect(200, 200, 2000, 200 + 160 * int(lines.size()), QColor(230, 228, 220));
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(300, 360 + 160 * int(i), lines[i]);
    p.end();
    const QString path = dir.filePath(u"good-%1.jpg"_s.arg(lines.size()));
    image.save(path, "JPEG", 95);
    return path;
}

// A phone's close picture of a label with these lines printed on it.
QString labelPicture(const QTemporaryDir &dir, const QStringList &lines)
{
    PhonePhotos::Shot shot;
    shot.size = QSize(1600, 900);
    shot.points = 30;
    shot.lines = lines;
    const QString path = dir.filePath(u"label.jpg"_s);
    PhonePhotos::photo(shot).save(path, "JPEG", 92);
    return path;
}

// The same picture, blurred as by a moving hand.
QString softPicture(const QTemporaryDir &dir)
{
    QImage image(goodPicture(dir));
    image = image.scaled(image.width() / 12, image.height() / 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = dir.filePath(u"soft.jpg"_s);
    image.save(path, "JPEG", 95);
    return path;
}

// What a screen reader finds for a widget.
QAccessibleInterface *reader(QWidget *widget)
{
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// The rectangle of the scroll area's viewport on the screen.
QRect viewportOnScreen(const QScrollArea *view)
{
    return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
}

struct Bench : ScreenBench
{
    QTemporaryDir pictures;
    std::unique_ptr<CaptureView> view;

    Bench()
    {
        view = std::make_unique<CaptureView>(*model, *look, model->captures(), panels);
        view->show();
        QCoreApplication::processEvents();
    }

    CaptureWork &work() { return model->captures().work(model->boardID()); }

    // Opens the file for the shot; a whole-board shot is answered framed or not.
    void addTo(const QString &shot, const QString &file, bool framed = true)
    {
        panels.paths = {file};
        panels.answers = {framed};
        QPushButton *add = buttonIn(row(view.get(), u"shot-"_s + shot), u"Add a Picture…"_s);
        QVERIFY(add);
        add->click();
        // The picture is opened off the window's thread.
        QTRY_VERIFY(!view->addingPicture());
        QCoreApplication::processEvents();
    }
};

} // namespace

class tst_captureview : public QObject
{
    Q_OBJECT

private slots:
    void picturesAreCheckedWhenOpened();
    void aPictureOfAnotherFormatSaysWhatItIs_data();
    void aPictureOfAnotherFormatSaysWhatItIs();
    void typedLinesGoToTheLastShot();
    void screenReaderTellsButtonsApart();
    void readItAddsTheLinesOffTheWindowThread();
    void readingShowsItsProgressAndEndsAtTheFirstNewReading();
    void aRefusedPictureIsShownBesideItsWords();
    void aReadingGoesOnUntilTheUserCancelsIt();
    void aPictureReachesTheBoardItWasAskedFor();
    void aStopThatComesTooLateKeepsTheLines();
    void finishShowsTheLog();
    void finishPutsTheKeyboardOnTheNewEntry();
    void tabFollowsTheScreen();
    void answeringMovesTheKeyboardOn_data();
    void answeringMovesTheKeyboardOn();
    void desktopQuestionGivesTheKeyboardOn();
};

void tst_captureview::aPictureOfAnotherFormatSaysWhatItIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");
    for (const OtherFormats::Format &format : OtherFormats::all())
        QTest::newRow(format.name) << format.bytes << format.words;
}

// A picture of a format Ordune does not open is named for what it is, and no shot takes it.
void tst_captureview::aPictureOfAnotherFormatSaysWhatItIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    Bench bench;
    QFile file(bench.pictures.filePath(u"label.jpg"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    bench.addTo(u"labels"_s, file.fileName());
    QCOMPARE(bench.model->notice().value_or(QString()), words);
    QCOMPARE(bench.view->lastShot(), std::nullopt);
}

void tst_captureview::picturesAreCheckedWhenOpened()
{
    Bench bench;
    QVERIFY(shownTexts(bench.view.get()).contains(u"No serial label or barcode confirmed yet."_s));
    QVERIFY(shownTexts(row(bench.view.get(), u"shot-top"_s)).contains(u"Needed"_s));
    QCOMPARE(bench.view->findChild<QCheckBox *>()->accessibleName(), CaptureWords::tagSwitch);
    QCOMPARE(CaptureWords::tagSwitch, u"No label to read: give it an Ordune tag (with the owner's yes)"_s);

    // Not a picture: the notice, and nothing else changes.
    QFile text(bench.pictures.filePath(u"notes.jpg"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    bench.addTo(u"labels"_s, text.fileName());
    QCOMPARE(bench.model->notice().value_or(QString()),
             u"That file is not a picture Ordune knows; Ordune opens JPEG, PNG and HEIF pictures."_s);
    QCOMPARE(bench.view->lastShot(), std::nullopt);

    // A whole-board shot the user says is not framed is refused with the frame words.
    bench.addTo(u"top"_s, goodPicture(bench.pictures), false);
    QCOMPARE(bench.panels.asked.last().message, u"Is the whole board in the picture, taken straight down?"_s);
    QCOMPARE(bench.panels.asked.last().title, u"Check the Picture"_s);
    QVERIFY(!bench.work().shots().value(u"top"_s).kept);
    QVERIFY2(shownTexts(row(bench.view.get(), u"shot-top"_s))
                 .contains(u"Keep it only if the whole board is in the picture, taken straight down."_s),
             qPrintable(shownTexts(row(bench.view.get(), u"shot-top"_s)).join(u" | "_s)));
    QVERIFY(!buttonIn(row(bench.view.get(), u"shot-top"_s), u"Read It"_s));

    bench.addTo(u"top"_s, goodPicture(bench.pictures));
    QVERIFY(bench.work().shots().value(u"top"_s).kept);
    QVERIFY(shownTexts(row(bench.view.get(), u"shot-top"_s)).contains(u"Kept"_s));
    QVERIFY(buttonIn(row(bench.view.get(), u"shot-top"_s), u"Read It"_s));
    QCOMPARE(bench.view->lastShot(), u"top"_s);
}

// Every picture's button and every reading's four buttons are named by what they act on, so a screen
// reader's list of buttons has no two alike; lines typed through the editable text and Return are added.
void tst_captureview::screenReaderTellsButtonsApart()
{
    Bench bench;
    QVERIFY(QTest::qWaitForWindowActive(bench.view.get()));
    QAccessibleInterface *typed =
        Accessible::find(bench.view.get(), QAccessible::EditableText, u"Type what is printed, one line at a time"_s);
    QVERIFY(Accessible::focus(typed));
    for (const QString &line : {u"S/N F4201HK7ZX9"_s, u"1989"_s}) {
        QVERIFY(Accessible::replaceText(typed, line));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(bench.work().readings().size(), 2);
    QCoreApplication::processEvents();

    const QStringList buttons = Accessible::names(bench.view.get(), QAccessible::Button);
    QVERIFY2(buttons.contains(u"Add a Picture… (Every label)"_s), qPrintable(buttons.join(u" | "_s)));
    QCOMPARE(buttons.count(u"Add a Picture…"_s), 0);
    QCOMPARE(buttons.count(u"Confirm"_s), 0);
    QCOMPARE(buttons.filter(u"Confirm ("_s).size(), 2);
    QCOMPARE(buttons.filter(u"Remove ("_s).size(), 2);
    QCOMPARE(QSet<QString>(buttons.cbegin(), buttons.cend()).size(), buttons.size());
}

void tst_captureview::typedLinesGoToTheLastShot()
{
    Bench bench;
    auto *field = bench.view->findChild<QLineEdit *>();
    QCOMPARE(field->accessibleName(), u"Type what is printed, one line at a time"_s);
    field->setText(u" \t "_s);
    bench.view->addTyped();
    QCOMPARE(bench.work().readings().size(), 0);
    QCOMPARE(field->text(), u" \t "_s);

    field->setText(u"S/N F4201HK7ZX9"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(bench.work().readings().size(), 1);
    QCOMPARE(bench.work().readings()[0].shot, u"typed"_s);
    QCOMPARE(field->text(), QString());

    // A tiny picture is refused, but the next typed line still belongs to it.
    QImage tiny(64, 48, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    const QString small = bench.pictures.filePath(u"tiny.png"_s);
    tiny.save(small);
    bench.addTo(u"labels"_s, small);
    QCOMPARE(bench.view->lastShot(), u"labels"_s);
    field->setText(u"820-0293-A"_s);
    bench.view->addTyped();
    QCOMPARE(bench.work().readings()[1].shot, u"labels"_s);

    // Confirming the serial changes the key line and hides the tag switch.
    buttonIn(row(bench.view.get(), u"reading-0"_s), u"Confirm"_s)->click();
    QCoreApplication::processEvents();
    QVERIFY(shownTexts(bench.view.get()).contains(u"This board's log: Serial label F4201HK7ZX9"_s));
    QVERIFY(!bench.view->findChild<QCheckBox *>()->isVisibleTo(bench.view.get()));
    buttonIn(row(bench.view.get(), u"reading-0"_s), u"Remove"_s)->click();
    QCOMPARE(bench.work().readings().size(), 1);
    QCOMPARE(bench.work().readings()[0].value, u"820-0293-A"_s);
}

void tst_captureview::readItAddsTheLinesOffTheWindowThread()
{
    Bench bench;
    bench.addTo(u"labels"_s, labelPicture(bench.pictures, {u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s}));
    QVERIFY(bench.work().shots().value(u"labels"_s).kept);
    QPushButton *readIt = buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s);
    QVERIFY(readIt);
    readIt->click();
    QVERIFY(bench.model->captures().reading());
    QCoreApplication::processEvents();
    // While it reads, every Read It is off and the window goes on.
    QVERIFY(!buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s)->isEnabled());
    QVERIFY(QTest::qWaitFor([&bench] { return !bench.model->captures().reading(); }, kReadingLimit));
    QStringList values;
    for (const auto &reading : bench.work().readings())
        values << reading.value;
    QVERIFY2(values.contains(u"F4201HK7ZX9"_s) && values.contains(u"820-0293-A"_s), qPrintable(values.join(u" | "_s)));
}

void tst_captureview::aReadingGoesOnUntilTheUserCancelsIt()
{
    Bench bench;
    bench.addTo(u"labels"_s,
                goodPicture(bench.pictures, {u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s, u"REV C"_s, u"DATE 9012"_s}));
    const auto readLabel = [&bench] {
        while (!bench.work().readings().isEmpty())
            bench.work().remove(0);
        bench.model->captures().captureEdited();
        QPushButton *readIt = buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s);
        QVERIFY(readIt && readIt->isEnabled());
        readIt->click();
        QVERIFY(bench.model->captures().reading());
    };
    const auto readingEnds = [&bench] {
        return QTest::qWaitFor([&bench] { return !bench.model->captures().reading(); }, kReadingLimit);
    };
    const auto texts = [](const CaptureWork &work) {
        QStringList lines;
        for (const auto &reading : work.readings())
            lines << reading.text;
        return lines;
    };

    // What a reading left alone gives: at least a line for each line printed.
    readLabel();
    QVERIFY(readingEnds());
    const QStringList whole = texts(bench.work());
    QVERIFY2(whole.size() >= 4, qPrintable(whole.join(u" | "_s)));

    // A Finish refused while the picture is read (the serial is not confirmed yet) lets it go on.
    readLabel();
    buttonIn(bench.view.get(), u"Finish"_s)->click();
    QCOMPARE(bench.model->notice(), u"Confirm the serial label or barcode, or choose an Ordune tag."_s);
    QVERIFY(bench.model->captures().reading());
    QVERIFY(readingEnds());
    QCOMPARE(texts(bench.work()), whole);

    // Through a board switch, the lines go to the board the reading was started for, and it says so.
    readLabel();
    bench.model->setBoardID(u"se30"_s);
    QCoreApplication::processEvents();
    QVERIFY(buttonIn(bench.view.get(), u"Cancel"_s));
    QVERIFY(readingEnds());
    QCOMPARE(bench.model->notice(), CaptureWords::readFor(u"iici"_s));
    QCOMPARE(bench.work().readings().size(), 0);
    QCOMPARE(texts(bench.model->captures().work(u"iici"_s)), whole);

    // Only the user's Cancel throws a reading away, and the notice says so.
    bench.model->setBoardID(u"iici"_s);
    QCoreApplication::processEvents();
    readLabel();
    QTRY_VERIFY(buttonIn(bench.view.get(), u"Cancel"_s));
    buttonIn(bench.view.get(), u"Cancel"_s)->click();
    QVERIFY(readingEnds());
    QCOMPARE(bench.model->notice(), CaptureWords::readingCancelled);
    QCOMPARE(bench.work().readings().size(), 0);
}

// A picture still being opened when the user moves to another board goes to the capture of the
// board it was asked for.
void tst_captureview::aPictureReachesTheBoardItWasAskedFor()
{
    Bench bench;
    const QString picture = goodPicture(bench.pictures);
    {
        HeldPool pool(Background::pool());
        bench.panels.paths = {picture};
        bench.panels.answers = {true};
        buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Add a Picture…"_s)->click();
        QVERIFY(bench.view->addingPicture());
        bench.model->setBoardID(u"se30"_s);
    }
    QTRY_VERIFY(!bench.view->addingPicture());
    QVERIFY(bench.model->captures().work(u"iici"_s).shots().value(u"labels"_s).kept);
    QCOMPARE(bench.model->captures().work(u"se30"_s).keptCount(), 0);
}

// A Cancel, or a Finish, that reaches a reading after it ended hides nothing: its lines are added
// and the notice says so. A screen that goes while it reads adds none and clears the flag.
void tst_captureview::aStopThatComesTooLateKeepsTheLines()
{
    Bench bench;
    bench.addTo(u"labels"_s, labelPicture(bench.pictures, {u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s}));
    buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s)->click();
    QVERIFY(bench.model->captures().reading());
    // The reading is done; what it read waits in the event queue.
    QVERIFY(Background::pool().waitForDone(kReadingLimit));
    bench.view->cancelReading();
    QVERIFY(QTest::qWaitFor([&bench] { return !bench.model->captures().reading(); }, kReadingLimit));
    QCOMPARE(bench.model->notice(), CaptureWords::readingEndedFirst);
    QVERIFY(bench.work().readings().size() >= 2);

    const qsizetype before = bench.work().readings().size();
    buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s)->click();
    QVERIFY(bench.model->captures().reading());
    bench.view.reset();
    QVERIFY(!bench.model->captures().reading());
    QCoreApplication::processEvents();
    QCOMPARE(bench.work().readings().size(), before);
}

void tst_captureview::readingShowsItsProgressAndEndsAtTheFirstNewReading()
{
    Bench bench;
    bench.view->resize(820, 560);
    QApplication::setActiveWindow(bench.view.get());
    QVERIFY(QTest::qWaitForWindowActive(bench.view.get()));
    // A line typed before stays first; the reading's lines come after it.
    bench.view->findChild<QLineEdit *>()->setText(u"Made in Japan"_s);
    bench.view->addTyped();
    bench.addTo(u"labels"_s, labelPicture(bench.pictures, {u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s}));
    QAccessibleInterface *readIt = reader(buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s));
    QVERIFY(readIt && readIt->actionInterface());
    bench.view->ensureWidgetVisible(row(bench.view.get(), u"shot-labels"_s));
    // A screen reader's press clicks the button a moment later.
    readIt->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(bench.model->captures().reading());
    QCoreApplication::processEvents();

    // The progress is beside the button that started it, in view with it.
    QWidget *shotRow = row(bench.view.get(), u"shot-labels"_s);
    QAccessibleInterface *progress = reader(shotRow->findChild<QProgressBar *>());
    QVERIFY(progress);
    QCOMPARE(progress->role(), QAccessible::ProgressBar);
    QCOMPARE(progress->text(QAccessible::Name), u"Reading…"_s);
    QVERIFY(!progress->state().invisible);
    const QRect button = reader(buttonIn(shotRow, u"Read It"_s))->rect();
    QVERIFY(viewportOnScreen(bench.view.get()).contains(progress->rect()));
    QVERIFY2(progress->rect().top() < button.bottom() && progress->rect().bottom() > button.top(),
             "the progress is not on the button's line");

    QVERIFY(QTest::qWaitFor([&bench] { return !bench.model->captures().reading(); }, 120000));
    QVERIFY(bench.work().readings().size() > 1);
    // The first reading the picture gave is in view and has the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(row(bench.view.get(), u"reading-1"_s) && reader(QApplication::focusWidget())
                                 && reader(QApplication::focusWidget())->state().focused
                                 && QApplication::focusWidget()->parentWidget()
                                        == row(bench.view.get(), u"reading-1"_s),
                             5000);
    QAccessibleInterface *first = reader(QApplication::focusWidget());
    QCOMPARE(first->text(QAccessible::Name), CaptureWords::readingLine(bench.work().readings()[1]));
    QVERIFY2(viewportOnScreen(bench.view.get()).contains(first->rect()), "the first new reading is out of view");
}

void tst_captureview::aRefusedPictureIsShownBesideItsWords()
{
    Bench bench;
    const QString softWords = u"Too soft. Hold the camera still, or move back a little."_s;
    bench.addTo(u"labels"_s, softPicture(bench.pictures));
    QWidget *shotRow = row(bench.view.get(), u"shot-labels"_s);
    QVERIFY2(shownTexts(shotRow).contains(softWords), qPrintable(shownTexts(shotRow).join(u" | "_s)));
    QLabel *words = nullptr;
    QLabel *picture = nullptr;
    for (QLabel *label : shotRow->findChildren<QLabel *>()) {
        if (label->text() == softWords)
            words = label;
        else if (reader(label)->role() == QAccessible::Graphic)
            picture = label;
    }
    QVERIFY(words && picture);
    QAccessibleInterface *thumbnail = reader(picture);
    QCOMPARE(thumbnail->text(QAccessible::Name), u"Refused picture"_s);
    // Small, and on the line of the words.
    QVERIFY(picture->pixmap().width() <= 120 && picture->pixmap().height() <= 80 && !picture->pixmap().isNull());
    const QRect wordsRect = reader(words)->rect();
    QVERIFY(thumbnail->rect().right() < wordsRect.left());
    QVERIFY(thumbnail->rect().top() < wordsRect.bottom() && thumbnail->rect().bottom() > wordsRect.top());

    // A kept picture leaves no refused one behind.
    bench.addTo(u"labels"_s, goodPicture(bench.pictures));
    shotRow = row(bench.view.get(), u"shot-labels"_s);
    QVERIFY(shownTexts(shotRow).contains(u"Kept"_s));
    for (QLabel *label : shotRow->findChildren<QLabel *>())
        QVERIFY(reader(label)->role() != QAccessible::Graphic);
}

void tst_captureview::finishShowsTheLog()
{
    Bench bench;
    QPushButton *finish = buttonIn(bench.view.get(), u"Finish"_s);
    finish->click();
    QCOMPARE(bench.model->notice(), u"Keep at least one picture first."_s);

    bench.addTo(u"labels"_s, goodPicture(bench.pictures));
    bench.view->findChild<QCheckBox *>()->setChecked(true);
    finish->click();
    QVERIFY2(bench.model->notice()->startsWith(u"Finished. The Inspected entry is in the log for Ordune tag "_s),
             qPrintable(*bench.model->notice()));
    QCOMPARE(bench.model->tab(), u"log"_s);
    const auto logFile = bench.model->captures().logURL();
    QVERIFY(logFile);
    const auto log = BoardLog::load(*logFile);
    QVERIFY(log);
    QCOMPARE(log->entries.size(), 1);
    QCOMPARE(log->problem(), std::nullopt);
    // The capture starts again empty, with the tag switch off.
    QCoreApplication::processEvents();
    QCOMPARE(bench.work().keptCount(), 0);
    QVERIFY(!bench.view->tagChosen());
    QVERIFY(shownTexts(row(bench.view.get(), u"shot-labels"_s)).contains(u"Needed"_s));
}

// In the whole window, as a screen reader drives it: the entry a Finish writes at the end of a long
// log is brought into view on the Board Log screen, with the keyboard on it.
void tst_captureview::finishPutsTheKeyboardOnTheNewEntry()
{
    ScreenBench bench;
    bench.model->captures().release();
    bench.model->captures().setLogURL(std::nullopt);
    QTemporaryDir pictures;
    BoardLog older(u"serial"_s, u"F4201HK7ZX9"_s, QString(), bench.model->boardID());
    for (int i = 1; i <= 40; ++i)
        QVERIFY(older.add(u"2024-03-01"_s, u"note"_s, u"Rail %1 measured."_s.arg(i), {}));
    QVERIFY(QDir().mkpath(CaptureFolders::logs()));
    QVERIFY(older.save(QDir(CaptureFolders::logs()).filePath(older.fileName())));

    const QString picture = goodPicture(pictures);
    bench.panels.paths = {picture};
    bench.panels.answers = {true};
    MainWindow window(*bench.model, *bench.look, bench.panels);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::PageTab, u"Capture"_s)));
    const auto firstButton = [&window](const QString &start) -> QAccessibleInterface * {
        for (QAccessibleInterface *at : Accessible::all(&window)) {
            if (at->role() == QAccessible::Button && Accessible::name(at).startsWith(start))
                return at;
        }
        return nullptr;
    };
    const auto pressFirst = [&firstButton](const QString &start) { return Accessible::press(firstButton(start)); };
    // The screen is built when its tab is first shown, and shows once the window's events have run.
    QTRY_VERIFY(pressFirst(u"Add a Picture…"_s));
    // The picture is checked off the window's thread; once kept, it can be read.
    QTRY_VERIFY_WITH_TIMEOUT(firstButton(u"Read It"_s), 30000);
    QVERIFY(Accessible::replaceText(
        Accessible::find(&window, QAccessible::EditableText, u"Type what is printed, one line at a time"_s),
        u"S/N F4201HK7ZX9"_s));
    QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::Button, u"Add"_s)));
    QTRY_VERIFY(pressFirst(u"Confirm ("_s));
    QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::Button, u"Finish"_s)));
    QTRY_VERIFY(bench.model->notice());
    QVERIFY2(bench.model->notice()->startsWith(u"Finished. The Inspected entry is in the log for Serial label"_s),
             qPrintable(*bench.model->notice()));

    // The notice is answered; the keyboard is then on the new entry, which is in view.
    QAccessibleInterface *alert = nullptr;
    QTRY_VERIFY((alert = QAccessible::queryAccessibleInterface(window.findChild<QWidget *>(u"notice"_s))));
    QVERIFY(Accessible::press(Accessible::find(alert->object(), QAccessible::Button, u"OK"_s)));
    QTRY_COMPARE(Accessible::name(Accessible::focused(&window)), u"Entries"_s);
    QAccessibleInterface *entries = Accessible::focused(&window);
    QAccessibleTextInterface *text = entries->textInterface();
    QVERIFY(text);
    int start = 0;
    int end = 0;
    const QString line = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
    QVERIFY2(line.contains(u"Inspected"_s), qPrintable(line));
    auto *logScreen =
        window.view()->tabs()->currentWidget()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(logScreen);
    QTRY_VERIFY(viewportOnScreen(logScreen).contains(text->characterRect(text->cursorPosition())));
}

// Tab goes down the screen as it is laid out, and along each line from its start, whatever was made
// last: the tag switch, each shot's buttons, the typed line and Add, each reading's buttons, Finish.
void tst_captureview::tabFollowsTheScreen()
{
    Bench bench;
    bench.view->resize(820, 560);
    QApplication::setActiveWindow(bench.view.get());
    QVERIFY(QTest::qWaitForWindowActive(bench.view.get()));
    // A kept picture, whose row has Read It as well, and two readings of it.
    bench.addTo(u"labels"_s, goodPicture(bench.pictures));
    bench.work().addReading(u"S/N F4201HK7ZX9"_s, u"labels"_s);
    bench.work().addReading(u"820-0293-A"_s, u"labels"_s);
    bench.model->captures().captureEdited();
    QCoreApplication::processEvents();

    auto *tag = bench.view->findChild<QCheckBox *>();
    tag->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tag->hasFocus());
    QList<QWidget *> stops{tag};
    while (stops.size() < 200) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || stops.contains(now))
            break;
        stops << now;
    }
    const auto said = [](QWidget *w) { return Accessible::name(reader(w)); };
    QStringList order;
    for (QWidget *stop : std::as_const(stops))
        order << said(stop);

    // Each stop is below the one before, or on its line after it.
    QWidget *page = bench.view->widget();
    const auto place = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    QStringList faults;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const QRect before = place(stops[i - 1]);
        const QRect now = place(stops[i]);
        const bool sameLine = now.top() <= before.bottom() && now.bottom() >= before.top();
        if (sameLine ? now.left() <= before.right() : now.top() <= before.bottom())
            faults << said(stops[i - 1]) + u" then "_s + said(stops[i]);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s) + u". Tab order: "_s + order.join(u" | "_s)));
    // And every control of the screen is a stop.
    for (QWidget *control : bench.view->findChildren<QWidget *>()) {
        if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<QScrollArea *>(control))
            QVERIFY2(stops.contains(control), qPrintable(said(control)));
    }
    QCOMPARE(said(stops.constLast()), u"Finish"_s);
}

void tst_captureview::answeringMovesTheKeyboardOn_data()
{
    QTest::addColumn<QStringList>("statuses"); // of the readings beforehand; "new" waits for an answer
    QTest::addColumn<int>("position");         // the reading answered
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<QString>>("line"); // typed into Correct…'s question; none cancels it
    // Where the keyboard is afterwards: the row and the button's words, or the typed line's field.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("then");

    const QStringList three{u"new"_s, u"new"_s, u"new"_s};
    const std::optional<QString> none;
    const std::optional<QString> typed = u"F7654321"_s;
    QTest::newRow("Confirm: the next reading waits")
        << three << 0 << u"Confirm"_s << none << u"reading-1"_s << u"Confirm"_s;
    QTest::newRow("Confirm: only one above waits") << QStringList{u"new"_s, u"confirmed"_s, u"new"_s} << 2
                                                   << u"Confirm"_s << none << u"reading-0"_s << u"Confirm"_s;
    QTest::newRow("Confirm: none waits") << QStringList{u"corrected"_s, u"new"_s} << 1 << u"Confirm"_s << none
                                         << u"reading-1"_s << u"Confirm"_s;
    QTest::newRow("Correct…: the next reading waits")
        << three << 1 << u"Correct…"_s << typed << u"reading-2"_s << u"Confirm"_s;
    QTest::newRow("Correct…: none waits")
        << QStringList{u"unread"_s, u"new"_s} << 1 << u"Correct…"_s << typed << u"reading-1"_s << u"Correct…"_s;
    QTest::newRow("Correct… cancelled") << three << 0 << u"Correct…"_s << none << u"reading-0"_s << u"Correct…"_s;
    QTest::newRow("Can't read: the next reading waits")
        << three << 0 << u"Can't read"_s << none << u"reading-1"_s << u"Confirm"_s;
    QTest::newRow("Remove: the next reading waits") << QStringList{u"new"_s, u"confirmed"_s, u"new"_s} << 0
                                                    << u"Remove"_s << none << u"reading-1"_s << u"Confirm"_s;
    QTest::newRow("Remove: none waits") << QStringList{u"confirmed"_s, u"new"_s} << 1 << u"Remove"_s << none
                                        << u"reading-0"_s << u"Remove"_s;
    QTest::newRow("Remove: the last reading") << QStringList{u"new"_s} << 0 << u"Remove"_s << none << QString()
                                              << u"Type what is printed, one line at a time"_s;
}

// Answering a reading by the keyboard leaves the keyboard on the screen: on the next reading that
// waits for an answer, or on the answered row when none waits; never on nothing, or in the sidebar.
void tst_captureview::answeringMovesTheKeyboardOn()
{
    QFETCH(QStringList, statuses);
    QFETCH(int, position);
    QFETCH(QString, button);
    QFETCH(std::optional<QString>, line);
    QFETCH(QString, row);
    QFETCH(QString, then);

    Bench bench;
    QApplication::setActiveWindow(bench.view.get());
    QVERIFY(QTest::qWaitForWindowActive(bench.view.get()));
    const QStringList lines{u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s, u"1989"_s};
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        bench.work().addReading(lines[i], u"labels"_s);
        bench.work().setStatus(i, statuses[i]);
    }
    bench.model->captures().captureEdited();
    QCoreApplication::processEvents();
    if (line)
        bench.panels.lines = {line};

    QPushButton *pressed = buttonIn(::row(bench.view.get(), u"reading-"_s + QString::number(position)), button);
    QVERIFY(pressed);
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pressed->hasFocus());
    QTest::keyClick(pressed, Qt::Key_Space);
    QCoreApplication::processEvents();
    if (button == u"Correct…"_s) {
        QCOMPARE(bench.panels.asked.last().message, u"What is printed?"_s);
        QCOMPARE(bench.panels.asked.last().title, u"Correct the Reading"_s);
    }

    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the keyboard");
    if (row.isEmpty()) {
        QCOMPARE(Accessible::name(reader(focused)), then);
    } else {
        QCOMPARE(focused->parentWidget()->objectName(), row);
        QCOMPARE(qobject_cast<QPushButton *>(focused)->text(), then);
    }
}

// The desktop's own question for Correct…, answered by typing and Return: once it is gone and the
// window has the keyboard again, the next reading that waits has it, not the first control of the
// window.
void tst_captureview::desktopQuestionGivesTheKeyboardOn()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CaptureWork &work = bench.model->captures().work(bench.model->boardID());
    work.addReading(u"S/N F1234567"_s, u"labels"_s);
    work.addReading(u"820-0293-A"_s, u"labels"_s);
    bench.model->setTab(u"capture"_s);
    QCoreApplication::processEvents();
    QPushButton *correct = buttonIn(::row(&window, u"reading-0"_s), u"Correct…"_s);
    QVERIFY(correct);
    correct->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(correct->hasFocus());
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<QInputDialog *>(QApplication::activeModalWidget()));
        QWidget *field = QApplication::activeModalWidget()->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, u"F7654321"_s);
        QTest::keyClick(field, Qt::Key_Return);
    });
    QTest::keyClick(correct, Qt::Key_Space);
    QCOMPARE(work.readings()[0].value, u"F7654321"_s);
    // As the desktop gives the window the keyboard back.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the keyboard");
    QCOMPARE(Accessible::name(reader(focused)), u"Confirm (Board number: 820-0293-A)"_s);
}

QTEST_MAIN(tst_captureview)
#include "tst_captureview.moc"
