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

#include <fcntl.h>
#include <sys/stat.h>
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
        // A new file only, never one that is there already; unbuffered, so that every write
        // reaches the system at once and a failing one is told by its own reason.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return {};
        if (!QFileInfo::exists(name))
            return fail(file.errorString());
    }
    return fail(u"no free temporary name"_s);
}

// The reason the last operation on the file failed: the device's own words, or the system's when
// the device has none.
QString reasonOf(const QFileDevice &file, int error)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(error);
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
    if (reason.isEmpty()
        && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        reason = qt_error_string(errno);
    if (reason.isEmpty())
        return {};
    discardTemporary(file);
    return fail(reason);
}

// Copies the file `from` into the open temporary and makes the copy whole on the disk: every byte
// written and flushed, the modification time `time` given (when valid), and its size on the disk
// the source's. The failure is the reason; the temporary is the caller's to discard.
Result<void> copyInto(const QString &from, QFile &file, const QDateTime &time)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(source.errorString());
        if (const Result<void> written = writeAll(file, chunk); !written)
            return written;
    }
    // The time is set after the last byte reached the file, or a buffered write would change it again.
    if (!file.flush())
        return fail(file.errorString());
    if (time.isValid() && !file.setFileTime(time, QFileDevice::FileModificationTime))
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        return fail(qt_error_string(errno));
    struct stat copy = {};
    if (::fstat(file.handle(), &copy) != 0)
        return fail(qt_error_string(errno));
    if (copy.st_size != source.size())
        return fail(u"the copy came out %1 bytes long instead of %2"_s.arg(copy.st_size).arg(source.size()));
    return {};
}

// Makes the names in a folder last through a power cut, as fsync does for a file's bytes.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Whether two files hold the same bytes; false when either cannot be read.
bool sameBytes(const QString &a, const QString &b)
{
    QFile one(a);
    QFile other(b);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly) || one.size() != other.size())
        return false;
    // Small pieces: two pictures that differ mostly differ early.
    constexpr qint64 chunk = 64 * 1024;
    while (!one.atEnd()) {
        const QByteArray mine = one.read(chunk);
        if (mine.isEmpty() || mine != other.read(chunk))
            return false;
    }
    return other.atEnd();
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

Result<void> writeAll(QFileDevice &file, QByteArrayView bytes)
{
    // A write the system cuts short (a disk filling up) is no failure to Qt, and leaves it with no
    // reason; the next write of the rest fails with the system's own words.
    while (!bytes.isEmpty()) {
        errno = 0;
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return fail(reasonOf(file, errno));
        bytes = bytes.sliced(written);
    }
    return {};
}

Result<void> writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    return writeAll(file, bytes);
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
        return fail(
            QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(info.absolutePath())));
    const auto failed = [&info](const QString &reason) {
        return fail(QStringLiteral("%1 could not be written: %2").arg(info.fileName(), reason));
    };
    QFile file;
    if (const Result<void> opened = openTemporary(file, path); !opened)
        return failed(opened.error());
    if (const Result<void> written = writeAll(file, bytes); !written) {
        discardTemporary(file);
        return failed(written.error());
    }
    if (const Result<void> committed = commitTemporary(file, path); !committed)
        return failed(committed.error());
    return {};
}

Result<void> copyAtomically(const QString &from, const QString &to, const QDateTime &time)
{
    QFile file;
    if (const Result<void> opened = openTemporary(file, to); !opened)
        return opened;
    if (const Result<void> copied = copyInto(from, file, time); !copied) {
        discardTemporary(file);
        return copied;
    }
    return commitTemporary(file, to);
}

Result<QString> copyToFreeName(const QString &from, const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QFile file;
    if (const Result<void> opened = openTemporary(file, dir.filePath(name)); !opened)
        return fail(opened.error());
    if (const Result<void> copied = copyInto(from, file, QDateTime()); !copied) {
        discardTemporary(file);
        return fail(copied.error());
    }
    file.close();
    const QByteArray temporary = QFile::encodeName(file.fileName());
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n < 10000; ++n) {
        const QString path = dir.filePath(n == 1 ? name : stem + u" ("_s + QString::number(n) + u')' + extension);
        const QByteArray target = QFile::encodeName(path);
        // The copy takes the name only when nothing has it, even a file made a moment ago.
        int done = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing: a second link, then the first goes.
            done = ::link(temporary.constData(), target.constData());
            if (done == 0)
                ::unlink(temporary.constData());
            else if (errno == EPERM || errno == EOPNOTSUPP) {
                // Nor link (a memory card's FAT): the name is taken only when nothing has it now.
                if (QFileInfo::exists(path))
                    errno = EEXIST;
                else
                    done = std::rename(temporary.constData(), target.constData());
            }
        }
        if (done == 0) {
            syncFolder(folder);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    const QString reason = qt_error_string(errno);
    QFile::remove(file.fileName());
    return fail(reason);
}

Result<QString> keepOnce(const QString &from, const QString &folder, const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QRegularExpression numbered(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stem) + u"( \\([0-9]+\\))?"_s + QRegularExpression::escape(extension)));
    const QFileInfo source(from);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (numbered.match(file.fileName()).hasMatch() && file.size() == source.size()
            && sameBytes(from, file.filePath()))
            return file.filePath();
    }
    return copyToFreeName(from, folder, name);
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
        return fail(
            QStringLiteral("%1 could not be moved aside: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return target;
}

Result<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"could not be read: "_s + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(u"could not be read: "_s + file.errorString());
    return bytes;
}

Result<QString> moveAsideBecause(const QString &path, const QString &what, const QString &reason)
{
    const Result<QString> moved = moveAside(path);
    if (!moved)
        return moved;
    return u"The old "_s + what + u" would not read, so it was moved aside as "_s + QFileInfo(moved.value()).fileName()
           + u": "_s + reason + u'.';
}

} // namespace OrduneKit::Files
