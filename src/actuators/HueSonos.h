#pragma once
// Hue bridges and Sonos players on the LAN: the answers to the discovery, the names in
// their description documents, the authorisation at a bridge, and the import of a
// bridge's lamps, scenes and groups into the registry. The bridge's user name is a
// credential: it is kept in the credential store and never logged or shown.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "model/Tree.h"

class CredentialStore;
class IniFile;

namespace Actuators {
// The last number of a dotted address (0..255); -1 when the text is not one.
int LastAddressNumber(const QString &address);
// DeviceHost of a list text: the digits and dots before the first blank.
QString AddressPart(const QString &text);

// Which discovery answers are which.
bool IsBridgeAnswer(const QString &text);  // contains "hue-bridgeid"
bool IsPlayerAnswer(const QString &text);  // contains "Sonos" and "rootdevice"

// The text of the element `name` found two levels below the document element; empty when
// the document lacks it or is not well-formed XML.
QString DeviceElementText(const QString &xml, const QString &name);
// A bridge's friendly name without its trailing " (address)".
QString BridgeNameFromDescription(const QString &xml, const QString &address);
QString PlayerNameFromDescription(const QString &xml);
} // namespace Actuators

// The requests the readers make; tests and the window pass the program's HTTP helpers.
struct LanHttp
{
    // GET "http://" + addressAndPath, decoded from UTF-8; *failed on transport failure.
    std::function<QString(const QString &addressAndPath, bool *failed)> get;
    // POST body to url without authentication; *failed when no answer came.
    std::function<QByteArray(const QString &url, const QByteArray &body, bool *failed)> post;
};
namespace Actuators {
// GetUrlText and a plain POST with 5 s time-outs, answers bounded.
LanHttp DefaultLanHttp();
} // namespace Actuators

// The two address lists and the shared name table (256 slots by last address number).
class LanDeviceLists
{
public:
    const QStringList &bridges() const { return m_bridges; }
    const QStringList &players() const { return m_players; }
    QString name(const QString &address) const;
    void setName(const QString &address, const QString &name);
    // Runs the bridge and the player check for one discovery answer. Returns true when
    // a list got a new entry.
    bool searchAnswer(const QString &address, const QString &text, const LanHttp &http);
    void clear();

private:
    QStringList m_bridges, m_players;
    std::array<QString, 256> m_names;
};

namespace Actuators {
// The user name a bridge handed out: the credential store ("Hue User " + address) first,
// then [Hue] address in the settings file (where a store could not keep it).
QString HueStoreKey(const QString &address);
QString ReadHueUser(const IniFile &ini, const CredentialStore &store, const QString &address);
// Into the credential store; only when it refuses, into [Hue] address.
void StoreHueUser(IniFile &ini, CredentialStore &store, const QString &address, const QString &user);
void DropHueUser(IniFile &ini, CredentialStore &store, const QString &address);

// The new user name from the bridge's answer to the POST; "error" when the answer does
// not start with a success object.
QString ParseAuthorisationAnswer(const QByteArray &answer);
// The body of the authorisation POST (19 characters).
QByteArray AuthorisationBody();
} // namespace Actuators

enum class HueAuth { EmptyField, BadAddress, ConnectionFailed, AlreadyAuthorised, NoDevice, Success, PressLinkButton };
namespace Actuators {
// The German message of an outcome (empty for EmptyField and NoDevice).
QString HueAuthMessage(HueAuth outcome);
} // namespace Actuators
struct HueAuthContext
{
    LanHttp http;
    std::function<QString(const QString &address)> readUser;
    std::function<void(const QString &address, const QString &user)> storeUser;
    std::function<void(const QString &address)> dropUser;
    std::function<bool()> requireDevice;
};
namespace Actuators {
HueAuth AuthoriseAtBridge(const QString &field, const HueAuthContext &ctx);

// Keys of a JSON object in document order (QJsonObject sorts them). Empty for anything
// that is not an object.
QStringList JsonObjectKeysInOrder(const QByteArray &json);

// The lamp identity from "uniqueid": ":" and "-" removed, the first 16 characters, read as
// hexadecimal (the leading hexadecimal digits; ok false when there are none).
qint64 HueLampId(const QString &uniqueId, bool *ok = nullptr);
// The last 16 hex digits of the MD5 digest of text, as a number.
qint64 HueDigestId(const QString &text);
} // namespace Actuators

inline constexpr const char *kMsgHueAuthenticate = "Bitte authentifizieren Sie sich an der Hue Bridge!";
inline constexpr const char *kMsgHueNothingNew = "Es wurden keine neuen HUE Lampen gefunden!";

struct HueImport
{
    bool unauthorised = false;       // no user name, or "unauthorized" in the lamp answer
    std::vector<ActuatorNode *> added;
    std::vector<ActuatorNode *> updated;
    QString message;                 // German message to show, empty when none
};
namespace Actuators {
// Reads lights, scenes and groups from the bridge and merges them into the registry;
// new nodes go to zone (Index highest + 1 each).
HueImport ImportFromBridge(ActuatorNode &root, ActuatorNode &zone, const QString &bridge, const QString &user,
                           const LanHttp &http);
// The three merges on answers already fetched (tests, fuzzing).
void MergeHueLights(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out);
void MergeHueScenes(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out);
void MergeHueGroups(ActuatorNode &root, ActuatorNode &zone, const QByteArray &json, const QString &bridge,
                    const QString &user, HueImport &out);
} // namespace Actuators
