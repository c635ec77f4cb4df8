#pragma once
// Operations on the scene tree and the configuration-wide values. Functions that
// change the configuration call MarkChanged() themselves unless noted.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "model/Tree.h"

class Configuration;

namespace Model {
// A top-level node of the kind, active, with a checked check box (what "Hinzufügen"
// creates before filling it).
std::unique_ptr<SceneNode> NewTriggerNode(quint8 kind);
// An action node of the kind (all other fields zero).
std::unique_ptr<SceneNode> NewActionNode(quint8 kind);
// Makes the node's check box mirror `active` (check box type, checked state).
void SyncTriggerCheckBox(SceneNode &node);
} // namespace Model

// The first top-level node other than `except` whose sceneNumber equals number.
SceneNode *FindSceneByNumber(const Configuration &cfg, int number, const SceneNode *except = nullptr);
// Largest sceneNumber among the top-level nodes; 0 for an empty tree.
int HighestSceneNumber(const Configuration &cfg);
namespace Model {
// The number offered for a new or pasted manual scene: HighestSceneNumber() + 1 while
// that is a valid number (1..254), else the lowest number no top-level node uses,
// else 0 (all taken).
int NextFreeSceneNumber(const Configuration &cfg);
} // namespace Model
// The first top-level node other than `except` whose senderType equals type, whose
// senderCode has zero upper 32 bits and whose lower 32 bits equal code.
SceneNode *FindSender(const Configuration &cfg, qint64 code, qint32 type, const SceneNode *except = nullptr);
// Adds every top-level node of the kind to the selection; with exclusive every other
// top-level node is removed from it (children are left as they are).
void SelectTriggersOfKind(const Configuration &cfg, quint8 kind, bool exclusive,
                          QSet<const SceneNode *> &selection);
namespace Model {
// The same for a page that shows several kinds ("Thermo - Hygro": 3 and 11).
void SelectTriggersOfKinds(const Configuration &cfg, const QList<quint8> &kinds, bool exclusive,
                           QSet<const SceneNode *> &selection);
} // namespace Model
// Whether any node at any level is an actuator command to that Index.
bool IsActuatorUsed(const Configuration &cfg, qint32 index);

// Button and power-failure roles of a manual scene.
enum class SceneRole { ShortPress, LongPress, PowerLoss };
namespace Model {
// "Taster kurz drücken" / "Taster lang drücken" / "Nach Stromausfall" for scene number n:
// assigns the role, or removes it when n already holds it. Short and long press never
// name the same scene. Marks changed.
void ToggleSceneRole(Configuration &cfg, SceneRole role, int sceneNumber);

// Links two manual scenes for the web interface (each gets the other's number as
// groupPartner). Refused (false, nothing changed) unless both are distinct manual
// scenes with a number. Marks changed.
bool GroupScenes(Configuration &cfg, SceneNode &a, SceneNode &b);
// Clears groupPartner in the scene and in the scene found by its old partner number.
// Marks changed.
void UngroupScene(Configuration &cfg, SceneNode &scene);
// The existing partner of a grouped manual scene, or nullptr.
SceneNode *GroupPartnerNode(const Configuration &cfg, const SceneNode &scene);

// Deleting a manual scene clears short and long press where they name its number
// (power loss stays). Does not mark changed.
void ClearRolesOfDeletedScene(Configuration &cfg, const TTreeData &scene);
} // namespace Model

inline constexpr const char *kMsgRemoveGroupingFirst = "Bitte zunächst die Gruppierung entfernen!";

struct DeleteResult
{
    int deleted = 0;             // nodes removed (each with its children)
    bool stoppedByGroupLock = false; // show kMsgRemoveGroupingFirst
};
namespace Model {
// "Löschen" on the selected nodes (in tree order). Stops at the first manual scene with
// groupLock (nodes deleted before stay deleted). saveUndoPoint runs before each manual
// scene is removed. Nodes inside an already selected node go with it. Marks changed
// when anything was deleted. The pointers in `selected` are invalid afterwards.
DeleteResult DeleteSceneNodes(Configuration &cfg, const std::vector<SceneNode *> &selected,
                              const std::function<void()> &saveUndoPoint = {});

// After loading: every manual scene whose number equals that of another top-level
// node gets NextFreeSceneNumber(), walking in order (it stays a duplicate only when
// all 254 numbers are taken). Does not mark changed.
void RenumberDuplicateManualScenes(Configuration &cfg);

// Derived indications of a top-level node, in display order: S L P G W A M E E!
// (the codes that apply to its kind; N is not among them, see SenderIndicationCodes).
QStringList ManualSceneIndicationCodes(const Configuration &cfg, const TTreeData &d);
// E and E! (time, temperature, humidity triggers); N, E, E! for sender triggers.
QStringList EmailIndicationCodes(const TTreeData &d);
QStringList SenderIndicationCodes(const TTreeData &d);

// [A] and [T] of an action: "A" for onlyEvening, "T" for onlyDaytime.
QStringList ActionIndicationCodes(const TTreeData &d);

// A trigger description as the user typed it: double quotes removed, trimmed.
QString CleanDescription(const QString &typed);

// Marker condition bits: marker 0..63.
bool MarkerTakesPart(const TTreeData &d, int marker);
bool MarkerMustBeOn(const TTreeData &d, int marker);
void SetMarkerCondition(TTreeData &d, int marker, bool takesPart, bool mustBeOn);

// Astro correction of a time trigger in minutes (negative: earlier); 0 for a fixed time.
int AstroCorrection(const TTreeData &d);
// The minute byte for a correction of c minutes (−120..120).
quint8 AstroMinuteByte(int correction);
} // namespace Model
