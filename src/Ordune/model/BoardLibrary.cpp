#include "model/BoardLibrary.h"

#include "OrduneKit/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThreadPool>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// A library of many boards takes tens of milliseconds to free, so the one a reload replaces is
// freed on the thread pool rather than on the window's thread. Its texts and lists are shared with
// any copy a screen still holds, which keeps what it shares.
void freeElsewhere(Library &&old)
{
    QThreadPool::globalInstance()->start([gone = std::move(old)]() mutable { Library::dispose(std::move(gone)); });
}

} // namespace

BoardLibrary::BoardLibrary(QStringList dataFolders, QObject *parent)
    : QObject(parent), m_folders(std::move(dataFolders))
{
}

bool BoardLibrary::load(const QString &localBoards)
{
    readBeside();
    for (const QString &folder : m_folders) {
        if (!QFileInfo::exists(folder + u"/TESTS.md"_s))
            continue;
        Result<Library> loaded = Library::load(folder, localBoards);
        if (loaded) {
            if (m_library)
                freeElsewhere(std::move(*m_library));
            m_library = std::move(loaded).value();
            m_loadError.reset();
            emit libraryChanged();
            return true;
        }
        m_loadError = u"The board files would not load: "_s + loaded.error();
    }
    // A reason left by an earlier load stands.
    if (!m_loadError)
        m_loadError = u"The board files are missing from the app."_s;
    emit libraryChanged();
    return false;
}

void BoardLibrary::readBeside()
{
    m_sections.clear();
    m_catalogueError.reset();
    for (const QString &folder : m_folders) {
        const QString path = QDir(folder).filePath(u"work.json"_s);
        if (!QFileInfo::exists(path))
            continue;
        Result<QList<WorkSection>> read = WorkKinds::read(path);
        if (read && !read->isEmpty()) {
            m_sections = std::move(read).value();
            m_catalogueError.reset();
            break;
        }
        if (!read && !m_catalogueError)
            m_catalogueError = read.error();
    }

    m_makers.reset();
    for (const QString &folder : m_folders) {
        QFile file(QDir(folder).filePath(u"MAKERS.md"_s));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString content = utf8.decode(file.readAll());
        if (!utf8.hasError()) {
            m_makers = std::move(content);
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
