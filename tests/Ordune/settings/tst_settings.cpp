/*
 * Drives the Settings screen's real controls and checks that each choice reaches the style record
 * in memory, the JSON files on disk and the other parts of the window that follow it. Before each
 * test, init() empties the stored settings and builds a new look, model and view, so a test starts
 * from the default record. Controls are found by object name or through the accessibility tree,
 * then clicked. File and colour dialogs are replaced by one shared panels object, which is filled
 * with answers beforehand and asked afterwards what it was shown.
 */
#include "model/Model.h"
#include "model/Appearance.h"
#include "window/MainView.h"
#include "settings/MakersCard.h"
#include "settings/SettingsView.h"
#include "window/Sidebar.h"
#include "settings/WorkCard.h"
#include "Ordune/Accessible.h"

#include "OrduneKit/shell/OrduneStyle.h"

#include "support/FakePanels.h"
#include "window/WorkQuestions.h"

#include <QAccessible>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// A small kinds-of-work catalogue: one normal section with three kinds, and the custom section.
const QByteArray catalogue = R"({"sections": [
  {"id": "motherboards", "title": "Logic boards & more", "kinds": [
    {"id": "mac68k", "title": "Classic Macintosh"},
    {"id": "x86", "title": "PC"},
    {"id": "other", "title": "Other computers"}]},
  {"id": "custom", "title": "Your own kinds of work", "custom": true}]})";

// Reads the settings back from disk rather than from m_look, so a change that stayed in memory
// shows up as a difference. A file that cannot be opened gives an empty object, which fails the
// comparison instead of stopping the run.
QJsonObject fileRecord()
{
    QFile file(Appearance::file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The record a fresh start writes, as JSON, to compare whole files against.
QJsonObject defaultRecord()
{
    // Going through text and back gives the same kind of object as fileRecord() returns, so the
    // two compare by keys and values, whatever the spacing or key order in the file.
    return QJsonDocument::fromJson(OrduneStyle().toJson()).object();
}

// A value that is not an array gives an empty list, and an element that is not a string becomes an
// empty string, so a malformed record fails the comparison that follows.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toString());
    return list;
}

// A missing work.json also gives an empty object. A check that an area is absent therefore means
// something only once another area has been seen in the same file.
QJsonObject workAreas(const QString &folder)
{
    QFile file(folder + u"/work.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"areas"_s).toObject();
}

} // namespace

// Qt Test runs the private slots in the order they stand here. init() and cleanup() go round each
// test, and round each row where a function has a matching _data slot, while initTestCase() and
// cleanupTestCase() run once for the whole class.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Stands in for the user's data folder during the whole run. init() removes only the Ordune
    // folder inside it, so other files a test writes here stay until the end.
    QTemporaryDir m_home;
    QTemporaryDir m_library;
    // The working directory belongs to the whole process, so the one in use before the run is kept
    // here and put back at the end.
    QString m_startDir;
    // The view holds on to this one object, so it is never replaced, only assigned to. Tests set
    // the answers in it before a click and read the recorded questions after it.
    FakePanels m_panels;
    QString m_workFolder; // where the work is saved when the model asks
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<Appearance> m_look;
    std::unique_ptr<SettingsView> m_view;

    // Looks the control up anew on every call. Many callers use the result without a check, so the
    // warning printed first is what tells which name was missing.
    template<typename T>
    T *find(const QString &name) const
    {
        T *found = m_view->findChild<T *>(name);
        if (!found)
            qWarning("no control named %s", qPrintable(name));
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_library.isValid());
        // This has to come before the first Appearance or AppModel is made, so that the settings
        // land in the temporary folder and not in the real user's.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // The bundled library with a catalogue of our own, found as "Data" under the current directory.
        const QDir source(QStringLiteral(ORDUNE_SOURCE_DATA));
        QDir(m_library.path()).mkdir(u"Data"_s);
        // Only files directly in the source folder are copied; folders in it are skipped.
        // QFile::copy refuses to overwrite, which is no hindrance in a folder just made.
        for (const QString &name : source.entryList(QDir::Files))
            QVERIFY(QFile::copy(source.filePath(name), m_library.filePath(u"Data/"_s + name)));
        QFile work(m_library.filePath(u"Data/work.json"_s));
        // Truncating matters because the copied catalogue may be longer than ours, and its tail
        // would otherwise be left behind the new text.
        QVERIFY(work.open(QIODevice::WriteOnly | QIODevice::Truncate));
        work.write(catalogue);
        // Closing flushes the text to disk before any model reads it.
        work.close();
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_library.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_startDir); }

    void init()
    {
        // The stored settings go before the Appearance is made, so that it finds none and starts
        // from the defaults that defaultRecord() describes.
        QDir(m_home.filePath(u"Ordune"_s)).removeRecursively();
        m_workFolder = m_home.filePath(u"work"_s);
        m_panels = FakePanels();
        // The answer to the question where to save the work. Tests that expect another question,
        // or a cancelled one, replace this list.
        m_panels.paths = {m_workFolder};
        m_look = std::make_unique<Appearance>();
        // The model is handed a pointer to the look, so the look has to exist first; the view then
        // needs both.
        m_model = std::make_unique<AppModel>(AppModel::Places{{m_library.filePath(u"Data"_s)}}, m_look.get());
        m_view = std::make_unique<SettingsView>(*m_model, *m_look, m_panels);
    }

    void cleanup()
    {
        // The view was built on references to the model and the look, so it goes before either of
        // them.
        m_view.reset();
        m_look.reset();
        m_model.reset();
    }

    // The column grows with the window up to 760 points, as on every other screen.
    void columnGrowsWithTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        // At 1100 points the room less 40 is far above 760, so the limit decides the width. At 700
        // it is at most 660, so the window decides.
        QTest::newRow("wide window") << 1100;
        QTest::newRow("narrower window") << 700;
    }

    void columnGrowsWithTheWindow()
    {
        QFETCH(int, windowWidth);
        m_view->resize(windowWidth, 700);
        m_view->show();
        // The layout is settled only once the window is on screen; measured earlier, the title's
        // width would say nothing.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QAccessibleInterface *title = Accessible::find(m_view.get(), QAccessible::StaticText, u"Settings"_s);
        QVERIFY(title);
        // The width is taken from the viewport and not from windowWidth, so a vertical scroll bar
        // that takes some of the room does not upset the sum.
        QCOMPARE(title->rect().width(), std::min(760, m_view->viewport()->width() - 40));
    }

    // Each choice among several is heard with its question: the group round it is named by the
    // visible heading it stands under, as a screen reader finds the nearest named group.
    void choicesAreHeardWithTheirHeading_data()
    {
        QTest::addColumn<bool>("bySection"); // the colours chosen by section, else one colour
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Myself") << false << u"Myself"_s << u"Play"_s;
        QTest::newRow("Others") << false << u"Others"_s << u"Play"_s;
        QTest::newRow("One colour") << false << u"One colour"_s << u"Icon colours"_s;
        QTest::newRow("Rainbow") << false << u"Rainbow"_s << u"Icon colours"_s;
        QTest::newRow("By section") << false << u"By section"_s << u"Icon colours"_s;
        QTest::newRow("a swatch of the one colour") << false << u"Brass"_s << u"Icon colours"_s;
        QTest::newRow("any colour, the one colour") << false << u"Any colour"_s << u"Icon colours"_s;
        QTest::newRow("a swatch of Repair's colour") << true << u"Brass"_s << u"Repair"_s;
        QTest::newRow("any colour, Repair's") << true << u"Any colour"_s << u"Repair"_s;
    }

    void choicesAreHeardWithTheirHeading()
    {
        QFETCH(bool, bySection);
        QFETCH(QString, choice);
        QFETCH(QString, heading);
        // The swatch rows of the sections are on show only in this mode. Several of them then
        // offer a "Brass", and the expected heading, Repair, belongs to the first colour row.
        if (bySection)
            m_look->setMode(OrduneStyle::Mode::sections);
        m_view->resize(900, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QAccessibleInterface *found = Accessible::find(m_view.get(), choice);
        QVERIFY(found);
        QAccessibleInterface *group = found->parent();
        // The walk starts at the parent, so the choice's own name is not taken for its group's.
        // Unnamed containers in between are passed over, and reaching the top without a name
        // leaves null, which the next check reports.
        while (group && Accessible::name(group).isEmpty())
            group = group->parent();
        QVERIFY(group);
        QCOMPARE(Accessible::name(group), heading);
    }

    // Each control changes the published record and "ui.json" at once, and nothing else.
    void controlChangesRecordAndFile_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected");

        const auto order = [](const QStringList &ids) { return QJsonValue(QJsonArray::fromStringList(ids)); };
        QStringList downFirst = OrduneStyle::standardOrder();
        // "down:0" should swap the first two screens, so the expected list is the standard one
        // with places 0 and 1 exchanged.
        downFirst.swapItemsAt(0, 1);
        QStringList upLast = OrduneStyle::standardOrder();
        // There are eleven screens, at places 0 to 10, so "up:10" exchanges the last two.
        upLast.swapItemsAt(9, 10);

        QTest::newRow("play switch on") << u"play"_s << u"play"_s << QJsonValue(u"others"_s);
        QTest::newRow("autosave switch off") << u"autosave"_s << u"autosave"_s << QJsonValue(false);
        QTest::newRow("keep photos on") << u"keepPhotos"_s << u"keepPhotos"_s << QJsonValue(true);
        QTest::newRow("share photos never") << u"sharePhotos"_s << u"sharePhotos"_s << QJsonValue(u"never"_s);
        QTest::newRow("share logs never") << u"shareLogs"_s << u"shareLogs"_s << QJsonValue(u"never"_s);
        QTest::newRow("share data never") << u"shareData"_s << u"shareData"_s << QJsonValue(u"never"_s);
        QTest::newRow("share schematic never") << u"shareSchematic"_s << u"shareSchematic"_s << QJsonValue(u"never"_s);
        QTest::newRow("mode rainbow") << u"mode:rainbow"_s << u"mode"_s << QJsonValue(u"rainbow"_s);
        QTest::newRow("mode by section") << u"mode:sections"_s << u"mode"_s << QJsonValue(u"sections"_s);
        QTest::newRow("down on the first row") << u"down:0"_s << u"order"_s << order(downFirst);
        QTest::newRow("up on the last row") << u"up:10"_s << u"order"_s << order(upLast);
        QTest::newRow("teal swatch") << u"single:Teal"_s << u"single"_s << QJsonValue(u"#1BA39C"_s);
    }

    // Compares whole records, not just the one key, so a control that also disturbs another
    // setting fails its row. The kind of control decides how it is worked: a swatch by its
    // tooltip, a combo box by its data, anything else by a click.
    void controlChangesRecordAndFile()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);

        if (control.startsWith(u"single:"_s)) {
            const auto *row = find<Swatches>(u"single"_s);
            QVERIFY(row);
            // Takes everything after the first colon, so "single:Teal" gives "Teal". Names such as
            // "mode:rainbow" are not split: they are whole object names.
            const QString name = control.section(u':', 1);
            const auto found = std::find_if(row->buttons().begin(), row->buttons().end(),
                                            [&](SwatchButton *b) { return b->toolTip() == name; });
            QVERIFY(found != row->buttons().end());
            (*found)->click();
        } else if (auto *box = m_view->findChild<QComboBox *>(control)) {
            // The box has to start on another choice, because setting the index it already has
            // would send no signal and test nothing.
            QCOMPARE(box->currentData().toString(), u"ask"_s);
            // Setting the index from code emits currentIndexChanged but not activated, so the
            // screen has to listen to the former for these rows to pass.
            box->setCurrentIndex(box->findData(u"never"_s));
        } else if (auto *button = find<QAbstractButton>(control)) {
            button->click();
        } else {
            QFAIL("control missing");
        }

        // Starting from the defaults and replacing one key works because init() cleared the stored
        // settings before this row.
        QJsonObject want = defaultRecord();
        want.insert(key, expected);
        QCOMPARE(QJsonDocument::fromJson(m_look->style().toJson()).object(), want);
        QCOMPARE(fileRecord(), want);
    }

    // Autosave turned on writes work that waits for its folder at once; off, it writes nothing.
    void autosaveWritesWaitingWork()
    {
        auto *autosave = find<QCheckBox>(u"autosave"_s);
        QVERIFY(autosave && autosave->isChecked());
        // The box starts ticked, so this click turns autosave off. The next line loads the file
        // again to show that the choice was stored and not just shown.
        autosave->click();
        QCOMPARE(OrduneStyle::load(Appearance::file()).autosave, false);

        LocalAreas areas = m_model->localAreas();
        areas.areas.insert(u"cpu"_s, PartArea{u"top.jpg"_s, 0.1, 0.2, 0.3, 0.4, std::nullopt});
        m_model->setLocalAreas(areas);
        m_model->saveAreas();
        // The first save is asked for by hand, and the panels answer with m_workFolder. From here
        // on the work has a folder, which the later automatic write relies on.
        QVERIFY(WorkQuestions::save(*m_model, m_panels));
        // Writing goes on after save() has returned, so the file is read only when the model says
        // it has finished.
        QTRY_VERIFY(!m_model->writing());
        QVERIFY(workAreas(m_workFolder).contains(u"cpu"_s));

        areas.areas.insert(u"fpu"_s, PartArea{u"top.jpg"_s, 0.5, 0.5, 0.1, 0.1, std::nullopt});
        m_model->setLocalAreas(areas);
        m_model->saveAreas();
        QVERIFY(m_model->dirty());
        // The file is known to exist, since "cpu" was found in it above, so the missing "fpu"
        // really shows that nothing was written while autosave was off.
        QVERIFY(!workAreas(m_workFolder).contains(u"fpu"_s));

        autosave->click();
        QCOMPARE(OrduneStyle::load(Appearance::file()).autosave, true);
        // This passes at once if no write was started at all; it is the check for "fpu" on the
        // next line that proves one took place.
        QTRY_VERIFY(!m_model->writing());
        QVERIFY(workAreas(m_workFolder).contains(u"fpu"_s));
        QVERIFY(!m_model->dirty());
    }

    // "Save a Copy…" asks where with the save panel and writes the reference there as it is;
    // cancelled, it writes nothing and says nothing.
    void makersReferenceIsSavedWhereChosen()
    {
        // The letters outside ASCII make a change of encoding on the way show up when the bytes
        // are compared at the end.
        const QByteArray reference = "# For makers\n\nFrames start with 0x7E. Ünïcode stays.\n";
        QFile makers(m_library.filePath(u"Data/MAKERS.md"_s));
        QVERIFY(makers.open(QIODevice::WriteOnly));
        makers.write(reference);
        makers.close();
        // The library folder is shared by all the tests and init() does not restore it. The guard
        // removes the file even when a failed check leaves the function early.
        const auto removeReference = qScopeGuard([this] { QFile::remove(m_library.filePath(u"Data/MAKERS.md"_s)); });
        // The model was made in init(), before the reference existed, so it has to load the
        // library again before the card is built.
        m_model->loadLibrary();
        MakersCard card(*m_model, m_panels);
        auto *save = card.findChild<QPushButton *>();
        QVERIFY(save);
        QCOMPARE(save->text(), u"Save a Copy…"_s);

        // With no path left to give, the panel answers as if it had been cancelled.
        m_panels.paths.clear();
        save->click();
        QCOMPARE(m_panels.messages(FakePanels::Kind::save), QStringList{u"Save a Copy"_s});
        QCOMPARE(m_panels.asked.last().proposed, u"Ordune technical reference.txt"_s);
        QCOMPARE(m_panels.asked.last().filter, u"Plain text (*.txt)"_s);
        QVERIFY(!m_model->notice());

        const QString copy = m_home.filePath(u"reference.txt"_s);
        m_panels.paths = {copy};
        save->click();
        QCOMPARE(m_model->notice(), u"Saved."_s);
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), reference);
    }

    // The window's tabs follow the order chosen on the Settings screen, Settings staying last and
    // staying the same screen while the row is rebuilt around it.
    void reorderedScreensReorderTabs()
    {
        // This window has a Settings screen of its own, apart from m_view. Both work on the same
        // m_look.
        MainView window(*m_model, *m_look, m_panels);
        // Reads the id stored with each tab rather than its title, so the result compares directly
        // with the ids in the style's order.
        const auto tabIDs = [&window] {
            QStringList ids;
            for (int i = 0; i < window.tabs()->count(); ++i)
                ids << window.tabs()->tabBar()->tabData(i).toString();
            return ids;
        };
        const auto expected = [](QStringList order) { return order << u"settings"_s; };
        QCOMPARE(tabIDs(), expected(OrduneStyle::standardOrder()));

        m_model->setTab(u"settings"_s);
        QCOMPARE(window.tabs()->currentIndex(), window.tabs()->count() - 1);
        auto *settings = window.findChild<SettingsView *>();
        QVERIFY(settings);

        // Start-up (fourth) moves up past Reports, then Diode (tenth) goes to the front.
        settings->findChild<QPushButton *>(u"up:3"_s)->click();
        // Each click moves Diode up one place, and the buttons are named by place, so the next one
        // to press is one lower: up:9 takes it to place 8, and up:1 at last to place 0.
        for (int place = 9; place > 0; --place)
            settings->findChild<QPushButton *>(u"up:%1"_s.arg(place))->click();
        const QStringList order{u"diode"_s, u"repair"_s,    u"board"_s, u"startup"_s, u"reports"_s, u"capture"_s,
                                u"log"_s,   u"schematic"_s, u"share"_s, u"listen"_s,  u"lights"_s};
        QCOMPARE(m_look->style().order, order);
        QCOMPARE(tabIDs(), expected(order));
        // Compares pointers: the screen has to be the very same object, because its own button set
        // off the rebuilding of the tabs.
        QCOMPARE(window.findChild<SettingsView *>(), settings);
        QCOMPARE(window.tabs()->currentIndex(), window.tabs()->count() - 1);
        QCOMPARE(window.tabs()->tabText(window.tabs()->count() - 1), u"Settings"_s);
    }

    // A choice on the Your Work card filters the sidebar's board list at once, keeping the board on show.
    void workChoiceFiltersSidebar()
    {
        QVERIFY(!m_model->addBoard(u"Pinball board"_s, u"1"_s, u"6809"_s, u"2"_s, u"motherboards"_s, u"other"_s));
        // Adding a board sets off a reload of the library that ends later. The new id and the
        // board count are read only after it.
        QTRY_VERIFY(!m_model->libraryLoading());
        const QString added = m_model->boardID();
        // Adding a board leaves the new one on show. Going to another board lets the filter be
        // seen to drop the added one.
        m_model->setBoardID(u"iici"_s);
        QCOMPARE(m_model->boardID(), u"iici"_s);

        Sidebar sidebar(*m_model, *m_look);
        QComboBox *picker = nullptr;
        for (QComboBox *box : sidebar.findChildren<QComboBox *>())
            if (box->accessibleName() == u"Board"_s)
                picker = box;
        QVERIFY(picker);
        const auto listed = [picker] {
            QStringList ids;
            for (int i = 0; i < picker->count(); ++i)
                ids << picker->itemData(i).toString();
            return ids;
        };
        // Counted from the library itself, so boards added to the bundled data later do not break
        // the test.
        const qsizetype every = m_model->library()->boards.size(); // the bundled boards and the one added
        QCOMPARE(listed().size(), every);

        find<QCheckBox>(u"section:motherboards"_s)->click(); // nothing ticked: every board of the section
        QCOMPARE(listed().size(), every);
        find<QCheckBox>(u"kind:motherboards:x86"_s)->click();
        // Only the AT is of the ticked kind. Without the rule that keeps the board on show, the
        // IIci would vanish from the list while still chosen.
        QCOMPARE(listed(), (QStringList{u"ibm-pc-at"_s, u"iici"_s})); // the board on show stays, last
        find<QCheckBox>(u"kind:motherboards:other"_s)->click();
        QCOMPARE(listed(), (QStringList{u"ibm-pc-at"_s, added, u"iici"_s}));
        find<QCheckBox>(u"section:motherboards"_s)->click(); // off: every board again
        QCOMPARE(listed().size(), every);
    }

    // Follows the two buttons that undo colour choices. Each is hidden while it has nothing to
    // undo: "matchedSet" clears the sections' own colours, and "brass" goes back to the single
    // brass colour as well. Neither touches the order of the screens.
    void colourButtons()
    {
        auto *brass = find<QPushButton>(u"brass"_s);
        auto *matched = find<QPushButton>(u"matchedSet"_s);
        QVERIFY(brass && matched);
        QVERIFY(brass->isHidden());
        QVERIFY(matched->isHidden());

        // An own colour for the board screen, picked from its swatch row, then the order changed.
        find<QAbstractButton>(u"mode:sections"_s)->click();
        // The view is never shown in this test, so isVisible() would be false for everything.
        // isVisibleTo() asks whether the row would appear if the view did.
        QVERIFY(find<Swatches>(u"section:board"_s)->isVisibleTo(m_view.get()));
        QVERIFY(find<Swatches>(u"single"_s)->isHidden());
        find<Swatches>(u"section:board"_s)->buttons().at(2)->click(); // Red
        // Only sections given a colour of their own are stored; one that is missing from the map
        // follows the matched set.
        QCOMPARE(m_look->style().sections, (QMap<QString, QString>{{u"board"_s, u"#E34948"_s}}));
        QVERIFY(!matched->isHidden());
        find<QAbstractButton>(u"down:0"_s)->click();
        const QStringList order = m_look->style().order;

        matched->click(); // back to the matched set keeps the mode
        QCOMPARE(m_look->style().mode, OrduneStyle::Mode::sections);
        QVERIFY(m_look->style().sections.isEmpty());
        QVERIFY(matched->isHidden());
        QVERIFY(!brass->isHidden());

        find<QAbstractButton>(u"mode:rainbow"_s)->click();
        // This gives the button something to clear, so its staying hidden can come only from the
        // mode.
        m_look->setSection(u"log"_s, u"#123456"_s);
        QVERIFY(matched->isHidden()); // only offered in the by-section mode
        QVERIFY(find<Swatches>(u"section:board"_s)->isHidden());
        brass->click();
        QCOMPARE(m_look->style().mode, OrduneStyle::Mode::single);
        QCOMPARE(m_look->style().single, u"#D9992B"_s);
        QVERIFY(m_look->style().sections.isEmpty());
        QCOMPARE(m_look->style().order, order);
        QVERIFY(brass->isHidden());
        QCOMPARE(fileRecord().value(u"order"_s), QJsonValue(QJsonArray::fromStringList(order)));
    }

    // Each either/or choice reaches a screen reader as radio buttons with the chosen one checked, and
    // pressing one chooses it: whom the work is for, the icon-colour mode, the colour of a swatch row.
    void eitherOrChoicesAreRadioButtons()
    {
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Returns the names of the checked choices among those given. A choice with another role
        // ends the search and is returned as a message, so the failed comparison names the
        // culprit.
        const auto checked = [this](const QStringList &choices) {
            QStringList said;
            for (QAccessibleInterface *at : Accessible::all(m_view.get())) {
                if (!choices.contains(Accessible::name(at)))
                    continue;
                if (at->role() != QAccessible::RadioButton)
                    return QStringList{u"not a radio button: "_s + Accessible::name(at)};
                if (at->state().checked)
                    said << Accessible::name(at);
            }
            return said;
        };
        // The titles come from the style itself, so a mode added later is checked too.
        QStringList modes;
        for (const OrduneStyle::Mode mode : OrduneStyle::allModes())
            modes << OrduneStyle::title(mode);
        QStringList colours;
        for (const OrduneStyle::Swatch &swatch : OrduneStyle::swatches())
            colours << swatch.name;

        QCOMPARE(checked({u"Myself"_s, u"Others"_s}), QStringList{u"Myself"_s});
        QCOMPARE(checked(modes), QStringList{OrduneStyle::title(OrduneStyle::Mode::single)});
        QCOMPARE(checked(colours), QStringList{u"Brass"_s});

        QVERIFY(Accessible::toggle(Accessible::find(m_view.get(), QAccessible::RadioButton, u"Others"_s)));
        QCOMPARE(m_look->style().play, OrduneStyle::Play::others);
        QCOMPARE(checked({u"Myself"_s, u"Others"_s}), QStringList{u"Others"_s});
        QVERIFY(Accessible::toggle(Accessible::find(m_view.get(), QAccessible::RadioButton, u"Teal"_s)));
        QCOMPARE(m_look->style().single, u"#1BA39C"_s);
        QCOMPARE(checked(colours), QStringList{u"Teal"_s});
        const QString rainbow = OrduneStyle::title(OrduneStyle::Mode::rainbow);
        QVERIFY(Accessible::toggle(Accessible::find(m_view.get(), QAccessible::RadioButton, rainbow)));
        QCOMPARE(m_look->style().mode, OrduneStyle::Mode::rainbow);
        QCOMPARE(checked(modes), QStringList{rainbow});
    }

    // The ring follows the colour in the record, whoever set it. The lower-case code still rings
    // Blue, so letter case does not matter, and a colour that is on no swatch leaves the row
    // without a ring.
    void swatchRing()
    {
        const Swatches *row = find<Swatches>(u"single"_s);
        QVERIFY(row);
        const auto ringed = [row] {
            QStringList names;
            for (const SwatchButton *b : row->buttons())
                if (b->isRinged())
                    names.append(b->toolTip());
            return names;
        };
        QCOMPARE(ringed(), QStringList{u"Brass"_s});
        m_look->setSingle(u"#2a78d6"_s);
        QCOMPARE(ringed(), QStringList{u"Blue"_s});
        m_look->setSingle(u"#123456"_s);
        QCOMPARE(ringed(), QStringList());
    }

    // The colour well asks through the window's panels, starting at the colour on show; a cancelled
    // panel changes nothing.
    void anyColourIsAskedThroughThePanels()
    {
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QAccessibleInterface *well =
            Accessible::find(find<Swatches>(u"single"_s), QAccessible::Button, u"Any colour"_s);
        QVERIFY(well);
        // The answers are used up in order: the first press gets a cancelled panel, the second a
        // colour.
        m_panels.colours = {std::nullopt, QColor(0x12, 0x34, 0x56)};
        QVERIFY(Accessible::press(well));
        QCOMPARE(m_look->style().single, u"#D9992B"_s);
        QVERIFY(Accessible::press(well));
        QCOMPARE(m_look->style().single, u"#123456"_s);
        QCOMPARE(m_panels.messages(FakePanels::Kind::colour), (QStringList{u"Any colour"_s, u"Any colour"_s}));
        QCOMPARE(m_panels.asked.first().proposed, u"#D9992B"_s);
    }

    // A button that could change nothing is disabled: "up" on the first row, "down" on the last,
    // and "standardOrder" while the order is the standard one.
    void orderButtons()
    {
        auto *standard = find<QPushButton>(u"standardOrder"_s);
        QVERIFY(standard);
        QVERIFY(!standard->isEnabled());
        QVERIFY(!find<QPushButton>(u"up:0"_s)->isEnabled());
        QVERIFY(find<QPushButton>(u"down:0"_s)->isEnabled());
        QVERIFY(!find<QPushButton>(u"down:10"_s)->isEnabled());

        // Lights moves to the front; the colour rows keep the standard order.
        for (int place = 10; place > 0; --place)
            find<QPushButton>(u"up:%1"_s.arg(place))->click();
        QCOMPARE(m_look->style().order.first(), u"lights"_s);
        QCOMPARE(find<QLabel>(u"orderTitle:0"_s)->text(), u"Lights"_s);
        // Only the order rows move, so the first colour row still says Repair although Lights now
        // leads the tabs.
        QCOMPARE(find<QLabel>(u"colourTitle:0"_s)->text(), u"Repair"_s);
        QVERIFY(standard->isEnabled());
        standard->click();
        QCOMPARE(m_look->style().order, OrduneStyle::standardOrder());
        QVERIFY(!standard->isEnabled());
    }

    void pickedColourText_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("brass") << QColor(217, 153, 43) << u"#D9992B"_s;
        // A colour held as hue, saturation and value has to be converted to red, green and blue
        // before it is written as hex.
        QTest::newRow("hsv red") << QColor::fromHsv(0, 255, 255) << u"#FF0000"_s;
        // Red above 1 and blue below 0 cannot be written as two hex digits each, so the text must
        // be one the style refuses to read.
        QTest::newRow("beyond srgb") << QColor::fromRgbF(1.2f, 0.5f, -0.1f) << u"no colour"_s;
    }

    void pickedColourText()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, expected);
        const QString text = Swatches::hex(colour);
        // "no colour" is a mark in the table and not the text expected: such a row asks only that
        // parsing fails.
        if (expected == u"no colour"_s)
            QVERIFY2(!OrduneStyle::parse(text), qPrintable(text));
        else
            QCOMPARE(text, expected);
    }

    void workSectionsAndKinds()
    {
        auto *section = find<QCheckBox>(u"section:motherboards"_s);
        auto *x86 = find<QCheckBox>(u"kind:motherboards:x86"_s);
        auto *mac = find<QCheckBox>(u"kind:motherboards:mac68k"_s);
        QVERIFY(section && x86 && mac);
        QCOMPARE(section->text(), u"Logic boards && more"_s); // the "&" is shown, not a mnemonic
        QVERIFY(!x86->isEnabled());                           // a section that is off cannot be ticked

        // A stored kind the catalogue no longer has goes at the next change.
        OrduneStyle style = m_look->style();
        // Stored with the section off, one kind the catalogue lacks and one it has. Setting the
        // style directly reaches a state that the boxes would not allow.
        style.work.insert(u"motherboards"_s, WorkChoice{false, QStringList{u"gone"_s, u"x86"_s}, {}});
        m_look->setStyle(style);
        QVERIFY(find<QCheckBox>(u"kind:motherboards:x86"_s)->isChecked());

        find<QCheckBox>(u"section:motherboards"_s)->click();
        const QJsonObject on = fileRecord().value(u"work"_s).toObject().value(u"motherboards"_s).toObject();
        QCOMPARE(on.value(u"on"_s), QJsonValue(true));
        QCOMPARE(strings(on.value(u"kinds"_s)), QStringList{u"x86"_s});
        QVERIFY(find<QCheckBox>(u"kind:motherboards:mac68k"_s)->isEnabled());

        // Ticking appends; cleaning puts the kinds in catalogue order.
        find<QCheckBox>(u"kind:motherboards:mac68k"_s)->click();
        // Mac was ticked after x86 but stands first, because the catalogue lists it first.
        QCOMPARE(m_look->style().work.value(u"motherboards"_s).kinds, (QStringList{u"mac68k"_s, u"x86"_s}));
        find<QCheckBox>(u"kind:motherboards:x86"_s)->click();
        QCOMPARE(m_look->style().work.value(u"motherboards"_s).kinds, QStringList{u"mac68k"_s});

        // Turning the section off keeps its ticks; they are then shown but cannot change.
        find<QCheckBox>(u"section:motherboards"_s)->click();
        const WorkChoice off = m_look->style().work.value(u"motherboards"_s);
        QCOMPARE(off, (WorkChoice{false, QStringList{u"mac68k"_s}, std::nullopt}));
        QVERIFY(find<QCheckBox>(u"kind:motherboards:mac68k"_s)->isChecked());
        QVERIFY(!find<QCheckBox>(u"kind:motherboards:mac68k"_s)->isEnabled());
        // The custom section was never touched, yet its entry is written too, with its names as an
        // empty array.
        QCOMPARE(fileRecord().value(u"work"_s).toObject().value(u"custom"_s).toObject(),
                 QJsonObject({{u"on"_s, false}, {u"names"_s, QJsonArray()}}));
    }

    void workCustomNames()
    {
        const auto add = [this](const QString &text) {
            auto *field = find<QLineEdit>(u"customField"_s);
            field->setText(text);
            find<QPushButton>(u"customAdd"_s)->click();
        };
        // Gives an empty list both when there is no custom entry and when the entry holds no
        // names, so callers need not tell the two apart.
        const auto names = [this] {
            const WorkChoices &work = m_look->style().work;
            const auto custom = work.constFind(u"custom"_s);
            return custom == work.cend() ? QStringList() : custom->names.value_or(QStringList());
        };
        // Five letters over the limit: the stored name is cut to 40 and not refused.
        const QString longName = QString(45, u'x');

        add(u"   "_s);
        QCOMPARE(find<QLineEdit>(u"customField"_s)->text(), u"   "_s); // blanks are not added and stay
        QVERIFY(!m_look->style().work.value(u"custom"_s).on);

        add(u"  Pinball  "_s); // adding turns the custom section on
        QVERIFY(m_look->style().work.value(u"custom"_s).on);
        QCOMPARE(find<QLineEdit>(u"customField"_s)->text(), QString());
        // A name already in the list is not added a second time, as the comparison below shows.
        add(u"Pinball"_s);
        add(longName);
        QCOMPARE(names(), (QStringList{u"Pinball"_s, QString(40, u'x')}));
        QCOMPARE(strings(fileRecord().value(u"work"_s).toObject().value(u"custom"_s).toObject().value(u"names"_s)),
                 names());

        // Return in the field adds too; "Remove" takes a name out.
        auto *field = find<QLineEdit>(u"customField"_s);
        field->setText(u"Synths"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(names(), (QStringList{u"Pinball"_s, QString(40, u'x'), u"Synths"_s}));
        find<QPushButton>(u"remove:Pinball"_s)->click();
        QCOMPARE(names(), (QStringList{QString(40, u'x'), u"Synths"_s}));

        // At most twenty names: a 21st is dropped while the field is emptied.
        for (int i = 0; i < 18; ++i)
            add(u"kind %1"_s.arg(i));
        // Two names were left after the removal, and the eighteen added make exactly twenty, so
        // the next one is the first over the limit.
        QCOMPARE(names().size(), 20);
        add(u"one too many"_s);
        QCOMPARE(names().size(), 20);
        QVERIFY(!names().contains(u"one too many"_s));
        QCOMPARE(find<QLineEdit>(u"customField"_s)->text(), QString());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests. The .moc file is
// included because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
