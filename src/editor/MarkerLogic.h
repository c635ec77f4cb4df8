#pragma once
// Marker conditions of scene-tree nodes and the marker table as the user edits it.
#include <QString>
#include <array>
#include <vector>

#include "model/Tree.h"

class Configuration;
struct MarkerInfo;
struct TTreeData;

namespace Markers {
constexpr int kCount = 64;

// A marker's part in a node's condition.
enum class State { DontCare = 0, On = 1, Off = 2 };
using States = std::array<State, kCount>;

struct Condition
{
    quint32 selectLow = 0, selectHigh = 0, valueLow = 0, valueHigh = 0;
    bool useOr = false;
    bool operator==(const Condition &) const = default;
};

State stateOf(const TTreeData &d, int marker);
States statesOf(const TTreeData &d);
Condition conditionFrom(const States &states, bool useOr);
void writeCondition(TTreeData &d, const Condition &c);
// Writes the condition into every node and marks the configuration changed (also when
// there is no node: the change flag follows the user's action).
void applyCondition(Configuration &cfg, const std::vector<SceneNode *> &nodes, const States &states, bool useOr);

// The next state a left click on a row's shape chooses: egal -> EIN -> AUS -> egal.
State nextState(State s);

// "Marker" + " " + number (1-based), "Marker" translated.
QString defaultName(int marker);
// The shown name: the marker's name, or the default name when it has none.
QString displayName(const Configuration &cfg, int marker);
// Entry i of the action editor's marker list: "i+1" or "i+1 (name)".
QString listEntry(const Configuration &cfg, int marker);
// "Marker konfigurieren"'s OK: a blank text or the default name leaves the marker unnamed.
// Returns true when the name changed.
bool applyName(Configuration &cfg, int marker, const QString &typed);

// Default colours of every marker (options menu). Marks the configuration changed.
void resetColours(Configuration &cfg);

// Colour values are 0x00BBGGRR; these convert to and from 0x00RRGGBB.
quint32 bgrToRgb(qint32 bgr);
qint32 rgbToBgr(quint32 rgb);
}

namespace Markers {
// Set by "Neu" and by confirming "Marker konfigurieren": the actuator manager rebuilds its
// marker lists the next time it is shown (and clears the flag).
void setListChanged(bool on);
bool listChanged();
}
