#include "model/Model.h"

#include "model/Appearance.h"
#include "model/BoardFiles.h"
#include "model/CaptureStore.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/library/NewBoard.h"
#include "OrduneKit/shell/WorkFolder.h"

#include <QSet>

#include <utility>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

const QString kDefaultBoard = u"iici"_s;

// The user's own boards, which the model keeps.
QString localBoards()
{
    return AppFolder::path(AppFolder::Kind::userBoards);
}

// Joins a worded failure to a following sentence with one full stop between them.
QString sentence(const QString &text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

AppModel::AppModel(QObject *parent)
    : AppModel(Places(), nullptr, parent)
{
}

AppModel::AppModel(Places places, QObject *parent)
    : AppModel(std::move(places), nullptr, parent)
{
}

AppModel::AppModel(Places places, const Appearance *look, QObject *parent)
    : QObject(parent),
      m_look(look),
      m_boardID(kDefaultBoard),
      m_tab(u"repair"_s),
      m_library(new BoardLibrary(std::move(places.dataFolders), this)),
      m_hub(new HubSession(this)),
      m_walk(new RepairWalk(this)),
      m_work(new BoardWork(BoardWork::Context{
                               [this] { return m_boardID; },
                               [this] { return board(); },
                               [this](const QString &name) { return m_library->picture(name); },
                               [this] { return autosaveOn(); },
                           },
                           this)),
      m_files(new BoardFiles(this)),
      m_captures(new CaptureStore(this))
{
    // Each part's changes are published under the model's own signals; the walk follows the reports.
    connect(m_library, &BoardLibrary::libraryChanged, this, &AppModel::libraryChanged);
    connect(m_walk, &RepairWalk::walkChanged, this, &AppModel::walkChanged);
    connect(m_work, &BoardWork::photoNameChanged, this, &AppModel::photoNameChanged);
    connect(m_work, &BoardWork::localAreasChanged, this, &AppModel::localAreasChanged);
    connect(m_work, &BoardWork::workStateChanged, this, &AppModel::workStateChanged);
    connect(m_work, &BoardWork::noticed, this, &AppModel::setNotice);
    connect(m_library, &BoardLibrary::loaded, this, &AppModel::libraryLoaded);

    if (!places.libraryLater)
        loadLibrary();
    loadAreas();

    connect(m_hub, &HubSession::hostChanged, this, &AppModel::hostChanged);
    connect(m_hub, &HubSession::portChanged, this, &AppModel::portChanged);
    connect(m_hub, &HubSession::linkStateChanged, this, &AppModel::linkStateChanged);
    connect(m_hub, &HubSession::helloChanged, this, &AppModel::helloChanged);
    connect(m_hub, &HubSession::reportsChanged, this, &AppModel::reportsChanged);
    connect(m_hub, &HubSession::reportsChanged, this, [this] { m_walk->apply(reports()); });
    connect(m_hub, &HubSession::choiceChanged, this, &AppModel::choiceChanged);
    connect(m_hub, &HubSession::logChanged, this, &AppModel::logChanged);
    connect(m_hub, &HubSession::cardChanged, this, &AppModel::cardChanged);
    connect(m_hub, &HubSession::greeted, this, &AppModel::greeted);
    connect(m_hub, &HubSession::noticed, this, &AppModel::setNotice);
}

AppModel::~AppModel() = default;

bool AppModel::autosaveOn() const
{
    return m_look ? m_look->style().autosave : OrduneStyle().autosave;
}

void AppModel::setBoardID(const QString &id)
{
    if (id == m_boardID)
        return;
    // The old board's work is kept while `boardID` already names the new board, so that writing
    // it addresses the old board by its id alone.
    const QString old = m_boardID;
    m_boardID = id;
    if (!m_work->keepBoard(old)) {
        m_boardID = old;
        setNotice(sentence(m_notice.value_or(QString()))
                  + u" The board was not changed, so that this work is not lost."_s);
        emit boardIDChanged(); // views bound to the id take the old one back
        return;
    }
    emit boardIDChanged();
    restartWalk();
    loadAreas();
}

void AppModel::setNotice(const std::optional<QString> &notice)
{
    m_notice = notice;
    emit noticeChanged();
}

void AppModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void AppModel::setSelectedPart(const std::optional<QString> &part)
{
    if (part == m_selectedPart)
        return;
    m_selectedPart = part;
    emit selectedPartChanged();
}

void AppModel::loadLibrary()
{
    libraryLoaded(m_library->load(localBoards()));
}

void AppModel::loadLibraryLater()
{
    m_library->loadLater(localBoards());
}

void AppModel::libraryLoaded(bool loaded)
{
    // Every board added before this reading began is in it (or was not read).
    m_added.clear();
    if (loaded) {
        restartWalk();
        // A greeting that came while there was no library chooses its board now.
        if (const auto greeting = m_hub->untakenGreeting())
            greeted(*greeting);
    }
    if (const std::optional<Added> added = std::exchange(m_choose, std::nullopt);
        added && library() && library()->board(added->id)) {
        setBoardID(added->id);
        // A switch refused for the old board's backup keeps its own notice.
        if (m_boardID == added->id) {
            setNotice(u"Added "_s + Text::trimSpacesAndTabs(added->name)
                      + u". It is kept on this machine; it starts with no chips and no walk."_s);
        }
    }
    if (std::exchange(m_removed, false) && library() && !library()->board(m_boardID) && !library()->boards.isEmpty())
        setBoardID(library()->boards.first().model);
    // The user's boards that did not fit are named once, not again at every reading.
    if (loaded && library()->leftOut != m_leftOutTold) {
        m_leftOutTold = library()->leftOut;
        if (!m_leftOutTold.isEmpty())
            setNotice(NewBoard::leftOutWords(m_leftOutTold, localBoards()));
    }
    // A broken catalogue hides every kind of work; say why rather than show none.
    if (const auto &problem = m_library->catalogueError())
        setNotice(u"The kinds of work could not be read: "_s + *problem);
}

std::optional<QString> AppModel::addBoard(const QString &name, const QString &number, const QString &cpu,
                                          const QString &clock, const QString &section, const QString &kind)
{
    QSet<QString> taken = m_added;
    if (library()) {
        for (const BoardProfile &b : library()->boards)
            taken.insert(b.model);
        // A full library would leave the new board out, or another of the user's in its place.
        if (const std::optional<QString> full = NewBoard::noRoom(library()->boards.size() + m_added.size()))
            return full;
    }
    const NewBoard::Made made =
        NewBoard::make(name, number, cpu, clock, section, kind, workSections(), taken, Text::today());
    if (!made.data || !made.id)
        return made.message.value_or(QString());
    const Result<void> saved = NewBoard::save(localBoards(), *made.id, *made.data);
    if (!saved)
        return u"The board could not be written: "_s + saved.error();

    m_added.insert(*made.id);
    m_choose = Added{*made.id, name};
    m_library->loadLater(localBoards());
    return std::nullopt;
}

void AppModel::removeBoard(const QString &id)
{
    if (!library())
        return;
    const auto target = library()->board(id);
    if (!target || !target->isLocal)
        return;
    NewBoard::remove(localBoards(), id);
    m_removed = true;
    m_library->loadLater(localBoards());
}

void AppModel::greeted(const QString &id)
{
    // Without a library the greeting waits for it (see libraryLoaded).
    if (!library())
        return;
    m_hub->takeGreeting();
    // Only a board of the library other than the current one is chosen.
    if (id.isEmpty() || id == m_boardID || !m_library->board(id))
        return;
    setBoardID(id);
    if (m_boardID == id) {
        const auto current = board();
        setNotice(u"The hub reports a "_s + (current ? current->name() : id) + u" board, so that board is chosen."_s);
    }
}

QStringList AppModel::walkSuspectsInWords() const
{
    const auto current = board();
    if (!current || !library())
        return {};
    return m_walk->suspectsInWords(*library(), *current);
}

QMap<QString, PartState> AppModel::partStates() const
{
    const auto current = board();
    if (!current)
        return {};
    return m_walk->partStates(*current, reports());
}
