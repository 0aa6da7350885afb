#include "model/Model.h"

#include "model/Appearance.h"

#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/library/NewBoard.h"
#include "OrduneKit/shell/OrduneStyle.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/hub/Wording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

const QString kDefaultBoard = u"iici"_s;
const QString kSimulatorPort = u"6870"_s;
constexpr int kCardLines = 20;

// Joins a worded failure to a following sentence with one full stop between them.
QString sentence(const QString &text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

QByteArray prettyJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Result<LocalAreas> decodeAreas(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(error.errorString());
    if (!document.isObject())
        return fail(u"expected an object"_s);
    return LocalAreas::fromJson(document.object());
}

bool decodesAsAreas(const QByteArray &bytes)
{
    return decodeAreas(bytes).has_value();
}

bool decodesAsObject(const QByteArray &bytes)
{
    QJsonParseError error;
    return QJsonDocument::fromJson(bytes, &error).isObject() && error.error == QJsonParseError::NoError;
}

// The port field read as a decimal 16-bit number: digits, an optional leading "+", or a "-" only
// before a value of zero.
std::optional<quint16> parsePort(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'+')) {
        digits = digits.mid(1);
    } else if (digits.startsWith(u'-')) {
        digits = digits.mid(1);
        negative = true;
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint32(c.unicode() - u'0');
        if (value > 65535)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return quint16(value);
}

// True when both paths name one existing file.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

AppModel::AppModel(FilePanels *panels, QObject *parent)
    : AppModel(panels, Places(), parent)
{
}

AppModel::AppModel(FilePanels *panels, Places places, QObject *parent)
    : QObject(parent),
      m_panels(panels),
      m_places(std::move(places)),
      m_boardID(kDefaultBoard),
      m_host(u"127.0.0.1"_s),
      m_port(kSimulatorPort),
      m_linkState(HubLink::State::idle()),
      m_tab(u"repair"_s),
      m_link(new HubLink(this))
{
    loadLibrary();
    loadAreas();
    QObject::connect(m_link, &HubLink::stateReported, this, [this](const HubLink::State &state) {
        m_linkState = state;
        emit linkStateChanged();
    });
    QObject::connect(m_link, &HubLink::eventReceived, this, &AppModel::handle);
}

AppModel::~AppModel() = default;

QString AppModel::localBoards()
{
    return NewBoard::folder();
}

QString AppModel::areasFile(const QString &id)
{
    return Files::appFolder() + u"/areas-"_s + id + u".json"_s;
}

QString AppModel::pointerFile()
{
    return Files::appFolder() + u"/work-file.json"_s;
}

QString AppModel::photosFolder()
{
    return Files::appFolder() + u"/photos"_s;
}

QList<WorkSection> AppModel::workSections() const
{
    return WorkKinds::sections(m_places.dataFolders);
}

void AppModel::setBoardID(const QString &id)
{
    if (id == m_boardID)
        return;
    // The old board's work is kept while `boardID` already names the new board, so that writing
    // it addresses the old board by its id alone.
    const QString old = m_boardID;
    m_boardID = id;
    if (!keepCurrentBoard(old)) {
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

void AppModel::setHost(const QString &host)
{
    if (host == m_host)
        return;
    m_host = host;
    emit hostChanged();
}

void AppModel::setPort(const QString &port)
{
    if (port == m_port)
        return;
    m_port = port;
    emit portChanged();
}

void AppModel::setNotice(const std::optional<QString> &notice)
{
    m_notice = notice;
    emit noticeChanged();
}

void AppModel::setChoice(StartChoice choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    emit choiceChanged();
}

void AppModel::setWalk(const std::optional<FaultWalk> &walk)
{
    m_walk = walk;
    emit walkChanged();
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

void AppModel::setPhotoName(const std::optional<QString> &name)
{
    if (name == m_photoName)
        return;
    m_photoName = name;
    emit photoNameChanged();
}

void AppModel::setLocalAreas(const LocalAreas &areas)
{
    m_localAreas = areas;
    emit localAreasChanged();
}

std::optional<BoardProfile> AppModel::board() const
{
    if (!m_library)
        return std::nullopt;
    return m_library->board(m_boardID);
}

void AppModel::loadLibrary()
{
    for (const QString &folder : m_places.dataFolders) {
        if (!QFileInfo::exists(folder + u"/TESTS.md"_s))
            continue;
        Result<Library> loaded = Library::load(folder, localBoards());
        if (loaded) {
            m_library = std::move(loaded).value();
            m_loadError.reset();
            emit libraryChanged();
            restartWalk();
            return;
        }
        m_loadError = u"The board files would not load: "_s + loaded.error();
    }
    // A reason left by an earlier load stands.
    if (!m_loadError)
        m_loadError = u"The board files are missing from the app."_s;
    emit libraryChanged();
}

void AppModel::restartWalk()
{
    m_walk.reset();
    if (const auto current = board()) {
        m_walk.emplace(*current);
        m_walk->apply(m_reports);
    }
    emit walkChanged();
}

std::optional<QString> AppModel::addBoard(const QString &name, const QString &number, const QString &cpu,
                                          const QString &clock, const QString &section, const QString &kind)
{
    QSet<QString> taken;
    if (m_library) {
        for (const BoardProfile &b : m_library->boards)
            taken.insert(b.model);
    }
    const NewBoard::Made made =
        NewBoard::make(name, number, cpu, clock, section, kind, workSections(), taken, CaptureFolders::today());
    if (!made.data || !made.id)
        return made.message.value_or(QString());
    const Result<void> saved = NewBoard::save(localBoards(), *made.id, *made.data);
    if (!saved)
        return u"The board could not be written: "_s + saved.error();

    loadLibrary();
    setBoardID(*made.id);
    // A switch refused for the old board's backup keeps its own notice.
    if (m_boardID == *made.id) {
        setNotice(u"Added "_s + Text::trimSpacesAndTabs(name)
                  + u". It is kept on this machine; it starts with no chips and no walk."_s);
    }
    return std::nullopt;
}

void AppModel::removeBoard(const QString &id)
{
    if (!m_library)
        return;
    const auto target = m_library->board(id);
    if (!target || !target->isLocal)
        return;
    NewBoard::remove(localBoards(), id);
    loadLibrary();
    if (!m_library || m_library->board(m_boardID))
        return;
    if (!m_library->boards.isEmpty())
        setBoardID(m_library->boards.first().model);
}

void AppModel::connect()
{
    const auto value = parsePort(m_port);
    if (!value) {
        setNotice(u"The port must be a number."_s);
        return;
    }
    m_hello.reset();
    emit helloChanged();
    m_link->connectToHub(m_host, *value);
}

void AppModel::disconnect()
{
    m_link->disconnectFromHub();
    m_hello.reset();
    m_card.reset();
    m_cardUnknown = false;
    m_cardReadings.clear();
    m_cardLines.clear();
    emit helloChanged();
    emit cardChanged();
}

void AppModel::clearReports()
{
    m_reports.clear();
    m_reportOrder.clear();
    m_bootSlot.reset();
    emit reportsChanged();
    if (m_walk) {
        m_walk->apply(m_reports);
        emit walkChanged();
    }
}

void AppModel::simulatePowerOn()
{
    clearReports();
    const char choice = char(m_choice);
    m_link->send(Wire::Kind::imageSelect, QByteArrayView(&choice, 1));
    m_link->send(Wire::Kind::simPower);
}

void AppModel::sendChoice()
{
    const char choice = char(m_choice);
    m_link->send(Wire::Kind::imageSelect, QByteArrayView(&choice, 1));
}

void AppModel::askFaultRecord()
{
    m_link->send(Wire::Kind::romLog);
}

void AppModel::sendInterrupt()
{
    // 200 as a little-endian 16-bit number.
    static const char payload[] = {char(0xC8), char(0x00)};
    m_link->send(Wire::Kind::interrupt, QByteArrayView(payload, 2));
}

void AppModel::plugInPretendCard()
{
    m_link->send(Wire::Kind::simCard);
}

void AppModel::handle(const HubEvent &event)
{
    if (const auto *h = event.as<Hello>()) {
        m_hello = *h;
        emit helloChanged();
        if (!h->board.isEmpty() && m_library && m_library->board(h->board) && h->board != m_boardID) {
            setBoardID(h->board);
            if (m_boardID == h->board) {
                const auto current = board();
                setNotice(u"The hub reports a "_s + (current ? current->name() : h->board)
                          + u" board, so that board is chosen."_s);
            }
        }
    } else if (const auto *r = event.as<RomReport>()) {
        if (!m_reports.contains(r->test))
            m_reportOrder.append(r->test);
        m_reports.insert(r->test, *r);
        emit reportsChanged();
        if (m_walk) {
            m_walk->apply(m_reports);
            emit walkChanged();
        }
    } else if (const auto *start = event.as<HubEvent::BootStart>()) {
        if (start->slot == 0)
            clearReports();
        m_bootSlot = start->slot;
        emit reportsChanged();
    } else if (const auto *ok = event.as<HubEvent::Ok>()) {
        if (ok->kind == Wire::rawValue(Wire::Kind::interrupt))
            setNotice(u"The hub accepted the interrupt."_s);
    } else if (const auto *refusal = event.as<Refusal>()) {
        setNotice(u"The hub refused: "_s + (refusal->words.isEmpty() ? refusal->reason : refusal->words));
    } else if (const auto *log = event.as<HubEvent::Log>()) {
        m_log = log->entries;
        emit logChanged();
    } else if (const auto *info = event.as<HubEvent::CardInfo>()) {
        m_card = info->record;
        if (m_hello) {
            m_hello->fitted |= 0x20;
            emit helloChanged();
        }
        m_cardUnknown = !info->record.has_value();
        m_cardReadings.clear();
        m_cardLines.clear();
        emit cardChanged();
    } else if (const auto *reading = event.as<CardReading>()) {
        m_cardReadings.insert(reading->channel, *reading);
        emit cardChanged();
    } else if (const auto *text = event.as<HubEvent::CardText>()) {
        m_cardLines.append(text->text);
        if (m_cardLines.size() > kCardLines)
            m_cardLines = m_cardLines.mid(m_cardLines.size() - kCardLines);
        emit cardChanged();
    }
}

QString AppModel::title(const QString &test) const
{
    if (m_library) {
        const auto it = m_library->tests.constFind(test);
        if (it != m_library->tests.constEnd())
            return it->what;
    }
    return test;
}

AppModel::Tally AppModel::passCount() const
{
    Tally tally;
    for (const RomReport &report : m_reports) {
        switch (report.result) {
        case TestResult::pass:
            ++tally.pass;
            break;
        case TestResult::fail:
            ++tally.fail;
            break;
        case TestResult::skipped:
            ++tally.skipped;
            break;
        }
    }
    return tally;
}

QStringList AppModel::walkSuspects() const
{
    if (!m_walk)
        return {};
    QList<BoardProfile::Node> nodes;
    for (const FaultWalk::Step &step : m_walk->path()) {
        if (const auto node = m_walk->board().node(step.node))
            nodes.append(*node);
    }
    if (m_walk->current())
        nodes.append(*m_walk->current());
    QStringList keys;
    for (const BoardProfile::Node &node : nodes) {
        for (const QString &key : node.suspects.value_or(QStringList())) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

QStringList AppModel::walkSuspectsInWords() const
{
    const auto current = board();
    if (!current || !m_library)
        return {};
    QStringList words;
    for (const QString &key : walkSuspects()) {
        if (BoardParts::partsFor(key, *current).isEmpty())
            words.append(m_library->describe(key, *current));
    }
    return words;
}

QMap<QString, PartState> AppModel::partStates() const
{
    const auto current = board();
    if (!current)
        return {};
    return BoardParts::states(*current, m_reports, walkSuspects(), &Wording::detail);
}

QStringList AppModel::photos() const
{
    QStringList names = m_localAreas.photos;
    if (const auto current = board()) {
        for (const PartArea &area : current->areas.value_or(QMap<QString, PartArea>()))
            names.append(area.photo);
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), Text::codePointLess);
    return names;
}

void AppModel::showPhoto(const std::optional<QString> &name)
{
    const std::optional<QString> shown = (name && name->isEmpty()) ? std::nullopt : name;
    setPhotoName(shown);
    const QString stored = shown.value_or(QString());
    if (m_localAreas.showing == stored)
        return;
    m_localAreas.showing = stored;
    emit localAreasChanged();
    saveAreas();
}

void AppModel::addPhoto()
{
    const auto current = board();
    const QString message = u"Choose a photo of the "_s + (current ? current->name() : u"board"_s)
                            + u", taken straight down, the whole board in view."_s;
    const std::optional<QString> chosen = m_panels ? m_panels->choosePhoto(message) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return;

    QDir().mkpath(photosFolder());
    const QString name = m_boardID + u'-' + QFileInfo(*chosen).fileName().replace(u' ', u'-');
    if (!Files::isPlainFileName(name)) {
        setNotice(u"The photo could not be copied: the board id cannot name a file."_s);
        return;
    }
    const QString target = photosFolder() + u'/' + name;
    // A photo chosen from the photos folder under its own stored name is already in place.
    if (!sameFile(*chosen, target)) {
        QFile::remove(target);
        QFile source(*chosen);
        if (!source.copy(target)) {
            setNotice(u"The photo could not be copied: "_s + source.errorString());
            return;
        }
    }
    if (!m_localAreas.photos.contains(name))
        m_localAreas.photos.append(name);
    m_localAreas.showing = name;
    setPhotoName(name);
    emit localAreasChanged();
    saveAreas();
}

std::optional<QString> AppModel::imageURL(const QString &name) const
{
    if (!Files::isPlainFileName(name))
        return std::nullopt;
    QStringList candidates{photosFolder() + u'/' + name};
    for (const QString &folder : m_places.dataFolders)
        candidates.append(folder + u"/pictures/"_s + name);
    for (const QString &path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

PhotoAdjust AppModel::adjustment(const QString &photo) const
{
    return m_localAreas.adjust.value(photo, PhotoAdjust());
}

bool AppModel::hasWork() const
{
    return !m_localAreas.photos.isEmpty() || !m_localAreas.areas.isEmpty();
}

bool AppModel::hasFile() const
{
    return m_workFile && m_workBoard && *m_workBoard == m_boardID
           && QFileInfo(*m_workFile + u"/work.json"_s).isFile();
}

void AppModel::loadAreas()
{
    m_localAreas = LocalAreas();
    bool backupOK = true;
    if (Files::isPlainFileName(m_boardID)) {
        QFile file(areasFile(m_boardID));
        if (file.open(QIODevice::ReadOnly)) {
            const Result<LocalAreas> decoded = decodeAreas(file.readAll());
            if (decoded)
                m_localAreas = decoded.value();
            else
                backupOK = false; // a damaged backup: set aside before the next backup is written
        }
    }
    m_backupOK = backupOK;

    loadPointer();

    std::optional<QString> candidate = m_localAreas.showing;
    if (!candidate && m_localAreas.photos.size() == 1)
        candidate = m_localAreas.photos.first();
    m_photoName.reset();
    if (candidate && !candidate->isEmpty() && photos().contains(*candidate))
        m_photoName = candidate;

    m_dirty = m_localAreas.fileBehind && hasFile();
    emit localAreasChanged();
    emit photoNameChanged();
    emit workStateChanged();

    // A work folder left behind is brought up to date as soon as its board is opened.
    if (m_dirty && autosaveOn())
        autosaveNow();
}

void AppModel::loadPointer()
{
    m_workFile.reset();
    m_workBoard.reset();
    QFile file(pointerFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue path = document.object().value(u"path");
    const QJsonValue board = document.object().value(u"board");
    if (!document.isObject() || !path.isString() || !board.isString() || board.toString() != m_boardID)
        return;
    m_workFile = path.toString();
    m_workBoard = board.toString();
}

void AppModel::saveAreas()
{
    m_dirty = true;
    m_localAreas.fileBehind = true;
    writeBackup(m_boardID);
    emit workStateChanged();
    autosaveNow();
}

bool AppModel::autosaveOn() const
{
    // Read at every use, so that a change in Settings counts at once.
    return OrduneStyle::load(Appearance::file()).autosave;
}

void AppModel::autosaveNow()
{
    if (m_dirty && hasFile() && autosaveOn())
        writeWork(*m_workFile);
}

Result<void> AppModel::setAsideIfUnreadable(const QString &path, const QString &what,
                                             bool (*readable)(const QByteArray &))
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && readable(file.readAll()))
        return {};
    file.close();
    const Result<QString> moved = Files::moveAside(path);
    if (!moved)
        return fail(moved.error());
    setNotice(what + u' ' + QFileInfo(path).fileName() + u" could not be read, so it was kept as "_s
              + QFileInfo(moved.value()).fileName() + u" and a new one was written."_s);
    return {};
}

bool AppModel::writeBackup(const QString &id)
{
    const auto failed = [this](const QString &why) {
        m_backupOK = false;
        emit workStateChanged();
        setNotice(u"The backup could not be written: "_s + why);
        return false;
    };
    if (!Files::isPlainFileName(id))
        return failed(u"the board id "_s + id + u" cannot name a file."_s);
    const QString path = areasFile(id);
    if (const Result<void> aside = setAsideIfUnreadable(path, u"The backup"_s, &decodesAsAreas); !aside)
        return failed(aside.error());
    if (const Result<void> written = Files::writeAtomically(path, prettyJson(m_localAreas.toJson())); !written)
        return failed(written.error());
    m_backupOK = true;
    emit workStateChanged();
    return true;
}

bool AppModel::keepCurrentBoard(const QString &old)
{
    if (!hasWork())
        return true;
    if (!m_dirty && m_backupOK)
        return true;
    if (!writeBackup(old))
        return false;
    if (m_dirty && autosaveOn() && m_workFile && m_workBoard == old)
        writeWork(*m_workFile, old);
    return true;
}

bool AppModel::writeWork(const QString &folder, const std::optional<QString> &board)
{
    const QString target = board.value_or(m_boardID);
    if (m_workBoard && *m_workBoard != target)
        return false;
    if (target == m_boardID && !m_localAreas.showing && m_photoName) {
        m_localAreas.showing = m_photoName;
        emit localAreasChanged();
    }

    const auto failed = [this](const QString &why) {
        setNotice(u"The file could not be saved: "_s + why);
        return false;
    };
    const QString photos = folder + u"/photos"_s;
    if (!QDir().mkpath(folder) || !QDir().mkpath(photos))
        return failed(u"The folder "_s + QDir::toNativeSeparators(photos) + u" could not be made."_s);

    for (const QString &name : m_localAreas.photos) {
        const QString source = photosFolder() + u'/' + name;
        if (!Files::isPlainFileName(name) || !QFileInfo(source).isFile())
            continue; // library pictures and names that are no plain file name are not copied
        const QString copy = photos + u'/' + name;
        // A work folder whose "photos" is the application's own photos folder holds the photo already.
        if (sameFile(source, copy))
            continue;
        if (QFileInfo::exists(copy) && !QFile::remove(copy))
            return failed(u"The old copy of "_s + name + u" could not be removed."_s);
        QFile file(source);
        if (!file.copy(copy))
            return failed(name + u" could not be copied: "_s + file.errorString());
    }

    QJsonObject areas;
    for (auto it = m_localAreas.areas.cbegin(); it != m_localAreas.areas.cend(); ++it)
        areas.insert(it.key(), it->toJson());
    QJsonObject document{
        {u"board"_s, target},
        {u"photos"_s, QJsonArray::fromStringList(m_localAreas.photos)},
        {u"areas"_s, areas},
    };
    if (m_localAreas.showing && !m_localAreas.showing->isEmpty())
        document.insert(u"photo"_s, *m_localAreas.showing);
    if (!m_localAreas.adjust.isEmpty()) {
        QJsonObject adjust;
        for (auto it = m_localAreas.adjust.cbegin(); it != m_localAreas.adjust.cend(); ++it)
            adjust.insert(it.key(), it->toJson());
        document.insert(u"adjust"_s, adjust);
    }
    const QString workJson = folder + u"/work.json"_s;
    if (const Result<void> aside = setAsideIfUnreadable(workJson, u"The work file"_s, &decodesAsObject); !aside)
        return failed(aside.error());
    if (const Result<void> written = Files::writeAtomically(workJson, prettyJson(document)); !written)
        return failed(written.error());

    const QJsonObject pointer{{u"path"_s, folder}, {u"board"_s, target}};
    if (const Result<void> written = Files::writeAtomically(pointerFile(), prettyJson(pointer)); !written)
        return failed(written.error());

    m_workFile = folder;
    m_workBoard = target;
    m_localAreas.fileBehind = false;
    emit localAreasChanged();
    emit workStateChanged();

    if (writeBackup(target)) {
        if (target == m_boardID) {
            m_dirty = false;
            emit workStateChanged();
        }
        return true;
    }
    m_localAreas.fileBehind = true;
    m_dirty = true;
    emit localAreasChanged();
    emit workStateChanged();
    return false;
}

bool AppModel::chooseWorkFolder()
{
    const std::optional<QString> chosen =
        m_panels ? m_panels->chooseWorkFolder(u"Save this work"_s, u"Save"_s, u"Ordune Work"_s) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return false;
    const QFileInfo info(*chosen);
    if (info.exists() && !info.isDir()) {
        setNotice(u"Choose a folder. That name is already a file."_s);
        return false;
    }
    return writeWork(*chosen);
}

bool AppModel::save()
{
    if (!hasWork()) {
        setNotice(u"There is nothing to save."_s);
        return false;
    }
    if (hasFile())
        return writeWork(*m_workFile);
    return chooseWorkFolder();
}
