#pragma once
// The reverse of `harbix-cli dump`: a configuration from its JSON form. Every field the
// dump writes must be present with its type and range; anything else is refused with
// the JSON path of the first fault.
#include <QByteArray>
#include <QString>

class Configuration;
struct StoredForms;

namespace Model {
// False with *error = "<path>: <reason>" (cfg is then in an undefined state). The
// document's name (fileName) becomes the configName read, so that saving writes it back.
// A node's optional "stored" object (the forms a file written elsewhere had) goes to
// *forms when given.
bool ConfigurationFromJson(const QByteArray &json, Configuration &cfg, QString *error, StoredForms *forms = nullptr);
} // namespace Model
