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
    static const QByteArray key = "PRETTY_HOSTNAME=";
    const qsizetype n = machineInfo.size();
    qsizetype at = 0;
    // The first line (leading blanks aside) that sets the key.
    for (;;) {
        while (at < n && (machineInfo[at] == ' ' || machineInfo[at] == '\t'))
            ++at;
        if (QByteArrayView(machineInfo).sliced(at).startsWith(key))
            break;
        at = machineInfo.indexOf('\n', at);
        if (at < 0)
            return {};
        ++at;
    }

    // The value, unquoted as the shell would: single quotes keep everything up to the next single
    // quote; double quotes keep everything up to the next unescaped double quote, where a backslash
    // only escapes "$", "`", a double quote, a backslash and a line break; outside quotes a
    // backslash escapes any character and a line break ends the value. A backslash before a line
    // break joins the lines. Blanks after the value that no quote holds are dropped.
    QByteArray value;
    qsizetype kept = 0; // the length up to the last character that a quote or escape holds, or that is no blank
    for (qsizetype i = at + key.size(); i < n; ++i) {
        const char c = machineInfo[i];
        if (c == '\n')
            break;
        if (c == '\\') {
            if (++i >= n)
                break;
            if (machineInfo[i] != '\n')
                value += machineInfo[i];
            kept = value.size();
        } else if (c == '\'') {
            const qsizetype close = machineInfo.indexOf('\'', i + 1);
            const qsizetype stop = close < 0 ? n : close;
            value += machineInfo.mid(i + 1, stop - i - 1);
            kept = value.size();
            i = stop;
        } else if (c == '"') {
            for (++i; i < n && machineInfo[i] != '"'; ++i) {
                if (machineInfo[i] == '\\' && i + 1 < n) {
                    const char next = machineInfo[i + 1];
                    if (next == '\n') {
                        ++i;
                        continue;
                    }
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        value += next;
                        ++i;
                        continue;
                    }
                }
                value += machineInfo[i];
            }
            kept = value.size();
        } else {
            value += c;
            if (c != ' ' && c != '\t' && c != '\r')
                kept = value.size();
        }
    }
    value.truncate(kept);
    return QString::fromUtf8(value);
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
