#pragma once

#include <QString>
#include <QStringList>

// The names of this computer and of its user, which shared text must not carry. The only place
// that asks the system for them.
namespace OrduneKit::MachineNames {

// The computer's pretty name (PRETTY_HOSTNAME of /etc/machine-info, empty when unset), the network
// host name, the login name and the full name (the account's comment up to its first comma), as
// given to fromCandidates(). Read afresh on every call; a name the system does not give is empty.
QStringList all();

// The names to remove from the four candidates in order: an empty one adds nothing; a name with a
// full stop adds itself and then its first non-empty piece between full stops. Duplicates stay.
QStringList fromCandidates(const QStringList &candidates);

// The PRETTY_HOSTNAME value of a machine-info file's text (shell-style KEY=VALUE lines), unquoted
// as the shell would (single and double quotes, backslash escapes), or empty.
QString prettyHostName(const QByteArray &machineInfo);

} // namespace OrduneKit::MachineNames
