#pragma once
// Filling the web interface's page templates: scene buttons, zone blocks with one control
// group per actuator, zone blocks from mk3.json/mk4.json, the marker table, the channel
// labels, option flags and translated captions. Every control calls the page script's
// request() with a command text of the gateway's command language.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "actuators/CommandEncoding.h"

class CommandSets;

class Configuration;

// The registry zone blocks of one theme as the text between their zone ids: the pages of
// one generation show the same blocks, only the ids count on. Owned by the caller, valid
// while the configuration and the other page inputs do not change.
struct ZoneBlockCache
{
    int theme = -1;
    std::vector<QByteArray> pieces; // one more than there are zones
};

// What the page filling reads besides the configuration.
struct PageInputs
{
    QString programFolder;   // shipped data: mk3.json, mk4.json, "Theme 2/pic"
    QString userFolder;      // the user's "Theme 2/pic", read first
    QString workFolder;      // html_temp: zone pictures are copied here
    QString dynDnsAddress;   // replaces "http://myip" (as the setup window shows it)
    bool noAnimations = false;
    bool showFuel = false;
    bool cameraTiles = false; // "Kamerabilder gekachelt darstellen"
    EncoderContext encoder;   // extenders, selected gateway, Hue user, Olympia identity
    // Optional: the command sets of this generation (the pages of a transfer and its
    // description files encode the same actuators); owned by the caller, valid while the
    // configuration does not change.
    CommandSets *commandSets = nullptr;
    ZoneBlockCache *zoneBlocks = nullptr; // optional, as commandSets
};

// What lives longer than one page.
struct PageRunState
{
    // Zone block ids: one counter for the whole program run, never reset.
    int zoneCounter = 0;
    // Messages for the user (German, to be shown through the message box); each text once
    // (the generation clears them at its start).
    QStringList messages;
    // The first generated file of the last page filling that could not be written (a zone
    // picture's copy): the user's message; the page is then not written either.
    QString writeError;
};

// The message of an unreadable zone description file.
inline const char *const kInvalidJsonMessage = "Die JSON Datei ist ungültig!";

namespace Generate {
// Performs every replacement on a template and returns the filled page. Every generator
// runs whatever placeholders the template holds, so the zone counter always advances.
// Only the template is searched for placeholders, never the texts put in.
QByteArray FillPageText(const QByteArray &templ, int theme, const Configuration &cfg,
                        const PageInputs &in, PageRunState &state);

// Fills a template file in place. A missing file is skipped (true). False with a message
// when the file cannot be read or written back.
bool FillPageTemplate(const QString &path, int theme, const Configuration &cfg,
                      const PageInputs &in, PageRunState &state, QString *error);

// The generators (UTF-8 text, CR LF line ends).
QByteArray SceneButtonTable(const Configuration &cfg);
// Registry zone blocks; copies zone pictures from programFolder/"Theme 2/pic" to workFolder.
// A copy that cannot be written sets *writeError (when still empty) to the user's message.
QByteArray RegistryZoneBlocks(const Configuration &cfg, int theme, const PageInputs &in,
                              int &zoneCounter, QString *writeError = nullptr);
// Zone blocks of one parsed zone description (mk3.json or mk4.json). False when the text
// is not a JSON object with a "zonelist" array; nothing is written then.
bool JsonZoneBlocks(const QByteArray &json, int &zoneCounter, QByteArray *out);
// "[json]": both files of the program folder in turn; an invalid file discards everything
// and records the message.
QByteArray AllJsonZoneBlocks(const QString &programFolder, int &zoneCounter, QStringList *messages);
QByteArray MarkerTable(const Configuration &cfg);
// Label of temperature channel 0..11 for the chart ("[chlb0]".."[chlb11]").
QString ChannelLabel(const Configuration &cfg, int channel);

// "#RRGGBB" of a colour stored with red in bits 0..7.
QString HtmlColor(qint32 color);
// The texts put into the pages are escaped, so a name can never change the page's markup,
// break out of a request() call or become a variable ("~name~") that the gateway fills in.
QString HtmlEscape(const QString &text);
QString JsStringEscape(const QString &text); // inside '...' or "..." of a script
} // namespace Generate
