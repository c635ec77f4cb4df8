#pragma once
// The reverse of `harbix-cli dump`: a configuration from its JSON form. Every field the
// dump writes must be present with its type and range; anything else is refused with
// the JSON path of the first fault.
#include <QByteArray>
#include <QString>

class Configuration;

namespace cli {
// False with *error = "<path>: <reason>" (cfg is then in an undefined state).
bool ConfigurationFromJson(const QByteArray &json, Configuration &cfg, QString *error);
// A configuration file in either form: JSON (first non-blank byte "{") or .hbc. The
// failure is printed.
bool loadAnyConfiguration(const QString &path, Configuration &cfg);
}
