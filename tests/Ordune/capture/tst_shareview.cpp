#include "capture/ShareView.h"

#include "Ordune/ScreenBench.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/schematic/SchematicLocal.h"
#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/walk/Readings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QCheckBox *> ticks(const QWidget *root)
{
    return root->findChildren<QCheckBox *>();
}

QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

BoardLog logWith(const QString &key, const QString &number, const QString &model, const QString &note)
{
    BoardLog log(u"serial"_s, key, number, model);
    if (!note.isEmpty())
        (void)log.add(u"2025-03-04"_s, u"note"_s, note, {});
    return log;
}

void saveLog(const QString &name, const BoardLog &log)
{
    QVERIFY(QDir().mkpath(CaptureFolders::logs()));
    const auto saved = log.save(CaptureFolders::logs() + u'/' + name);
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.error()));
}

} // namespace

class tst_shareview : public QObject
{
    Q_OBJECT

private slots:
    void emptyBoardSavesOnlyTheHeader();
    void gathersTheBoardsRecords();
    void neverKeepsAKindOut();
    void cancelChangesNothing();
    void offersTheBoardsConnections();
};

void tst_shareview::emptyBoardSavesOnlyTheHeader()
{
    ScreenBench bench;
    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look);
    view.setFolderChooser([&] { return std::optional<QString>(target.path()); });
    view.show();
    QCoreApplication::processEvents();
    QCOMPARE(view.items().size(), 0);
    QCOMPARE(shownTexts(&view).count(u"Nothing of this kind on this machine for this board."_s), 4);
    QVERIFY(shownTexts(&view).contains(u"Share · "_s + bench.model->board()->name()));
    QCOMPARE(button(&view, u"Look Again"_s)->accessibleName(), u"Look Again"_s);

    button(&view, u"Save to a Folder…"_s)->click();
    const QString folder = target.filePath(u"Ordune share iici "_s + CaptureFolders::today());
    QCOMPARE(bench.model->notice(), u"Saved to "_s + folder + u". Nothing was sent."_s);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"submission.json"_s});
    const QByteArray text = readAll(folder + u"/submission.json"_s);
    QVERIFY(text.contains("\"board_number\": \"\",\n"));
    QVERIFY(text.contains("\"logs\": [],\n  \"data\": [],\n  \"schematic\": [],\n  \"photos\": []\n}\n"));
}

void tst_shareview::gathersTheBoardsRecords()
{
    ScreenBench bench;
    QVERIFY(bench.connectHub());
    for (auto [letter, number] : {std::pair{'A', 10}, {'A', 2}, {'B', 1}})
        bench.hub.sendFrame(0x05, FakeHub::reportPayload(letter, quint8(number), 0));
    QVERIFY(QTest::qWaitFor([&] { return bench.model->reports().size() == 3; }));

    saveLog(u"serial-A.json"_s, logWith(u"F1001"_s, u""_s, u"iici"_s, u"phoned 555-123-4567"_s));
    saveLog(u"serial-B.json"_s, logWith(u"F1002"_s, u"820-0001"_s, u"iici"_s, {}));
    // Another board's log, even one with the same key, is not this board's.
    saveLog(u"serial-C.json"_s, logWith(u"F1001"_s, u"630-9999"_s, u"se30"_s, u"other board"_s));

    ShareView view(*bench.model, *bench.look);
    view.show();
    QCoreApplication::processEvents();
    QStringList labels;
    for (const auto &item : view.items())
        labels << item.label;
    QCOMPARE(labels, (QStringList{u"Ordune test A10: pass"_s, u"Ordune test A2: pass"_s, u"Ordune test B1: pass"_s,
                                  u"2025-03-04 note: phoned 555-123-4567"_s}));
    // The flagged entry is offered unticked, with the warning under it.
    const QList<QCheckBox *> boxes = ticks(&view);
    QCOMPARE(boxes.size(), 4);
    QVERIFY(!boxes[3]->isChecked());
    QCOMPARE(boxes[3]->accessibleName(), labels[3]);
    QVERIFY(shownTexts(&view).contains(Share::flagWords({u"a phone number"_s})));

    QTemporaryDir target;
    view.setFolderChooser([&] { return std::optional<QString>(target.path()); });
    boxes[3]->setChecked(true);
    button(&view, u"Save to a Folder…"_s)->click();
    const QByteArray text =
        readAll(target.filePath(u"Ordune share iici "_s + CaptureFolders::today() + u"/submission.json"_s));
    QVERIFY(text.contains("\"board_number\": \"820-0001\",\n"));
    QVERIFY(text.contains("phoned 555-123-4567"));
    QVERIFY(!text.contains("other board"));
}

void tst_shareview::neverKeepsAKindOut()
{
    ScreenBench bench;
    const QString board = bench.model->boardID();
    const Reading reading{u"2025-03-04"_s, u"A1"_s, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, {}};
    QVERIFY(Readings::save(LocalReadings::url(board), {reading}));
    OrduneStyle style = bench.look->style();
    style.shareData = u"never"_s;
    bench.look->setStyle(style);

    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look);
    view.setFolderChooser([&] { return std::optional<QString>(target.path()); });
    view.show();
    QCoreApplication::processEvents();
    QCOMPARE(view.items().size(), 1);
    QVERIFY(shownTexts(&view).contains(u"Never, in Settings."_s));
    QVERIFY(ticks(&view).isEmpty());
    button(&view, u"Save to a Folder…"_s)->click();
    const QByteArray text =
        readAll(target.filePath(u"Ordune share "_s + board + u' ' + CaptureFolders::today() + u"/submission.json"_s));
    QVERIFY(text.contains("\"data\": [],"));
}

void tst_shareview::cancelChangesNothing()
{
    ScreenBench bench;
    ShareView view(*bench.model, *bench.look);
    view.setFolderChooser([] { return std::optional<QString>(); });
    view.show();
    QCoreApplication::processEvents();
    button(&view, u"Save to a Folder…"_s)->click();
    QCOMPARE(bench.model->notice(), std::nullopt);
    QCOMPARE(QDir(Files::appFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(u"share"_s), QStringList());
}

void tst_shareview::offersTheBoardsConnections()
{
    ScreenBench bench;
    const Schematic::Link link{u"UK12.25"_s, u"UI8.71"_s, u"meter"_s, u"beeps"_s, u"2025-03-04"_s, {}, {}};
    QVERIFY(SchematicLocal::save(u"iici"_s, {link}));
    ShareView view(*bench.model, *bench.look);
    view.show();
    QCoreApplication::processEvents();
    QStringList labels;
    for (const auto &item : view.items())
        labels << item.label;
    QCOMPARE(labels, QStringList{u"UK12.25 to UI8.71 (meter): beeps"_s});
}

QTEST_MAIN(tst_shareview)
#include "tst_shareview.moc"
