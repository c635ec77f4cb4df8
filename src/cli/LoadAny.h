#pragma once
// A configuration file in either form for the commands that read one: JSON (first
// non-blank byte "{", as dump writes it) or .hbc.
#include <QString>

class Configuration;

namespace cli {
// The failure is printed.
bool loadAnyConfiguration(const QString &path, Configuration &cfg);
}
