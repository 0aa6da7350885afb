#include "OrduneKit/core/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace OrduneKit::Files {

namespace {

constexpr QLatin1StringView temporaryMark = ".ordune-tmp-"_L1;

// A new, empty temporary file beside `path`, open for writing; the failure is the reason.
Result<void> openTemporary(QFile &file, const QString &path)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        QString name = path + temporaryMark;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        file.setFileName(name);
        // A new file only, never one that is there already.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return {};
        if (!QFileInfo::exists(name))
            return fail(file.errorString());
    }
    return fail(u"no free temporary name"_s);
}

// Closes and removes a temporary that will not take its target's place.
void discardTemporary(QFile &file)
{
    file.close();
    QFile::remove(file.fileName());
}

// Flushes the temporary to the disk and renames it over `target` (the file a link at `target` points
// to); the temporary is removed on failure. The failure is the reason.
Result<void> commitTemporary(QFile &file, const QString &path)
{
    const QFileInfo old(path);
    const QString target = old.isSymLink() ? old.symLinkTarget() : path;
    // The replacement keeps the permissions of the file it replaces.
    if (old.exists())
        file.setPermissions(QFileInfo(target).permissions());
    QString reason;
    if (!file.flush())
        reason = file.errorString();
    else if (::fsync(file.handle()) != 0)
        reason = qt_error_string(errno);
    file.close();
    if (reason.isEmpty() && std::rename(QFile::encodeName(file.fileName()).constData(),
                                        QFile::encodeName(target).constData()) != 0)
        reason = qt_error_string(errno);
    if (reason.isEmpty())
        return {};
    discardTemporary(file);
    return fail(reason);
}

} // namespace

QString appFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Ordune"_s;
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    }
    return true;
}

Result<void> writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(info.absolutePath())));
    const auto failed = [&info](const QString &reason) {
        return fail(QStringLiteral("%1 could not be written: %2").arg(info.fileName(), reason));
    };
    QFile file;
    if (const Result<void> opened = openTemporary(file, path); !opened)
        return failed(opened.error());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        discardTemporary(file);
        return failed(reason);
    }
    if (const Result<void> committed = commitTemporary(file, path); !committed)
        return failed(committed.error());
    return {};
}

Result<void> copyAtomically(const QString &from, const QString &to, const QDateTime &time)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    QFile file;
    if (const Result<void> opened = openTemporary(file, to); !opened)
        return opened;
    const auto failed = [&file](const QString &reason) {
        discardTemporary(file);
        return fail(reason);
    };
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return failed(source.errorString());
        if (file.write(chunk) != chunk.size())
            return failed(file.errorString());
    }
    // The time is set after the last byte reached the file, or a buffered write would change it again.
    if (!file.flush())
        return failed(file.errorString());
    if (time.isValid() && !file.setFileTime(time, QFileDevice::FileModificationTime))
        return failed(file.errorString());
    return commitTemporary(file, to);
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(u"^.+\\.ordune-tmp-[A-Za-z0-9]{6}$"_s);
    return pattern.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QStringList &folders, bool recursive, qint64 age)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age);
    int removed = 0;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, {u"*"_s + temporaryMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System,
                        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.isSymLink() || !isTemporaryName(file.fileName()))
                continue;
            if (file.metadataChangeTime().toUTC() > before)
                continue;
            if (QFile::remove(file.filePath()))
                ++removed;
        }
    }
    return removed;
}

Result<void> writeToChosenFolder(const QString &path, const QByteArray &bytes, qint64 age)
{
    removeStaleTemporaries({QFileInfo(path).absolutePath()}, false, age);
    return writeAtomically(path, bytes);
}

Result<QString> moveAside(const QString &path, const QDate &today)
{
    const QString base = path + u".unreadable-"_s + today.toString(u"yyyy-MM-dd");
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u' ' + QString::number(n);
    QFile file(path);
    if (!file.rename(target))
        return fail(QStringLiteral("%1 could not be moved aside: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return target;
}

} // namespace OrduneKit::Files
