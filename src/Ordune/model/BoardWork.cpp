#include "model/BoardWork.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// The files of the application folder that the work keeps.
QString photosFolder()
{
    return AppFolder::path(AppFolder::Kind::photos);
}

QString backupFile(const QString &board)
{
    return AppFolder::path(AppFolder::Kind::areasBackup, board);
}

// The same work, whether or not its folder is behind.
bool sameWork(LocalAreas a, LocalAreas b)
{
    a.fileBehind = b.fileBehind = false;
    return a == b;
}

// The board's backup on disk: none when there is none (or the board's id is not a plain file
// name), a failure when it is damaged.
std::optional<Result<LocalAreas>> readBackup(const QString &board)
{
    if (!Files::isPlainFileName(board))
        return std::nullopt;
    QFile file(backupFile(board));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return WorkFolder::decodeBackup(file.readAll());
}

// Whether the board's backup on disk holds this work, whether or not its folder is behind.
bool backupHolds(const QString &board, const LocalAreas &areas)
{
    const std::optional<Result<LocalAreas>> backup = readBackup(board);
    return backup && *backup && sameWork(**backup, areas);
}

} // namespace

QString BoardWork::pointerFile()
{
    return AppFolder::path(AppFolder::Kind::workPointer);
}

BoardWork::BoardWork(Context context, QObject *parent)
    : QObject(parent),
      m_context(std::move(context))
{
}

BoardWork::~BoardWork() = default;

void BoardWork::setPhotoName(const std::optional<QString> &name)
{
    if (name == m_photoName)
        return;
    m_photoName = name;
    emit photoNameChanged();
}

void BoardWork::setLocalAreas(const LocalAreas &areas)
{
    m_localAreas = areas;
    emit localAreasChanged();
}

QStringList BoardWork::photos() const
{
    QStringList names = m_localAreas.photos;
    if (const auto current = m_context.board()) {
        for (const PartArea &area : current->areas.value_or(QMap<QString, PartArea>()))
            names.append(area.photo);
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), Text::codePointLess);
    return names;
}

void BoardWork::showPhoto(const std::optional<QString> &name)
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

QString BoardWork::photoQuestion() const
{
    const auto current = m_context.board();
    return u"Choose a photo of the "_s + (current ? current->name() : u"board"_s)
           + u", taken straight down, the whole board in view."_s;
}

void BoardWork::addPhoto(const QString &file)
{
    if (file.isEmpty())
        return;
    // Checked as every other picture is, so that no file the Board screen cannot show becomes the
    // board's photo.
    if (const Result<PictureFile::Header> header = PictureFile::header(file); !header) {
        emit noticed(PictureFile::notice(header.error(), u"That picture would not open."_s));
        return;
    }

    const QString folder = photosFolder();
    QDir().mkpath(folder);
    const QString name = boardID() + u'-' + QFileInfo(file).fileName().replace(u' ', u'-');
    if (!Files::isPlainFileName(name)) {
        emit noticed(u"The photo could not be copied: the board id cannot name a file."_s);
        return;
    }
    const QString target = folder + u'/' + name;
    // A photo chosen from the photos folder under its own stored name is already in place.
    if (!Files::sameFile(file, target)) {
        // Replaced atomically: a backup naming this photo never finds it gone or cut short.
        if (const Result<void> copied = Files::copyAtomically(file, target); !copied) {
            emit noticed(u"The photo could not be copied: "_s + copied.error());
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

std::optional<QString> BoardWork::imageURL(const QString &name) const
{
    if (!Files::isPlainFileName(name))
        return std::nullopt;
    const QString mine = photosFolder() + u'/' + name;
    if (QFileInfo::exists(mine))
        return mine;
    return m_context.picture(name);
}

PhotoAdjust BoardWork::adjustment(const QString &photo) const
{
    return m_localAreas.adjust.value(photo, PhotoAdjust());
}

bool BoardWork::hasWork() const
{
    return !m_localAreas.photos.isEmpty() || !m_localAreas.areas.isEmpty();
}

bool BoardWork::hasFile() const
{
    return m_workFile && m_workBoard && *m_workBoard == boardID() && QFileInfo(*m_workFile + u"/work.json"_s).isFile();
}

void BoardWork::loadAreas()
{
    const QString id = boardID();
    m_localAreas = LocalAreas();
    bool backupOK = true;
    if (const std::optional<Result<LocalAreas>> backup = readBackup(id)) {
        if (*backup)
            m_localAreas = backup->value();
        else
            backupOK = false; // a damaged backup: set aside before the next backup is written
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
    if (m_dirty && m_context.autosave())
        autosaveNow();
}

void BoardWork::loadPointer()
{
    m_workFile.reset();
    m_workBoard.reset();
    const Result<WorkFolder::Pointer> pointer = WorkFolder::readPointer(pointerFile());
    if (!pointer || pointer->board != boardID())
        return;
    m_workFile = pointer->path;
    m_workBoard = pointer->board;
}

void BoardWork::saveAreas()
{
    m_dirty = true;
    m_localAreas.fileBehind = true;
    writeBackup(boardID());
    emit workStateChanged();
    autosaveNow();
}

void BoardWork::autosaveNow()
{
    if (m_dirty && hasFile() && m_context.autosave())
        writeWork(*m_workFile);
}

bool BoardWork::writeBackup(const QString &id)
{
    const auto failed = [this](const QString &why) {
        m_backupOK = false;
        emit workStateChanged();
        emit noticed(u"The backup could not be written: "_s + why);
        return false;
    };
    const Result<std::optional<QString>> stored = storeBackup(id, m_localAreas);
    if (!stored)
        return failed(stored.error());
    ++m_backups[id];
    if (stored.value())
        emit noticed(*stored.value());
    m_backupOK = true;
    emit workStateChanged();
    return true;
}

// Writes the backup of the board `id`, first setting aside one that cannot be read; gives the
// notice of what was set aside, if anything.
Result<std::optional<QString>> BoardWork::storeBackup(const QString &id, const LocalAreas &areas) const
{
    if (!Files::isPlainFileName(id))
        return fail(u"the board id "_s + id + u" cannot name a file."_s);
    const QString path = backupFile(id);
    Result<std::optional<QString>> aside =
        WorkFolder::setAsideIfUnreadable(path, u"The backup"_s, &WorkFolder::isBackup);
    if (!aside)
        return aside;
    if (const Result<void> written = Files::writeAtomically(path, WorkFolder::encodeBackup(areas)); !written)
        return fail(written.error());
    return aside;
}

bool BoardWork::keepBoard(const QString &old)
{
    if (!hasWork())
        return true;
    if (!m_dirty && m_backupOK)
        return true;
    if (!writeBackup(old))
        return false;
    if (m_dirty && m_context.autosave() && m_workFile && m_workBoard == old)
        writeWork(*m_workFile, old);
    return true;
}

bool BoardWork::writingCurrent() const
{
    const QString current = boardID();
    return std::any_of(m_asked.cbegin(), m_asked.cend(),
                       [&current](const auto &asked) { return asked.second == current; });
}

bool BoardWork::writeWork(const QString &folder, const std::optional<QString> &board)
{
    const QString current = boardID();
    const QString target = board.value_or(current);
    if (m_workBoard && *m_workBoard != target)
        return false;
    if (target == current && !m_localAreas.showing && m_photoName) {
        m_localAreas.showing = m_photoName;
        emit localAreasChanged();
    }
    Write write{folder, target, m_localAreas, m_backups.value(target)};
    // A write asked for (by an autosave, a board switch or the user) while one of the same folder
    // and board waits to begin is folded into it, with the work as it is now.
    if (m_waiting) {
        const QMutexLocker locked(&m_waiting->lock);
        if (m_waiting->write && m_waiting->write->folder == folder && m_waiting->write->board == target) {
            m_waiting->write = std::move(write);
            return true;
        }
    }
    if (!writing()) {
        m_writeClock.start();
        m_lastTold = 0;
        m_told = false;
    }
    // Thousands of photos take seconds to copy: the folder is written on a worker while the window
    // goes on working, and a save that runs long tells how far it is, about four times a second.
    // The worker keeps the order of the writes, so a kill at any moment is as safe as before.
    auto waiting = std::make_shared<Waiting>();
    waiting->write = std::move(write);
    m_waiting = waiting;
    m_asked.append({folder, target});
    const WorkFolder::Places places{photosFolder(), pointerFile()};
    m_writes.add(
        [waiting, places](const Background::Job &job) {
            Write taken;
            {
                const QMutexLocker locked(&waiting->lock);
                taken = *std::exchange(waiting->write, std::nullopt);
            }
            Saved saved = WorkFolder::save(taken.folder, taken.areas, taken.board, places,
                                           [&job](qsizetype done, qsizetype total) { job.progress(done, total); });
            return Written{std::move(taken), std::move(saved)};
        },
        [this](const Written &done) { written(done.write, done.saved); },
        [this](qint64 done, qint64 total) { tellProgress(done, total); });
    emit workStateChanged();
    return true;
}

void BoardWork::tellProgress(qint64 done, qint64 total)
{
    const qint64 now = m_writeClock.elapsed();
    if (now - m_lastTold < 250)
        return;
    m_lastTold = now;
    m_told = true;
    emit noticed(u"Saving the work: "_s + QString::number(done) + u" of "_s + QString::number(total)
                 + u" photos copied…"_s);
}

void BoardWork::written(const Write &done, const Saved &saved)
{
    m_asked.removeFirst();
    // A later write of this board is asked for already: it brings the folder up to date itself.
    const bool more = std::any_of(m_asked.cbegin(), m_asked.cend(),
                                  [&done](const auto &asked) { return asked.second == done.board; });
    if (!saved) {
        emit workStateChanged();
        emit noticed(u"The file could not be saved: "_s + saved.error());
        return;
    }
    if (m_told && m_asked.isEmpty() && !saved.value())
        emit noticed(u"The work is saved."_s);
    if (saved.value())
        emit noticed(*saved.value());

    LocalAreas kept = done.areas;
    kept.fileBehind = false;
    if (done.board != boardID()) {
        // The board changed while its folder was written: its backup keeps what the folder holds,
        // unless other work of it was backed up since the write was asked for. That newer backup
        // stays, still behind its folder, for the board's next write.
        if (m_backups.value(done.board) == done.backups || backupHolds(done.board, done.areas)) {
            if (const Result<std::optional<QString>> stored = storeBackup(done.board, kept); !stored)
                emit noticed(u"The backup could not be written: "_s + stored.error());
            else if (stored.value())
                emit noticed(*stored.value());
        }
        emit workStateChanged();
        return;
    }

    m_workFile = done.folder;
    m_workBoard = done.board;
    // A change made while the folder was written is not in it: the work stays unsaved, and
    // autosave writes it again.
    const bool caughtUp = sameWork(m_localAreas, kept);
    if (caughtUp) {
        m_localAreas.fileBehind = false;
        emit localAreasChanged();
    }
    emit workStateChanged();
    if (writeBackup(done.board)) {
        if (caughtUp) {
            m_dirty = false;
            emit workStateChanged();
        } else if (!more) {
            autosaveNow();
        }
        return;
    }
    m_localAreas.fileBehind = true;
    m_dirty = true;
    emit localAreasChanged();
    emit workStateChanged();
}

bool BoardWork::save()
{
    if (!hasWork()) {
        emit noticed(u"There is nothing to save."_s);
        return false;
    }
    if (hasFile())
        return writeWork(*m_workFile);
    // A first save under way: the work as it is now follows it into the same folder.
    const QString current = boardID();
    for (auto asked = m_asked.crbegin(); asked != m_asked.crend(); ++asked) {
        if (asked->second == current)
            return writeWork(asked->first);
    }
    return false;
}

bool BoardWork::saveTo(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (!hasWork()) {
        emit noticed(u"There is nothing to save."_s);
        return false;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        emit noticed(u"Choose a folder. That name is already a file."_s);
        return false;
    }
    return writeWork(folder);
}
