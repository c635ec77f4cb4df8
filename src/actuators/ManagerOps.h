#pragma once
// What the actuator manager does to the registry, without its window: the page values
// of a new or focused actuator, the checks and identity lookups of "Hinzufügen" and
// "Aktualisieren", deleting, renaming, moving, zones and their flags, the received radio
// codes that fill the pages, and the snapshot that "Abbrechen" restores.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "model/Tree.h"

class Configuration;

// The protocol pages of the manager, in tab order.
namespace ManagerPage {
enum Page : int {
    Trust, FS20, Uniroll, Sonos, Gira, Romotec, Siro, Somfy, Olympia, Camera, AlexaBell, IrRfLan, Hue, Count
};
}

// "IR - Funk - LAN" options, in the order of the group.
namespace IrOption {
enum Option : int { Infrared, Rf433, Rf868, Homematic, Lan, Pc, Count };
quint8 protocol(int option);          // 13, 19, 20, 25, 17, 31
int fromProtocol(quint8 protocol);    // -1 for other protocols
}

// One key of the "IR - Funk - LAN" page: the hidden fields the learning and command
// windows fill.
struct KeyFields
{
    QString code;      // code, or the URL for LAN
    QString data;
    qint32 method = 0;
    bool noEncode = false;
    bool operator==(const KeyFields &) const = default;
};

// The controls of every page as plain values (the window reads the open page into it).
struct PageValues
{
    int page = ManagerPage::Trust;
    int marker = 0;            // position in the "Marker:" list (0 = "-/-")
    bool extraLong = false;    // "Extra lange senden" of the open page
    int typeIndex = 0;         // position in the page's "Typ:" list

    // "Trust": house 0..15, 16 = "Manuell"; channel 0..15, -1 = none.
    int trustHouse = 0;
    int trustChannel = 0;
    QString trustDeviceId = QStringLiteral("974500");
    bool trustAddressSwitch = false;
    // "FS20"
    int fs20House = 0;         // 0..65535
    int fs20Group = 0;         // 0..15
    int fs20Sub = 0;           // 0..15
    QString fs20Code;          // FS20 notation "HHHHHHHH-AAAA"
    // "Uniroll"
    int blind = 0;             // 0..99
    // "Sonos"
    QString sonosIp;
    // "GIRA"
    QString giraId;
    int giraGroup = 0;         // 0..2
    int giraChannel = 0;       // 0..7
    // "Romotec"
    QString romotecId;
    int romotecChannel = 1;    // 0 (master) .. 15
    bool hideLong = false;
    bool hideCenter = false;
    // "SIRO ERB"
    QString siroUp, siroStop, siroDown;
    // "Somfy RTS"
    QString somfyId;
    // "Olympia Protect"
    bool olympiaRemote = false;
    QString sirenId;
    // "IP Kamera"
    QString cameraUrl;
    // "IR - Funk - LAN"
    int irOption = IrOption::Infrared;
    QString button1 = QStringLiteral("EIN");
    QString button2 = QStringLiteral("AUS");
    KeyFields key1, key2;
    int duration = 1;          // "Signaldauer" 1..20
    bool battery = false;
    // "Philips Hue"
    QString hueBridge;

    bool operator==(const PageValues &) const = default;
};

namespace Actuators {
// The "Typ:" lists: "Trust" has five entries, FS20, GIRA and Somfy the four basic ones.
QStringList TypeListEntries(int page);
quint8 SwitchTypeOfTypeIndex(int page, int typeIndex);
int TypeIndexOfSwitchType(int page, quint8 switchType);

// The page that shows an actuator of this protocol (-1: none, e.g. a zone or Hue import).
int PageOfProtocol(quint8 protocol);

// Four numbers 0..255 separated by dots, nothing else.
bool IsDottedIPv4(const QString &text);
// Whether a key typed into the Sonos or Hue address list is accepted (digits and ".",
// at most three dots, at most three digits in a row); text is the field before the key.
bool AcceptAddressKey(const QString &text, QChar key);
// The hex ID fields of GIRA, Romotec and Somfy: 1-9, A-F, a-f (not 0).
bool AcceptNonZeroHexKey(QChar key);
// The "Trust" device-ID field: 0-9, A-F, a-f.
bool AcceptHexKey(QChar key);

// "Trust" coupling: the device-ID text for house code and channel (form 2 with the
// address-switch box ticked, form 1 otherwise). An unset channel counts as 1 (0).
QString TrustDeviceIdText(int house, int channel, bool addressSwitch);
// "FS20" coupling: the FS20 field for house code, group and sub-address, and back
// (false when the field is not complete).
QString Fs20FieldText(int house, int group, int sub);
bool Fs20FieldParts(const QString &field, int *house, int *group, int *sub);
} // namespace Actuators

// Step 1 of "Hinzufügen".
struct PageCheck
{
    bool ok = true;
    QString message;            // German; empty with ok false: refused silently
    bool focusField = false;    // the Sonos field gets the focus
};
namespace Actuators {
PageCheck CheckPageForAdd(const PageValues &v);

// The actuator with the same identity as the page would create (nullptr: none, or the
// page has no identity check). `except` is skipped.
ActuatorNode *FindSameIdentity(const ActuatorNode &root, const PageValues &v, const ActuatorNode *except = nullptr);
} // namespace Actuators

// Step 6: the record written from the page. random(bound) gives 0..bound-1 (the Olympia
// remote's identity). Hue is not filled here (the import replaces the node).
using RandomFn = std::function<quint32(quint32 bound)>;
namespace Actuators {
void FillFromPage(TTreeDataAktor &a, const PageValues &v, const RandomFn &random);
// Focus change: the page and the values of its controls for a record (the inverse).
PageValues PageFromRecord(const TTreeDataAktor &a, const PageValues &current = {});

// Where "Hinzufügen" puts a new node: under the first selected node when it is a zone,
// under the zone of the first selected actuator (the top level when that actuator is
// itself at the top level), or under the first top-level node when nothing is selected.
ActuatorNode *TargetParentForAdd(ActuatorNode &root, const std::vector<ActuatorNode *> &selected);
// A new actuator node under parent: Index highest + 1, Name "%actuator%" + first free number.
ActuatorNode *AppendNewActuator(ActuatorNode &root, ActuatorNode &parent);
} // namespace Actuators

inline constexpr const char *kMsgExistsAlready = "Dieser Aktor existiert bereits in der Liste!";
inline constexpr const char *kMsgCheckInput = "Bitte prüfen Sie Ihre Eingaben!";
inline constexpr const char *kMsgNameTaken = "Dieser Name ist bereits vergeben!";
inline constexpr const char *kMsgZoneNotEmpty = "Bitte löschen Sie zunächst alle Aktoren in dieser Zone!";
inline constexpr const char *kMsgLastZone = "Wenn nur eine Zone existiert, kann diese nicht gelöscht werden!";
inline constexpr const char *kMsgActuatorInUse =
    "Der Aktor wird momentan in der Konfiguration verwendet und kann daher nicht gelöscht werden!";
inline constexpr const char *kMsgReallyUpdate = "Möchten Sie wirklich aktualisieren?";

// "Hinzufügen" (update mode: "Aktualisieren" on `selected`), steps 3 to 7.
struct AddOutcome
{
    enum Kind { Refused, Existing, Added, Updated } kind = Refused;
    ActuatorNode *node = nullptr; // the existing, added or updated node
    QString message;              // German refusal (Existing: kMsgExistsAlready)
    bool focusField = false;
    bool markersChanged = false;
};
namespace Actuators {
AddOutcome AddFromPage(Configuration &cfg, const PageValues &v, const std::vector<ActuatorNode *> &selected,
                       ActuatorNode *updateNode, const RandomFn &random);
} // namespace Actuators

// "Löschen": in the given order; stops at the first refused node (nodes deleted before
// it stay deleted). `focus` is the node after the last deleted one (or the one before).
struct DeleteOutcome
{
    int deleted = 0;
    QString message;          // German warning of the stop, empty when none
    ActuatorNode *focus = nullptr;
};
namespace Actuators {
DeleteOutcome DeleteRegistryNodes(Configuration &cfg, const std::vector<ActuatorNode *> &selected);
} // namespace Actuators

// A committed column-0 edit. Returns the name the node keeps; *refused tells whether
// "Dieser Name ist bereits vergeben!" is shown.
struct RenameOutcome
{
    bool accepted = false;    // the name was taken
    bool showTaken = false;   // show kMsgNameTaken
    bool markersChanged = false;
};
namespace Actuators {
RenameOutcome CommitNodeName(Configuration &cfg, ActuatorNode &node, const QString &typed, const QString &remembered);
// Double quotes removed, blanks at both ends trimmed.
QString CleanCellText(const QString &typed);
// Cell edits of columns 5 (note), 6 and 7 (Code1/Code2, LAN Url1/Url2).
bool IsCellEditable(const TTreeDataAktor &a, int column);
void CommitCellText(TTreeDataAktor &a, int column, const QString &typed);
} // namespace Actuators

// Drag and drop within the tree.
enum class RegistryDrop { Above, On, Below };
namespace Actuators {
// Moves dragged by the table of the drop rules; false when nothing moved.
bool MoveRegistryNode(ActuatorNode &root, ActuatorNode &dragged, ActuatorNode &target, RegistryDrop pos);

// "Neue Zone": a top-level zone "%zone%" + first free number, Index highest + 1.
ActuatorNode *AppendNewZone(ActuatorNode &root);
} // namespace Actuators

// Teach-in entries of the context menu for a node.
struct TeachInEntries
{
    bool registerOn = false;   // "Aktor anmelden"
    bool unregisterOn = false; // "Aktor abmelden"
    bool clearOn = false;      // "Speicher komplett löschen"
    bool toggleOn = false;     // "Toggeln 10x"
    bool operator==(const TeachInEntries &) const = default;
};
namespace Actuators {
TeachInEntries TeachInMenuState(const TTreeDataAktor &a);
// "Extender zuweisen" is offered for these protocols.
bool ProtocolTakesExtender(quint8 protocol);

// A radio telegram received through the event channel fills the page of its kind.
// Returns the page it filled (-1: none); *foundMessage gets the siren message.
int ApplyReceivedCode(PageValues &v, const QString &word, quint64 value, QString *foundMessage = nullptr);
// The third SIRO code arrived (or the page is otherwise complete).
bool SiroCodesComplete(const PageValues &v);

// The snapshot taken when the window opens: "~actuators.tmp" and "~config.tmp" in the
// settings folder, tree streams of the current record layouts.
QString ActuatorSnapshotPath(const QString &folder);
QString SceneSnapshotPath(const QString &folder);
bool SaveManagerSnapshot(const Configuration &cfg, const QString &folder);
// Replaces both trees by the snapshot; false (trees unchanged) when a file is missing
// or not readable.
bool RestoreManagerSnapshot(Configuration &cfg, const QString &folder);

// "?" beside "Kompatible Marken".
QString CompatibleBrandsNote(const QString &supportMail);
} // namespace Actuators
