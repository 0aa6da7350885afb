#include "OrduneKit/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace OrduneKit::Files {

QString appFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Ordune"_s;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 could not be written: %2").arg(info.fileName(), file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("%1 could not be written: %2").arg(info.fileName(), reason));
    }
    if (!file.commit())
        return fail(QStringLiteral("%1 could not be written: %2").arg(info.fileName(), file.errorString()));
    return {};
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
