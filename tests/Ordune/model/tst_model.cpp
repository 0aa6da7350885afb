#include "model/Appearance.h"
#include "model/Model.h"

#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/WorkReminder.h"

#include "support/FakeHub.h"
#include "support/FileFixtures.h"
#include "support/PictureBytes.h"
#include "support/AppFiles.h"
#include "model/Background.h"
#include "support/HeldPool.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTest>

#include <memory>
#include <utility>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// JSON written with single quotes, for readability.
QByteArray json(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

using FileFixtures::readFile;
using FileFixtures::writeFile;

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// A small library: two boards (iici with a short repair tree, se30 without one), the test table,
// the suspects and the kinds of work.
void writeLibrary(const QString &folder)
{
    writeFile(folder + u"/TESTS.md"_s, "| id | what | needs | finds |\n|---|---|---|---|\n"
                                       "| A1 | Processor registers | nothing | a dead processor |\n"
                                       "| A2 | Processor exceptions | nothing | a bad trap |\n");
    writeFile(folder + u"/suspects.json"_s, json("{'suspects': {'psu': 'The power supply'}}"));
    writeFile(folder + u"/work.json"_s,
              json("{'sections': [{'id': 'motherboards', 'title': 'Motherboards',"
                   " 'kinds': [{'id': 'x86', 'title': 'PC'}]}, {'id': 'custom', 'title': 'Own', 'custom': true}]}"));
    writeFile(folder + u"/iici.json"_s,
              json("{'model': 'iici', 'names': ['Macintosh IIci'], 'cpu': '68030', 'fpu': '68882', 'clock_mhz': 25,"
                   " 'chips': {'glue': {'role': 'GLUE gate array'}}, 'known_faults': [], 'connections': {},"
                   " 'areas': {'cpu': {'photo': 'iici-top.jpg', 'x': 0.1, 'y': 0.1, 'w': 0.2, 'h': 0.2}},"
                   " 'fault_tree': ["
                   "  {'id': 'n1', 'test': 'A1', 'pass': 'n2', 'fail': 'n3', 'suspects': ['glue']},"
                   "  {'id': 'n2', 'ask': 'Does it chime?', 'answers': [{'say': 'Yes', 'next': 'n3'}]},"
                   "  {'id': 'n3', 'advise': 'Measure the power supply.', 'suspects': ['psu', 'glue', 'mystery']}]}"));
    writeFile(folder + u"/se30.json"_s,
              json("{'model': 'se30', 'names': ['Macintosh SE/30'], 'cpu': '68030', 'fpu': '68882', 'clock_mhz': 16,"
                   " 'chips': {}, 'known_faults': [], 'connections': {}, 'fault_tree': []}"));
}

// `count` bare boards of the user's own, "mine-0000.json" on, in the user's boards folder.
void writeOwnBoards(int count)
{
    for (int i = 0; i < count; ++i) {
        const QString id = u"mine-%1"_s.arg(i, 4, 10, QChar(u'0'));
        writeFile(AppFiles::userBoards() + u'/' + id + u".json"_s,
                  json("{'model': '%1', 'names': ['Mine'], 'cpu': '', 'fpu': '', 'clock_mhz': 0, 'chips': {},"
                       " 'known_faults': [], 'connections': {}, 'fault_tree': []}")
                      .replace("%1", id.toUtf8()));
    }
}

// Waits for the work folder being written, if any; false when that takes over a minute.
bool written(const AppModel &model)
{
    return QTest::qWaitFor([&model] { return !model.writing(); }, 60000);
}

WorkReminder reminderOf(const AppModel &model)
{
    return {model.hasWork(), model.hasFile(), model.backupOK(), OrduneStyle::load(Appearance::file()).autosave,
            model.dirty()};
}

QString reminderText(const AppModel &model)
{
    return reminderOf(model).text().value_or(QString());
}

QString walkAt(const AppModel &model)
{
    return model.walk() && model.walk()->current() ? model.walk()->current()->id : QString();
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir; // the user's data folder, the library and the user's files
    QString m_cwd;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString library() const { return path(u"library"_s); }
    AppModel::Places places() const { return {QStringList{library()}}; }

    // A model on the Macintosh IIci with the photo "my board.jpg" added and saved into the folder
    // "saved/work".
    std::unique_ptr<AppModel> savedWork()
    {
        writeFile(path(u"my board.jpg"_s), PictureBytes::tinyPng(1));
        auto model = std::make_unique<AppModel>(places());
        model->addPhoto(path(u"my board.jpg"_s));
        if (!model->needsFolder() || !model->saveTo(path(u"saved/work"_s)) || !written(*model))
            qFatal("the fixture's work was not saved");
        return model;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_DATA_HOME", path(u"home"_s).toUtf8());
        m_cwd = QDir::currentPath();
        writeLibrary(library());
    }
    void cleanup()
    {
        QDir::setCurrent(m_cwd);
        m_dir.reset();
    }

    void startsWithTheShippedLibrary()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(ORDUNE_SOURCE_DATA "/TESTS.md")));
        QVERIFY(QFile::link(QStringLiteral(ORDUNE_SOURCE_DATA), path(u"Data"_s)));
        QVERIFY(QDir::setCurrent(m_dir->path()));
        AppModel model;
        QVERIFY(model.library().has_value());
        QVERIFY(!model.loadError().has_value());
        QCOMPARE(model.boardID(), u"iici"_s);
        QCOMPARE(model.board()->name(), u"Macintosh IIci"_s);
        QCOMPARE(walkAt(model), u"start"_s);
        QCOMPARE(model.host(), u"127.0.0.1"_s);
        QCOMPARE(model.port(), u"6870"_s);
        QCOMPARE(model.tab(), u"repair"_s);
        QCOMPARE(model.choice(), StartChoice::fullThenOwner);
        QCOMPARE(model.linkState(), HubLink::State::idle());
        QVERIFY(model.backupOK());
        QVERIFY(!model.dirty());
        QVERIFY(!model.hasWork());
        QVERIFY(!model.workSections().isEmpty());
    }

    void libraryCandidates_data()
    {
        QTest::addColumn<QStringList>("folders"); // names under the test folder
        QTest::addColumn<QString>("error");       // a prefix; empty: no error
        QTest::newRow("broken first candidate") << QStringList{u"broken"_s, u"library"_s} << QString();
        QTest::newRow("candidate without TESTS.md skipped") << QStringList{u"bare"_s, u"library"_s} << QString();
        QTest::newRow("only a broken candidate") << QStringList{u"broken"_s} << u"The board files would not load: "_s;
        QTest::newRow("no candidate") << QStringList{u"bare"_s, u"missing"_s}
                                      << u"The board files are missing from the app."_s;
    }
    void libraryCandidates()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, error);
        writeFile(path(u"broken/TESTS.md"_s), "");
        writeFile(path(u"broken/bad.json"_s), json("{'model': 'bad'}"));
        writeFile(path(u"bare/iici.json"_s), readFile(library() + u"/iici.json"_s));
        AppModel::Places where;
        where.dataFolders.clear();
        for (const QString &folder : folders)
            where.dataFolders.append(path(folder));
        AppModel model(where);
        QCOMPARE(model.loadError().value_or(QString()).left(error.size()), error);
        QCOMPARE(model.library().has_value(), error.isEmpty());
        QCOMPARE(walkAt(model), error.isEmpty() ? u"n1"_s : QString());
        if (error.startsWith(u"The board files would not load: "))
            QVERIFY(model.loadError()->size() > error.size());
    }

    // The same candidates read on the thread pool: nothing is known until the reading is published,
    // and then exactly what a load at once gives.
    void libraryCandidatesLater_data() { libraryCandidates_data(); }
    void libraryCandidatesLater()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, error);
        writeFile(path(u"broken/TESTS.md"_s), "");
        writeFile(path(u"broken/bad.json"_s), json("{'model': 'bad'}"));
        writeFile(path(u"bare/iici.json"_s), readFile(library() + u"/iici.json"_s));
        AppModel::Places where;
        where.dataFolders.clear();
        for (const QString &folder : folders)
            where.dataFolders.append(path(folder));
        where.libraryLater = true;
        AppModel model(where);
        QVERIFY(!model.library());
        QVERIFY(!model.loadError());
        QCOMPARE(walkAt(model), QString());

        QSignalSpy published(&model, &AppModel::libraryChanged);
        model.loadLibraryLater();
        QVERIFY(published.wait());
        QCOMPARE(published.size(), 1);
        QCOMPARE(model.loadError().value_or(QString()).left(error.size()), error);
        QCOMPARE(model.library().has_value(), error.isEmpty());
        QCOMPARE(walkAt(model), error.isEmpty() ? u"n1"_s : QString());
    }

    // A load at once (after adding a board, say) while a reading is under way is the one that stands.
    void laterLoadGivesWayToALoadAtOnce()
    {
        AppModel::Places where = places();
        where.libraryLater = true;
        AppModel model(where);
        QSignalSpy published(&model, &AppModel::libraryChanged);
        writeFile(library() + u"/zz.json"_s, "{");
        model.loadLibraryLater();
        // The reading (of the broken library) is done; its result waits in the event queue.
        QVERIFY(Background::pool().waitForDone(60000));
        QFile::remove(library() + u"/zz.json"_s);
        model.loadLibrary();
        QCOMPARE(published.size(), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(published.size(), 1);
        QVERIFY(!model.loadError());
        QCOMPARE(walkAt(model), u"n1"_s);
    }

    // The catalogue and the makers' reference are read with the library, and again only with it.
    void besideTheLibrary()
    {
        writeFile(library() + u"/MAKERS.md"_s, "# Frames");
        AppModel model(places());
        QCOMPARE(model.workSections().size(), 2);
        QCOMPARE(model.makersReference(), std::optional<QString>(u"# Frames"_s));
        QVERIFY(!model.notice());

        writeFile(library() + u"/work.json"_s, json("{'sections': [{'id': 'one', 'title': 'One'}]}"));
        writeFile(library() + u"/MAKERS.md"_s, "\xff not UTF-8");
        QCOMPARE(model.workSections().size(), 2);
        model.loadLibrary();
        QCOMPARE(model.workSections().size(), 1);
        QVERIFY(!model.makersReference());

        // A catalogue that does not read leaves no kinds of work, and the notice says why.
        writeFile(library() + u"/work.json"_s, json("{'sections': [{'id': 'one'}]}"));
        model.loadLibrary();
        QVERIFY(model.workSections().isEmpty());
        QCOMPARE(model.notice().value_or(QString()),
                 u"The kinds of work could not be read: work.json: sections[0].title: missing"_s);
    }

    // The library a reload replaces is freed on the thread pool; what a screen copied out of it
    // stays whole.
    void reloadReplacesTheLibrary()
    {
        AppModel model(places());
        const std::optional<BoardProfile> before = model.library()->board(u"se30"_s);
        QVERIFY(before);
        writeFile(library() + u"/se30.json"_s,
                  json("{'model': 'se30', 'names': ['SE/30 again'], 'cpu': '68030', 'fpu': '68882', 'clock_mhz': 16,"
                       " 'chips': {}, 'known_faults': [], 'connections': {}, 'fault_tree': []}"));
        model.loadLibrary();
        model.loadLibrary();
        Background::pool().waitForDone();
        QCOMPARE(model.library()->board(u"se30"_s)->name(), u"SE/30 again"_s);
        QCOMPARE(before->name(), u"Macintosh SE/30"_s);
        QCOMPARE(model.library()->boards.size(), 2);
    }

    void failedReloadKeepsTheLibrary()
    {
        AppModel model(places());
        QVERIFY(!model.loadError());
        writeFile(library() + u"/zz.json"_s, "{");
        model.loadLibrary();
        QVERIFY(model.loadError()->startsWith(u"The board files would not load: "));
        QVERIFY(model.library() && model.library()->board(u"se30"_s));
        const QString reason = *model.loadError();
        // With no candidate left, the reason of the earlier failed load stands.
        QVERIFY(QFile::rename(library() + u"/TESTS.md"_s, path(u"TESTS.md"_s)));
        model.loadLibrary();
        QCOMPARE(model.loadError(), std::optional<QString>(reason));
        QVERIFY(model.library() && model.library()->board(u"se30"_s));
        QVERIFY(QFile::rename(path(u"TESTS.md"_s), library() + u"/TESTS.md"_s));
        QFile::remove(library() + u"/zz.json"_s);
        model.loadLibrary();
        QVERIFY(!model.loadError());
    }

    void portRules_data()
    {
        QTest::addColumn<QString>("text");    // %1 stands for the fake hub's port
        QTest::addColumn<QString>("outcome"); // "connected", "Bad port", or "refused"
        QTest::newRow("digits") << u"%1"_s << u"connected"_s;
        QTest::newRow("leading plus") << u"+%1"_s << u"connected"_s;
        QTest::newRow("leading zero") << u"0%1"_s << u"connected"_s;
        QTest::newRow("minus zero") << u"-0"_s << u"Bad port"_s;
        QTest::newRow("minus number") << u"-%1"_s << u"refused"_s;
        QTest::newRow("trailing blank") << u"%1 "_s << u"refused"_s;
        QTest::newRow("leading blank") << u" %1"_s << u"refused"_s;
        QTest::newRow("letters") << u"%1ab"_s << u"refused"_s;
        QTest::newRow("plus alone") << u"+"_s << u"refused"_s;
        QTest::newRow("empty") << QString() << u"refused"_s;
        QTest::newRow("above 65535") << u"70000"_s << u"refused"_s;
        QTest::newRow("far above 65535") << u"99999999999999999999"_s << u"refused"_s;
    }
    void portRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        FakeHub hub;
        AppModel model(places());
        model.setPort(text.contains(u"%1") ? text.arg(hub.port()) : text);
        model.connectToHub();
        if (outcome == u"refused") {
            QCOMPARE(model.notice().value_or(QString()), u"The port must be a number."_s);
            QCOMPARE(model.linkState(), HubLink::State::idle());
        } else if (outcome == u"connected") {
            QVERIFY(QTest::qWaitFor([&] { return model.linkState() == HubLink::State::connected(); }));
            QVERIFY(!model.notice());
        } else {
            QVERIFY(QTest::qWaitFor([&] { return model.linkState() == HubLink::State::failed(outcome); }));
        }
    }

    void hubGreetingChoosesTheBoard()
    {
        FakeHub hub;
        AppModel model(places());
        model.setPort(QString::number(hub.port()));
        model.connectToHub();
        QVERIFY(hub.waitForClient());

        const auto greet = [&](const QByteArray &board) {
            hub.sendFrame(0x02, FakeHub::helloPayload(1, 4, 0x12345678, 0x01, board));
            return QTest::qWaitFor([&] { return model.hello() && model.hello()->board == QString::fromUtf8(board); });
        };
        for (const QByteArray &board : {QByteArray(), QByteArray("nothing"), QByteArray("iici")}) {
            QVERIFY(greet(board));
            QCOMPARE(model.boardID(), u"iici"_s);
            QVERIFY(!model.notice());
        }
        QCOMPARE(model.hello()->firmware, u"1.4"_s);

        QVERIFY(greet("se30"));
        QCOMPARE(model.boardID(), u"se30"_s);
        QCOMPARE(model.notice().value_or(QString()),
                 u"The hub reports a Macintosh SE/30 board, so that board is chosen."_s);
        QVERIFY(model.walk() && !model.walk()->current());

        model.disconnectFromHub();
        QVERIFY(!model.hello());
        QVERIFY(QTest::qWaitFor([&] { return model.linkState() == HubLink::State::idle(); }));
    }

    void hubReportsAndCommands()
    {
        FakeHub hub;
        AppModel model(places());
        model.setPort(QString::number(hub.port()));
        model.connectToHub();
        QVERIFY(hub.waitForClient());
        QVERIFY(hub.waitForReceived(7)); // the greeting request
        const auto until = [&](auto condition) { return QTest::qWaitFor(condition); };

        // Reports replay the walk; a later report of a test keeps its place in the order.
        hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 1));
        QVERIFY(until([&] { return model.reports().size() == 1; }));
        QCOMPARE(walkAt(model), u"n3"_s);
        QCOMPARE(model.walkSuspects(), (QStringList{u"glue"_s, u"psu"_s, u"mystery"_s}));
        QCOMPARE(model.walkSuspectsInWords(), (QStringList{u"The power supply"_s, u"mystery"_s}));
        hub.sendFrame(0x05, FakeHub::reportPayload('A', 2, 2));
        hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 0));
        QVERIFY(until([&] { return model.reports().value(u"A1"_s).result == TestResult::pass; }));
        QCOMPARE(model.reportOrder(), (QStringList{u"A1"_s, u"A2"_s}));
        QCOMPARE(walkAt(model), u"n2"_s);
        QCOMPARE(model.passCount().pass, 1);
        QCOMPARE(model.passCount().skipped, 1);
        QCOMPARE(model.title(u"A1"_s), u"Processor registers"_s);
        QCOMPARE(model.title(u"C9"_s), u"C9"_s);

        // A power-on in another slot keeps the reports; one in the test ROM's slot clears them.
        hub.sendFrame(0x11, QByteArray(1, 2));
        QVERIFY(until([&] { return model.bootSlot() == quint8(2); }));
        QCOMPARE(model.reports().size(), 2);
        hub.sendFrame(0x11, QByteArray(1, 0));
        QVERIFY(until([&] { return model.bootSlot() == quint8(0); }));
        QVERIFY(model.reports().isEmpty());
        QVERIFY(model.reportOrder().isEmpty());
        QCOMPARE(walkAt(model), u"n1"_s);
        QVERIFY(model.walk()->path().isEmpty());

        // The card: a greeting gains the card bit, text keeps the last 20 lines, a new card empties them.
        hub.sendFrame(0x02, FakeHub::helloPayload(1, 0, 1, 0x01, "iici"));
        QVERIFY(until([&] { return model.hello().has_value(); }));
        hub.sendFrame(0x20);
        QVERIFY(until([&] { return model.cardUnknown(); }));
        QCOMPARE(model.hello()->fitted, quint8(0x21));
        QVERIFY(!model.card());
        QByteArray reading("\x03\x02\x05\x00\x00\x00\xFF\x02V1", 10);
        hub.sendFrame(0x21, reading);
        for (int line = 1; line <= 21; ++line)
            hub.sendFrame(0x22, "line " + QByteArray::number(line));
        QVERIFY(until([&] { return model.cardLines().size() == 20 && model.cardLines().last() == u"line 21"; }));
        QCOMPARE(model.cardLines().first(), u"line 2"_s);
        QCOMPARE(model.cardReadings().value(3).label, u"V1"_s);
        hub.sendFrame(0x20);
        QVERIFY(until([&] { return model.cardLines().isEmpty(); }));
        QVERIFY(model.cardReadings().isEmpty());

        // Refusals, acknowledgements and the fault record.
        hub.sendFrame(0x0A, QByteArray("\x0B\x05", 2) + "Not now");
        QVERIFY(until([&] { return model.notice() == u"The hub refused: Not now"_s; }));
        hub.sendFrame(0x0A, QByteArray("\x0B\x05", 2));
        QVERIFY(until([&] { return model.notice() == u"The hub refused: busy"_s; }));
        model.clearNotice();
        hub.sendFrame(0x10, QByteArray(1, 0x0B));
        hub.sendFrame(0x0D, QByteArray("\x01\x07\x00\x00\x00\x41\x03\x01", 8));
        QVERIFY(until([&] { return model.log().size() == 1; }));
        QVERIFY(!model.notice());
        hub.sendFrame(0x10, QByteArray(1, 0x0C));
        QVERIFY(until([&] { return model.notice() == u"The hub accepted the interrupt."_s; }));

        // What the commands put on the wire.
        hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 1));
        QVERIFY(until([&] { return !model.reports().isEmpty(); }));
        hub.clearReceived();
        model.sendInterrupt();
        model.sendChoice();
        model.askFaultRecord();
        model.plugInPretendCard();
        model.setChoice(StartChoice::quickThenOwner);
        model.simulatePowerOn();
        QVERIFY(model.reports().isEmpty());
        const QByteArray expected = FakeHub::frame(0x0C, QByteArray("\xC8\x00", 2))
                                    + FakeHub::frame(0x0B, QByteArray(1, 4)) + FakeHub::frame(0x0D)
                                    + FakeHub::frame(0x71) + FakeHub::frame(0x0B, QByteArray(1, 0))
                                    + FakeHub::frame(0x70);
        QVERIFY(hub.waitForReceived(expected.size()));
        QCOMPARE(hub.received(), expected);

        model.disconnectFromHub();
        QVERIFY(!model.hello());
        QVERIFY(!model.cardUnknown());
    }

    // A change writes the backup at once; without a work folder the reminder asks for one.
    void changeWritesTheBackup()
    {
        writeFile(path(u"my board.jpg"_s), PictureBytes::tinyPng(1));
        auto model = std::make_unique<AppModel>(places());
        QCOMPARE(reminderText(*model), QString());

        QCOMPARE(model->work().photoQuestion(),
                 u"Choose a photo of the Macintosh IIci, taken straight down, the whole board in view."_s);
        model->addPhoto(path(u"my board.jpg"_s));
        model->addPhoto(path(u"my board.jpg"_s));
        const QString photo = u"iici-my-board.jpg"_s;
        QCOMPARE(model->localAreas().photos, QStringList{photo});
        QCOMPARE(model->photoName(), std::optional<QString>(photo));
        QCOMPARE(readFile(AppFiles::photos() + u'/' + photo), PictureBytes::tinyPng(1));
        const QJsonObject backup = readObject(AppFiles::areasBackup(u"iici"_s));
        QCOMPARE(backup.value(u"photos").toArray().first().toString(), photo);
        QVERIFY(backup.value(u"fileBehind").toBool());
        QVERIFY(model->backupOK());
        QVERIFY(model->dirty());
        QCOMPARE(reminderText(*model), WorkReminder::needFile);
        QCOMPARE(model->photos(), (QStringList{photo, u"iici-top.jpg"_s}));
    }

    // The first Save needs a folder and writes the work there.
    void firstSaveAsksForAFolder()
    {
        const QString folder = path(u"saved/work"_s);
        auto model = savedWork();
        const QString photo = u"iici-my-board.jpg"_s;
        QVERIFY(!model->needsFolder());
        QJsonObject work = readObject(folder + u"/work.json"_s);
        QCOMPARE(work.keys(), (QStringList{u"areas"_s, u"board"_s, u"photo"_s, u"photos"_s}));
        QCOMPARE(work.value(u"photo").toString(), photo);
        QCOMPARE(readFile(folder + u"/photos/"_s + photo), PictureBytes::tinyPng(1));
        QCOMPARE(readObject(AppFiles::workPointer()), (QJsonObject{{u"path"_s, folder}, {u"board"_s, u"iici"_s}}));
        QVERIFY(!QFileInfo::exists(folder + u"/work.json.tmp"_s));
        QVERIFY(model->hasFile());
        QVERIFY(!model->dirty());
        QCOMPARE(reminderText(*model), QString());
    }

    // Autosave writes the folder after every change and the next Save asks nothing; with autosave
    // off a change leaves the folder behind, and turning it on writes it.
    void autosaveWritesTheFolder()
    {
        const QString folder = path(u"saved/work"_s);
        auto model = savedWork();
        const QString photo = u"iici-my-board.jpg"_s;

        model->showPhoto(u""_s);
        QVERIFY(!model->photoName());
        QCOMPARE(model->localAreas().showing, std::optional<QString>(u""_s));
        QVERIFY(written(*model));
        QVERIFY(!readObject(folder + u"/work.json"_s).contains(u"photo"));
        QVERIFY(!model->dirty());
        QVERIFY(!model->needsFolder());
        QVERIFY(model->save());
        QVERIFY(written(*model));

        Appearance look;
        model->setLook(&look);
        look.setAutosave(false);
        LocalAreas areas = model->localAreas();
        areas.areas.insert(u"glue"_s, PartArea{photo, 0.1, 0.2, 0.3, 0.4, std::nullopt});
        model->setLocalAreas(areas);
        model->saveAreas();
        QVERIFY(model->dirty());
        QVERIFY(readObject(folder + u"/work.json"_s).value(u"areas").toObject().isEmpty());
        QCOMPARE(reminderText(*model), WorkReminder::autosaveOff);
        look.setAutosave(true);
        model->autosaveNow();
        QVERIFY(written(*model));
        QVERIFY(!model->dirty());
        QVERIFY(readObject(folder + u"/work.json"_s).value(u"areas").toObject().contains(u"glue"));
    }

    // A board switch with unsaved work writes the old board's folder before the new board loads.
    void boardSwitchWritesTheOldBoardsFolder()
    {
        const QString folder = path(u"saved/work"_s);
        auto model = savedWork();
        Appearance look;
        model->setLook(&look);
        look.setAutosave(false);
        LocalAreas areas = model->localAreas();
        areas.areas.insert(u"cpu"_s, PartArea{u"iici-my-board.jpg"_s, 0.5, 0.5, 0.1, 0.1, std::nullopt});
        model->setLocalAreas(areas);
        model->saveAreas();
        look.setAutosave(true);
        model->setBoardID(u"se30"_s);
        QCOMPARE(model->boardID(), u"se30"_s);
        QVERIFY(written(*model));
        QVERIFY(readObject(folder + u"/work.json"_s).value(u"areas").toObject().contains(u"cpu"));
        QVERIFY(!model->hasWork());
        QVERIFY(!model->hasFile());
        QCOMPARE(walkAt(*model), QString());
    }

    // A restart restores the work of the board it opens.
    void restartRestoresTheWork()
    {
        auto model = savedWork();
        const QString photo = u"iici-my-board.jpg"_s;
        LocalAreas areas = model->localAreas();
        areas.areas.insert(u"glue"_s, PartArea{photo, 0.1, 0.2, 0.3, 0.4, std::nullopt});
        areas.areas.insert(u"cpu"_s, PartArea{photo, 0.5, 0.5, 0.1, 0.1, std::nullopt});
        model->setLocalAreas(areas);
        model->saveAreas();
        model->setBoardID(u"se30"_s);
        model->setBoardID(u"iici"_s);
        QVERIFY(written(*model));
        model.reset();
        model = std::make_unique<AppModel>(places());
        QCOMPARE(model->localAreas().photos, QStringList{photo});
        QCOMPARE(model->localAreas().areas.size(), 2);
        QVERIFY(model->hasFile());
        QVERIFY(!model->dirty());
    }

    // Saving another board moves the one pointer there; the first board then has no work folder.
    void savingAnotherBoardMovesThePointer()
    {
        auto model = savedWork();
        model->setBoardID(u"se30"_s);
        writeFile(path(u"other.jpg"_s), PictureBytes::tinyPng(2));
        model->addPhoto(path(u"other.jpg"_s));
        QVERIFY(model->saveTo(path(u"saved/se30"_s)));
        QVERIFY(written(*model));
        QCOMPARE(readObject(AppFiles::workPointer()).value(u"board").toString(), u"se30"_s);
        model->setBoardID(u"iici"_s);
        QVERIFY(!model->hasFile());
        QCOMPARE(reminderText(*model), WorkReminder::needFile);
    }

    // Autosave is the settings holder's record in memory, even when "ui.json" cannot be written.
    void autosaveFollowsTheHolder()
    {
        Appearance look;
        AppModel model(places(), &look);
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        model.addPhoto(path(u"a.jpg"_s));
        QVERIFY(model.saveTo(path(u"work"_s)));
        QVERIFY(written(model));

        // A folder where "ui.json" should be: the record cannot be saved, and says so.
        QVERIFY(QDir().mkpath(Appearance::file()));
        QSignalSpy failed(&look, &Appearance::saveFailed);
        look.setAutosave(false);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!look.style().autosave);

        LocalAreas areas = model.localAreas();
        areas.areas.insert(u"glue"_s, PartArea{u"iici-a.jpg"_s, 0.1, 0.2, 0.3, 0.4, std::nullopt});
        model.setLocalAreas(areas);
        model.saveAreas();
        QVERIFY(model.dirty());
        QVERIFY(readObject(path(u"work/work.json"_s)).value(u"areas").toObject().isEmpty());

        look.setAutosave(true);
        model.autosaveNow();
        QVERIFY(written(model));
        QVERIFY(!model.dirty());
        QVERIFY(readObject(path(u"work/work.json"_s)).value(u"areas").toObject().contains(u"glue"));
    }

    void fileBehindIsWrittenOnOpening()
    {
        const QString folder = path(u"work"_s);
        writeFile(folder + u"/work.json"_s, "{}");
        writeFile(AppFiles::workPointer(), json("{'path': '") + folder.toUtf8() + json("', 'board': 'iici'}"));
        writeFile(AppFiles::areasBackup(u"iici"_s), json("{'photos': ['a.jpg'], 'areas': {}, 'fileBehind': true}"));
        AppModel model(places());
        QVERIFY(written(model));
        QVERIFY(!model.dirty());
        QCOMPARE(readObject(folder + u"/work.json"_s).value(u"photos").toArray().first().toString(), u"a.jpg"_s);
        QVERIFY(!readObject(AppFiles::areasBackup(u"iici"_s)).value(u"fileBehind").toBool());
    }

    void savingRefusals()
    {
        AppModel model(places());
        QVERIFY(!model.needsFolder());
        QVERIFY(!model.save());
        QCOMPARE(model.notice().value_or(QString()), u"There is nothing to save."_s);

        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        model.addPhoto(path(u"a.jpg"_s));
        QVERIFY(model.needsFolder());
        QVERIFY(!model.save()); // no folder chosen
        QVERIFY(!model.writing());
        writeFile(path(u"taken"_s), "a file");
        QVERIFY(!model.saveTo(path(u"taken"_s)));
        QCOMPARE(model.notice().value_or(QString()), u"Choose a folder. That name is already a file."_s);
        QCOMPARE(readFile(path(u"taken"_s)), QByteArray("a file"));
        QVERIFY(!model.hasFile());
    }

    void damagedFilesAreSetAside()
    {
        const QString backup = AppFiles::areasBackup(u"iici"_s);
        writeFile(backup, "{ not json");
        AppModel model(places());
        QVERIFY(!model.backupOK());
        QVERIFY(!model.hasWork());
        QCOMPARE(reminderText(model), QString());

        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        model.addPhoto(path(u"a.jpg"_s));
        const QString aside = backup + u".unreadable-"_s + Text::today();
        QCOMPARE(readFile(aside), QByteArray("{ not json"));
        QVERIFY(model.notice().value_or(QString()).contains(QFileInfo(aside).fileName()));
        QVERIFY(model.backupOK());
        QCOMPARE(readObject(backup).value(u"photos").toArray().size(), 1);

        // A work file that is no JSON is kept aside too before the work is written over it.
        const QString folder = path(u"work"_s);
        writeFile(folder + u"/work.json"_s, "garbage");
        QVERIFY(model.saveTo(folder));
        QVERIFY(written(model));
        QCOMPARE(readFile(folder + u"/work.json.unreadable-"_s + Text::today()), QByteArray("garbage"));
        QCOMPARE(readObject(folder + u"/work.json"_s).value(u"board").toString(), u"iici"_s);
    }

    // A greeting that arrives while the library is still being read chooses its board once the
    // library is published, and only then: the user's later choice stands through another load.
    void greetingBeforeTheLibrary()
    {
        FakeHub hub;
        AppModel::Places where = places();
        where.libraryLater = true;
        AppModel model(where);
        model.setPort(QString::number(hub.port()));
        model.connectToHub();
        QVERIFY(hub.waitForClient());
        hub.sendFrame(0x02, FakeHub::helloPayload(1, 4, 0x12345678, 0x01, "se30"));
        QVERIFY(QTest::qWaitFor([&] { return model.hello().has_value(); }));
        QCOMPARE(model.boardID(), u"iici"_s);

        QSignalSpy published(&model, &AppModel::libraryChanged);
        model.loadLibraryLater();
        QVERIFY(published.wait());
        QCOMPARE(model.boardID(), u"se30"_s);
        QCOMPARE(model.notice().value_or(QString()),
                 u"The hub reports a Macintosh SE/30 board, so that board is chosen."_s);
        QVERIFY(model.walk() && !model.walk()->current());

        model.setBoardID(u"iici"_s);
        model.loadLibrary();
        QCOMPARE(model.boardID(), u"iici"_s);
    }

    void switchWaitsForABackup()
    {
        FakeHub hub;
        AppModel model(places());
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        model.addPhoto(path(u"a.jpg"_s));
        QVERIFY(model.dirty());

        // The user's data folder turns unwritable: a file stands where its parent folder should be.
        writeFile(path(u"blocked"_s), "");
        qputenv("XDG_DATA_HOME", path(u"blocked/home"_s).toUtf8());
        model.setBoardID(u"se30"_s);
        QCOMPARE(model.boardID(), u"iici"_s);
        QVERIFY(model.notice().value_or(QString()).startsWith(u"The backup could not be written: "));
        QVERIFY(!model.backupOK());
        QCOMPARE(reminderText(model), WorkReminder::urgent);
        QCOMPARE(model.localAreas().photos.size(), 1);

        // Nor does a greeting switch the board then.
        model.setPort(QString::number(hub.port()));
        model.connectToHub();
        QVERIFY(hub.waitForClient());
        model.clearNotice();
        hub.sendFrame(0x02, FakeHub::helloPayload(1, 0, 1, 0, "se30"));
        QVERIFY(QTest::qWaitFor([&] { return model.hello().has_value(); }));
        QCOMPARE(model.boardID(), u"iici"_s);
        QVERIFY(model.notice().value_or(QString()).startsWith(u"The backup could not be written: "));
    }

    void photos()
    {
        writeFile(library() + u"/pictures/iici-top.jpg"_s, "library");
        AppModel model(places());
        QCOMPARE(model.imageURL(u"iici-top.jpg"_s), std::optional<QString>(library() + u"/pictures/iici-top.jpg"_s));
        writeFile(AppFiles::photos() + u"/iici-top.jpg"_s, "mine");
        QCOMPARE(model.imageURL(u"iici-top.jpg"_s), std::optional<QString>(AppFiles::photos() + u"/iici-top.jpg"_s));
        QVERIFY(!model.imageURL(u"none.jpg"_s));
        QVERIFY(!model.imageURL(u"../library/TESTS.md"_s));

        // Showing no photo stores the empty text once.
        model.showPhoto(std::nullopt);
        QCOMPARE(model.localAreas().showing, std::optional<QString>(u""_s));
        QVERIFY(!model.photoName());
        QCOMPARE(model.adjustment(u"iici-top.jpg"_s), PhotoAdjust());

        // Only the chosen file's blanks become hyphens, not those of the board id.
        writeFile(path(u"my board.jpg"_s), PictureBytes::tinyPng(4));
        model.setBoardID(u"bench board"_s);
        model.addPhoto(path(u"my board.jpg"_s));
        QCOMPARE(model.localAreas().photos, QStringList{u"bench board-my-board.jpg"_s});
        QCOMPARE(readFile(AppFiles::photos() + u"/bench board-my-board.jpg"_s), PictureBytes::tinyPng(4));
    }

    // The user picks the application folder itself: every photo is then its own copy.
    void workFolderInsideTheAppFolder()
    {
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        AppModel model(places());
        model.addPhoto(path(u"a.jpg"_s));
        QVERIFY(model.saveTo(QFileInfo(AppFiles::photos()).absolutePath()));
        QVERIFY(written(model));
        QCOMPARE(readFile(AppFiles::photos() + u"/iici-a.jpg"_s), PictureBytes::tinyPng(3));
    }

    // A work of many photos is written on the thread pool: the window's timers run while it is saved,
    // and every photo is in the folder, named by "work.json", when the write is done.
    void savingManyPhotosLeavesTheWindowRunning()
    {
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(3));
        AppModel model(places());
        model.addPhoto(path(u"a.jpg"_s));
        LocalAreas areas = model.localAreas();
        for (int i = 0; i < 400; ++i) {
            const QString name = u"iici-photo-%1.jpg"_s.arg(i);
            writeFile(AppFiles::photos() + u'/' + name, QByteArray::number(i));
            areas.photos.append(name);
        }
        model.setLocalAreas(areas);

        bool windowRan = false;
        QTimer::singleShot(0, &model, [&windowRan] { windowRan = true; });
        const QString folder = path(u"many"_s);
        QVERIFY(model.saveTo(folder));
        QVERIFY(written(model));
        QVERIFY(windowRan);
        QCOMPARE(readObject(folder + u"/work.json"_s).value(u"photos").toArray().size(), 401);
        QCOMPARE(readFile(folder + u"/photos/iici-photo-399.jpg"_s), QByteArray("399"));
        QVERIFY(!model.dirty());
        // A progress notice, if the save ran long enough to give one, does not outlive the save.
        QVERIFY(!model.notice().value_or(QString()).startsWith(u"Saving the work"_s));
        QCoreApplication::processEvents();
        QVERIFY(!model.notice().value_or(QString()).startsWith(u"Saving the work"_s));
    }

    // A board switch (here by a greeting's timer) while the work folder is written on the thread pool
    // keeps each board's work apart: the old board's folder and backup keep its areas, and the new
    // board's work is written into neither.
    void aBoardSwitchDuringAWriteKeepsEachBoardsWork()
    {
        const QString folder = path(u"saved/work"_s);
        auto model = savedWork();
        // The write waits behind a task holding the pool's only thread until the board has switched.
        QThreadPool *pool = &Background::pool();
        const int threads = pool->maxThreadCount();
        const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        pool->setMaxThreadCount(1);
        QSemaphore go;
        pool->start([&go] { go.acquire(); });
        QTimer::singleShot(0, model.get(), [&model, &go] {
            model->setBoardID(u"se30"_s);
            go.release();
        });
        LocalAreas areas = model->localAreas();
        areas.areas.insert(u"cpu"_s, PartArea{u"iici-my-board.jpg"_s, 0.5, 0.5, 0.1, 0.1, std::nullopt});
        model->setLocalAreas(areas);
        model->saveAreas(); // autosave writes the folder

        const QString backup = AppFiles::areasBackup(u"iici"_s);
        const auto kept = [&] {
            const QJsonObject work = readObject(folder + u"/work.json"_s);
            const QJsonObject saved = readObject(backup);
            return work.value(u"board"_s).toString() == u"iici"_s
                   && work.value(u"areas"_s).toObject().contains(u"cpu"_s)
                   && saved.value(u"areas"_s).toObject().contains(u"cpu"_s) && !saved.value(u"fileBehind"_s).toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(kept(), 20000);
        QVERIFY(pool->waitForDone(60000));
        QTRY_VERIFY(kept());
        QCOMPARE(model->boardID(), u"se30"_s);
        QVERIFY(!model->hasWork());
        QVERIFY(!model->hasFile());
        QVERIFY(!QFileInfo::exists(AppFiles::areasBackup(u"se30"_s)));
    }

    // The same through the model, on two boards of the bundled library: a save that runs long while
    // the user switches away and back, marks another part and switches away again never puts its
    // older areas over the backup, and the board opens with both parts.
    void aLongSaveKeepsNewerEditsAcrossBoards()
    {
        AppModel model(AppModel::Places{QStringList{QStringLiteral(ORDUNE_SOURCE_DATA)}});
        Appearance look;
        look.setAutosave(false);
        model.setLook(&look);
        QVERIFY(model.board() && model.library()->board(u"se30"_s));
        writeFile(path(u"my board.jpg"_s), PictureBytes::tinyPng(1));
        model.addPhoto(path(u"my board.jpg"_s));
        QVERIFY(model.saveTo(path(u"saved/work"_s)));
        QVERIFY(written(model));
        const auto mark = [&model](const QString &part) {
            LocalAreas areas = model.localAreas();
            areas.areas.insert(part, PartArea{u"iici-my-board.jpg"_s, 0.5, 0.5, 0.1, 0.1, std::nullopt});
            model.setLocalAreas(areas);
            model.saveAreas();
        };

        HeldPool pool(Background::pool());
        mark(u"cpu"_s);
        QVERIFY(model.save());
        model.setBoardID(u"se30"_s);
        model.setBoardID(u"iici"_s);
        mark(u"fpu"_s);
        model.setBoardID(u"se30"_s);
        pool.release();
        QVERIFY(written(model));

        const QJsonObject backup = readObject(AppFiles::areasBackup(u"iici"_s));
        QCOMPARE(backup.value(u"areas"_s).toObject().keys(), (QStringList{u"cpu"_s, u"fpu"_s}));
        QVERIFY(backup.value(u"fileBehind"_s).toBool());
        model.setBoardID(u"iici"_s);
        QCOMPARE(model.localAreas().areas.keys(), (QStringList{u"cpu"_s, u"fpu"_s}));
        QVERIFY(model.dirty());
        QCOMPARE(reminderText(model), WorkReminder::autosaveOff);
    }

    void addAndRemoveBoards()
    {
        AppModel model(places());
        QCOMPARE(model.addBoard(u"  Bench Board  "_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::optional<QString>());
        QTRY_COMPARE(model.boardID(), u"bench-board"_s);
        QVERIFY(model.board()->isLocal);
        QCOMPARE(model.notice().value_or(QString()),
                 u"Added Bench Board. It is kept on this machine; it starts with no chips and no walk."_s);
        QCOMPARE(model.addBoard(u"Bench Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::optional<QString>(u"There is a board called that already (bench-board)."_s));
        QCOMPARE(model.addBoard(u"Other"_s, QString(), QString(), QString(), u"custom"_s, u"x"_s),
                 std::optional<QString>(u"Choose what kind of work the board is."_s));

        model.removeBoard(u"iici"_s);
        QVERIFY(!model.libraryLoading());
        QVERIFY(model.library()->board(u"iici"_s));
        model.removeBoard(u"bench-board"_s);
        QTRY_VERIFY(!model.libraryLoading());
        QVERIFY(!model.library()->board(u"bench-board"_s));
        QCOMPARE(model.boardID(), u"iici"_s);
    }

    // A user's folder that takes the library over its limit leaves out the user's last boards by
    // file name, never the library's own, and the notice names them.
    void startOverTheLimitKeepsTheLibrarysBoards()
    {
        writeOwnBoards(Library::maxBoards);
        AppModel model(places());
        QCOMPARE(model.loadError(), std::nullopt);
        QVERIFY(model.library());
        QCOMPARE(model.library()->boards.size(), Library::maxBoards);
        QVERIFY(model.library()->board(u"iici"_s) && model.library()->board(u"se30"_s));
        QVERIFY(model.library()->board(u"mine-4997"_s));
        QVERIFY(!model.library()->board(u"mine-4998"_s));
        QCOMPARE(model.boardID(), u"iici"_s);
        QCOMPARE(walkAt(model), u"n1"_s);
        QCOMPARE(model.notice().value_or(QString()),
                 u"Ordune loads at most 5000 boards, the library's and your own together, so 2 of your board files "
                 "were left out, the last by file name: mine-4998.json, mine-4999.json. They stay in "_s
                     + QDir::toNativeSeparators(AppFiles::userBoards()) + u"."_s);
    }

    // At the limit a board is refused before anything is written, and the library stays as it was;
    // removing one of the user's boards makes room again.
    void addingAtTheLimitIsRefused()
    {
        writeOwnBoards(Library::maxBoards - 2);
        AppModel model(places());
        QCOMPARE(model.library()->boards.size(), Library::maxBoards);
        QCOMPARE(model.notice(), std::nullopt);
        const QStringList files = QDir(AppFiles::userBoards()).entryList(QDir::Files);
        QCOMPARE(model.addBoard(u"Tester Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::optional<QString>(u"There is no room for another board: Ordune loads at most 5000 boards, the "
                                        "library's and your own together, and holds that many. Remove one of your "
                                        "own boards first."_s));
        QCOMPARE(QDir(AppFiles::userBoards()).entryList(QDir::Files), files);
        QCOMPARE(model.loadError(), std::nullopt);
        QCOMPARE(model.boardID(), u"iici"_s);

        model.removeBoard(u"mine-0000"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!model.library()->board(u"mine-0000"_s), 60000);
        QCOMPARE(model.addBoard(u"Tester Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(model.boardID(), u"tester-board"_s, 60000);
        QCOMPARE(model.library()->boards.size(), Library::maxBoards);
        QCOMPARE(model.loadError(), std::nullopt);
    }

    // Adding and removing a board read the library again on the thread pool: the window goes on
    // with the library it has until the new one is published. A reload asked for while one is under
    // way overtakes it, and the overtaken one is never published.
    void addingAndRemovingReloadOffTheWindowsThread()
    {
        AppModel model(places());
        QSignalSpy published(&model, &AppModel::libraryChanged);
        HeldPool held(Background::pool());
        QCOMPARE(model.addBoard(u"Bench Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::nullopt);
        QVERIFY(!model.library()->board(u"bench-board"_s));
        QCOMPARE(model.boardID(), u"iici"_s);
        QCOMPARE(model.addBoard(u"Second Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::nullopt);
        // A board whose reload has not been published yet is taken all the same.
        QCOMPARE(model.addBoard(u"Bench Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                 std::optional<QString>(u"There is a board called that already (bench-board)."_s));
        QVERIFY(published.isEmpty());

        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(model.boardID(), u"second-board"_s, 60000);
        QCOMPARE(published.size(), 1);
        QVERIFY(model.library()->board(u"bench-board"_s)->isLocal);
        QCOMPARE(model.notice().value_or(QString()),
                 u"Added Second Board. It is kept on this machine; it starts with no chips and no walk."_s);

        // Removing the current board: it stays on show until the library without it is published,
        // then the library's first board takes its place.
        model.removeBoard(u"second-board"_s);
        QCOMPARE(model.boardID(), u"second-board"_s);
        QTRY_COMPARE_WITH_TIMEOUT(model.boardID(), u"iici"_s, 60000);
        QCOMPARE(published.size(), 2);
        QVERIFY(!model.library()->board(u"second-board"_s));
        QVERIFY(model.library()->board(u"bench-board"_s));
    }

    // A model that goes while its reload waits for the pool stops the reload and is told nothing
    // after; the added board's file stays for the next start.
    void modelDestroyedMidReload()
    {
        auto model = std::make_unique<AppModel>(places());
        bool published = false;
        connect(model.get(), &AppModel::libraryChanged, model.get(), [&published] { published = true; });
        {
            HeldPool held(Background::pool());
            QCOMPARE(model->addBoard(u"Bench Board"_s, QString(), QString(), QString(), u"motherboards"_s, u"x86"_s),
                     std::nullopt);
            model.reset();
        }
        QCoreApplication::processEvents();
        QVERIFY(!published);
        AppModel again(places());
        QVERIFY(again.library()->board(u"bench-board"_s));
    }
};

QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
