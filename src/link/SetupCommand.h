#pragma once
// "OK" and "Übernehmen" of the setup window as logic: the command text of the changed
// groups, the checks that stop it, the send with "&SAVECONF" and the saving of the fields.
#include "link/SetupFields.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class CredentialStore;
class IniFile;

// The changed-marks of the five groups and the reconnect mark.
struct SetupMarks
{
    bool access = false;      // "Weiteres"
    bool temperature = false;
    bool wifi = false;
    bool cloud = false;       // "Alexa und Cloud"
    bool reconnect = false;
    bool operator==(const SetupMarks &) const = default;
};

// What the command text needs besides the fields.
struct SetupEnvironment
{
    QDateTime now;                              // local time for settime/setdate/dst/wday
    QString selectedAddress;                    // the selected gateway's address (no port)
    std::function<bool()> requireDevice;        // RequireDevice; unset: a gateway is selected
    std::function<bool(const QString &)> ping;  // PingDevice; unset: nobody answers
};

struct SetupCommandResult
{
    bool ok = true;                   // false: a check failed (its message was shown)
    std::optional<SetupPage> page;    // the page to show after a failed check
    QString text;                     // the command text without "&SAVECONF"
};

namespace Link {
// The WPA2 pre-shared key: PBKDF2-HMAC-SHA1(passphrase, ssid, 4096, 32) as 64 lower-case
// hexadecimal digits (both texts as UTF-8).
QString Wpa2PreSharedKey(const QString &passphrase, const QString &ssid);

// An address as the e-mail checks want it: contains "@" and "." and no blank.
bool LooksLikeEmail(const QString &text);

// Builds the command text of the marked groups (and of the page `shown`, when "Übernehmen"
// was pressed on it). Failed checks show their message and give ok = false with the page.
// Clears the marks of the groups it added, trims network name and key, empties the cloud
// password when the login is empty, and sets the reconnect mark for the WiFi group.
SetupCommandResult BuildSetupCommand(SetupFields &fields, SetupMarks &marks, std::optional<SetupPage> shown,
                                     const SetupEnvironment &env);
} // namespace Link

struct SetupApplyResult
{
    bool ok = true;                 // false: a check failed or sending failed
    std::optional<SetupPage> page;  // page of a failed check
    bool sent = false;              // a command text was sent
    bool delivered = false;
    QString command;                // what was sent (with "&SAVECONF" and "&CONNECT")
    bool reconnect = false;         // "&CONNECT" was sent: search again after 6 s
    bool cloudEntry = false;        // step 1: only the cloud values were stored
    bool cloudButton = false;       // the browser button reads "Cloud Zugang"
};

namespace Link {
// The whole procedure of "OK"/"Übernehmen": build, append "&SAVECONF" (and "&CONNECT"),
// send with `send` (SendControl reporting success), copy the access values to the current
// access data when delivered, and save the fields (also after a failed send). With
// cloudEntry set (device entry "Cloud Verbindung") only the cloud login and password are
// stored.
SetupApplyResult ApplySetup(SetupFields &fields, SetupMarks &marks, std::optional<SetupPage> shown,
                            const SetupEnvironment &env, bool cloudEntry, IniFile &ini, CredentialStore &store,
                            const std::function<bool(const QString &command)> &send);

// "Test E-Mail verschicken": the command text, or empty (with the message shown) when the
// addresses fail their checks.
QString TestMailCommand(const SetupFields &fields);

// The label texts built from the gateway's MAC ("00-04-A3-..." or "0004a3..."):
// lower case without "-", and the dynamic-DNS address "http://" + that + "." + domain.
QString PlainMac(const QString &mac);
QString DynDnsLabel(const QString &mac, const QString &domain);
// The dynamic-DNS domain of the settings ([Cloud] "DNS Domain"; empty when not set).
QString DynDnsDomain(const IniFile &ini);
} // namespace Link

struct WhoAmIReply;
namespace Link {
// A WhoAmI reply of the selected gateway in the setup fields: port, login name and
// password, network name (unless the gateway's own "Domora"), DNS-service and logging boxes.
// Lines the reply lacks leave their fields.
void ApplyWhoAmIToSetup(SetupFields &fields, const WhoAmIReply &reply);
} // namespace Link
