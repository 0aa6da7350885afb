#include "capture/CaptureView.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/CaptureStore.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/CaptureScreen.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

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

struct Bench : ScreenBench
{
    QTemporaryDir pictures;
    std::optional<QString> nextPicture;
    bool frameAnswer = true;
    std::unique_ptr<CaptureView> view;

    Bench()
    {
        CaptureStore::shared().release();
        CaptureStore::shared().setLogURL(std::nullopt);
        view = std::make_unique<CaptureView>(*model, *look, CaptureStore::shared());
        view->setDialogs({[this](const QString &) { return nextPicture; }, [this](const QString &) { return frameAnswer; },
                          [](const QString &, const QString &) { return std::optional<QString>(); }});
        view->show();
        QCoreApplication::processEvents();
    }

    CaptureWork &work() { return CaptureStore::shared().work(model->boardID()); }

    void addTo(const QString &shot, const QString &file)
    {
        nextPicture = file;
        QPushButton *add = buttonIn(row(view.get(), u"shot-"_s + shot), u"Add a Picture…"_s);
        QVERIFY(add);
        add->click();
        QCoreApplication::processEvents();
    }
};

} // namespace

class tst_captureview : public QObject
{
    Q_OBJECT

private slots:
    void picturesAreCheckedWhenOpened();
    void typedLinesGoToTheLastShot();
    void screenReaderTellsButtonsApart();
    void readItAddsTheLinesOffTheWindowThread();
    void finishShowsTheLog();
};

void tst_captureview::picturesAreCheckedWhenOpened()
{
    Bench bench;
    QVERIFY(shownTexts(bench.view.get()).contains(u"No serial label or barcode confirmed yet."_s));
    QVERIFY(shownTexts(row(bench.view.get(), u"shot-top"_s)).contains(u"Needed"_s));
    QCOMPARE(bench.view->findChild<QCheckBox *>()->accessibleName(), CaptureScreen::tagSwitch);

    // Not a picture: the notice, and nothing else changes.
    QFile text(bench.pictures.filePath(u"notes.jpg"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    bench.addTo(u"labels"_s, text.fileName());
    QCOMPARE(bench.model->notice(), CaptureScreen::notOpened);
    QCOMPARE(bench.view->lastShot(), std::nullopt);

    // A whole-board shot the user says is not framed is refused with the frame words.
    bench.frameAnswer = false;
    bench.addTo(u"top"_s, goodPicture(bench.pictures));
    QVERIFY(!bench.work().shots().value(u"top"_s).kept);
    QVERIFY2(shownTexts(row(bench.view.get(), u"shot-top"_s))
                 .contains(u"Keep it only if the whole board is in the picture, taken straight down."_s),
             qPrintable(shownTexts(row(bench.view.get(), u"shot-top"_s)).join(u" | "_s)));
    QVERIFY(!buttonIn(row(bench.view.get(), u"shot-top"_s), u"Read It"_s));

    bench.frameAnswer = true;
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
    bench.addTo(u"labels"_s, goodPicture(bench.pictures, {u"S/N F4201HK7ZX9"_s, u"820-0293-A"_s}));
    QVERIFY(bench.work().shots().value(u"labels"_s).kept);
    QPushButton *readIt = buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s);
    QVERIFY(readIt);
    readIt->click();
    QVERIFY(CaptureStore::shared().reading());
    QCoreApplication::processEvents();
    // While it reads, every Read It is off and the window goes on.
    QVERIFY(!buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s)->isEnabled());
    QVERIFY(QTest::qWaitFor([] { return !CaptureStore::shared().reading(); }, 60000));
    QStringList values;
    for (const auto &reading : bench.work().readings())
        values << reading.value;
    QVERIFY2(values.contains(u"F4201HK7ZX9"_s) && values.contains(u"820-0293-A"_s), qPrintable(values.join(u" | "_s)));

    // A reading cancelled by a board switch adds nothing.
    const qsizetype before = bench.work().readings().size();
    buttonIn(row(bench.view.get(), u"shot-labels"_s), u"Read It"_s)->click();
    bench.model->setBoardID(u"se30"_s);
    QVERIFY(QTest::qWaitFor([] { return !CaptureStore::shared().reading(); }, 60000));
    QCOMPARE(CaptureStore::shared().work(u"iici"_s).readings().size(), before);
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
    const auto logFile = CaptureStore::shared().logURL();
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

QTEST_MAIN(tst_captureview)
#include "tst_captureview.moc"
