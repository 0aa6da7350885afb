#include "model/BoardLibrary.h"

#include "OrduneKit/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// How a job spreads the reading or the freeing of a library over the one pool: on one thread fewer
// than the pool runs, so that the window's thread finds a core free meanwhile.
Library::Spread spreadFor(const Background::Job &job)
{
    return [&job](qsizetype count, const std::function<void(qsizetype)> &body) {
        return Background::forEach(job, count, body, std::max(1, Background::pool().maxThreadCount() - 1));
    };
}

} // namespace

BoardLibrary::BoardLibrary(QStringList dataFolders, QObject *parent)
    : QObject(parent),
      m_folders(std::move(dataFolders))
{
}

bool BoardLibrary::load(const QString &localBoards)
{
    ++m_loads;
    // A reading under way would be dropped when it ends: it stops now.
    m_reading.cancel();
    return publish(*read(m_folders, localBoards));
}

void BoardLibrary::loadLater(const QString &localBoards)
{
    const quint64 load = ++m_loads;
    m_loading = true;
    m_reading.start(
        [folders = m_folders, localBoards](const Background::Job &job) {
            return read(folders, localBoards, spreadFor(job), [&job] { return job.cancelled(); });
        },
        [this, load](std::optional<Reading> reading) {
            if (load == m_loads && reading)
                emit loaded(publish(*std::move(reading)));
        });
}

std::optional<BoardLibrary::Reading> BoardLibrary::read(const QStringList &folders, const QString &localBoards,
                                                        const Library::Spread &spread,
                                                        const std::function<bool()> &stopped)
{
    Reading reading;
    readBeside(folders, reading);
    for (const QString &folder : folders) {
        if (!QFileInfo::exists(folder + u"/TESTS.md"_s))
            continue;
        Result<Library> loaded = Library::load(folder, localBoards, spread);
        if (stopped && stopped())
            return std::nullopt;
        if (loaded) {
            reading.library = std::move(loaded).value();
            return reading;
        }
        reading.failure = u"The board files would not load: "_s + loaded.error();
    }
    return reading;
}

bool BoardLibrary::publish(Reading reading)
{
    m_loading = false;
    m_sections = std::move(reading.sections);
    m_catalogueError = std::move(reading.catalogueError);
    m_makers = std::move(reading.makers);
    if (reading.library) {
        // A library of many boards takes tens of milliseconds to free, so the one a reload
        // replaces is freed in the background rather than on the window's thread. Its texts and
        // lists are shared with any copy a screen still holds, which keeps what it shares.
        if (m_library) {
            m_freeing.add(
                [gone = std::move(*m_library)](const Background::Job &job) mutable {
                    Library::dispose(std::move(gone), spreadFor(job));
                    return true;
                },
                [](bool) {});
        }
        m_library = std::move(reading.library);
        m_loadError.reset();
        emit libraryChanged();
        return true;
    }
    if (reading.failure)
        m_loadError = std::move(reading.failure);
    // A reason left by an earlier load stands.
    if (!m_loadError)
        m_loadError = u"The board files are missing from the app."_s;
    emit libraryChanged();
    return false;
}

void BoardLibrary::readBeside(const QStringList &folders, Reading &reading)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(u"work.json"_s);
        if (!QFileInfo::exists(path))
            continue;
        Result<QList<WorkSection>> read = WorkKinds::read(path);
        if (read && !read->isEmpty()) {
            reading.sections = std::move(read).value();
            reading.catalogueError.reset();
            break;
        }
        if (!read && !reading.catalogueError)
            reading.catalogueError = read.error();
    }

    for (const QString &folder : folders) {
        QFile file(QDir(folder).filePath(u"MAKERS.md"_s));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString content = utf8.decode(file.readAll());
        if (!utf8.hasError()) {
            reading.makers = std::move(content);
            break;
        }
    }
}

std::optional<BoardProfile> BoardLibrary::board(const QString &id) const
{
    if (!m_library)
        return std::nullopt;
    return m_library->board(id);
}

QString BoardLibrary::title(const QString &test) const
{
    if (m_library) {
        const auto it = m_library->tests.constFind(test);
        if (it != m_library->tests.constEnd())
            return it->what;
    }
    return test;
}

std::optional<QString> BoardLibrary::picture(const QString &name) const
{
    if (!Files::isPlainFileName(name))
        return std::nullopt;
    for (const QString &folder : m_folders) {
        const QString path = folder + u"/pictures/"_s + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}
