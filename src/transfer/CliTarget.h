#pragma once
// HOST[:PORT] as harbix-cli takes it: a dotted IPv4 address (or a name the system
// resolver knows) and an optional port.
#include <QString>

struct CliTarget
{
    QString address; // dotted IPv4
    QString port;    // empty: the port of the settings
};
bool ParseCliTarget(const QString &arg, CliTarget *out, QString *error);
