#pragma once
// config.xml: the manual scenes and every actuator with its commands, for clients that
// drive the gateway by name; and the driver that writes the four description files.
#include <QByteArray>
#include <QString>

class Configuration;
struct DeviceSettings;
struct TTreeDataAktor;
struct EncoderContext;
class CommandSets;

namespace Generate {
// sets: the command sets of this generation run (built here when not given).
QByteArray GenerateConfigXml(const Configuration &cfg, const DeviceSettings &settings,
                             CommandSets *sets = nullptr);

// Every byte of the text's Windows-1252 form that is not A-Z, a-z, 0-9, "-", ".", "_" or
// "~" as "&#" + decimal + ";".
QString CharRefEscape(const QString &text);
// &, ", ', < and > as entities (one pass).
QString XmlEscape(const QString &text);
// One <command> element (four lines). For an actuator behind an extender the parameter
// reads "cmd=ext,ADDRESS,NAME,COMMAND&id=INDEX", with the prefix once even when the command
// slot carries it already.
QString BuildCommandEntry(const QString &name, const QString &command, const TTreeDataAktor &a,
                          const EncoderContext &ctx);

// Writes config.xml, scenes.inc, codes.inc and astro.inc into `folder`, in this order.
// Stops at the first file that cannot be written (the files before stay) and returns
// false with a message in *error.
bool WriteDescriptionFiles(const QString &folder, const Configuration &cfg, const DeviceSettings &settings,
                           QString *error = nullptr);
} // namespace Generate
