#include "OrduneKit/capture/MachineNames.h"

#include <QFile>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace OrduneKit::MachineNames {

namespace {

// The login name and the full name of the user running the program.
std::pair<QString, QString> userNames()
{
#ifdef Q_OS_UNIX
    if (const passwd *pw = getpwuid(geteuid())) {
        const QString login = QString::fromLocal8Bit(pw->pw_name);
        const QString gecos = pw->pw_gecos ? QString::fromLocal8Bit(pw->pw_gecos) : QString();
        return {login, gecos.section(u',', 0, 0)};
    }
#endif
    QString login = qEnvironmentVariable("USER");
    if (login.isEmpty())
        login = qEnvironmentVariable("USERNAME");
    return {login, QString()};
}

} // namespace

QString prettyHostName(const QByteArray &machineInfo)
{
    for (const QByteArray &raw : machineInfo.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME="))
            continue;
        QByteArray value = line.mid(16);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

QStringList fromCandidates(const QStringList &candidates)
{
    QStringList names;
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        names << candidate;
        if (candidate.contains(u'.')) {
            const QStringList pieces = candidate.split(u'.', Qt::SkipEmptyParts);
            if (!pieces.isEmpty())
                names << pieces.first();
        }
    }
    return names;
}

QStringList all()
{
    QString pretty;
    QFile info(u"/etc/machine-info"_s);
    if (info.open(QIODevice::ReadOnly))
        pretty = prettyHostName(info.read(64 * 1024));
    const auto [login, full] = userNames();
    return fromCandidates({pretty, QSysInfo::machineHostName(), login, full});
}

} // namespace OrduneKit::MachineNames
