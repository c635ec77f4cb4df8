/*
 * Converts marker conditions between the packed form in a tree node and an array with one state
 * per marker, and edits the names and colours of the marker table. stateOf and conditionFrom have
 * to agree on the packing: markers 0..31 use the low words, 32..63 the high ones. applyCondition
 * and resetColours mark the configuration changed themselves, while applyName only reports a
 * change and leaves the marking to its caller.
 */
#include "editor/MarkerLogic.h"

#include "base/Translate.h"
#include "model/Configuration.h"
#include "model/TreeData.h"

namespace Markers {

State stateOf(const TTreeData &d, int marker)
{
    if (marker < 0 || marker >= kCount)
        return State::DontCare;
    // Marker 37, for example, is bit 5 of the two high words.
    const quint32 bit = 1u << (marker % 32);
    const quint32 select = marker < 32 ? d.markerSelectLow : d.markerSelectHigh;
    const quint32 value = marker < 32 ? d.markerValueLow : d.markerValueHigh;
    // The select bit is tested first, so a value bit without it has no effect.
    if (!(select & bit))
        return State::DontCare;
    return (value & bit) ? State::On : State::Off;
}

States statesOf(const TTreeData &d)
{
    States s{};
    for (int i = 0; i < kCount; ++i)
        s[size_t(i)] = stateOf(d, i);
    return s;
}

Condition conditionFrom(const States &states, bool useOr)
{
    // All words start at zero and a value bit is set only together with its select bit, so equal
    // states give conditions that compare equal.
    Condition c;
    c.useOr = useOr;
    for (int i = 0; i < kCount; ++i) {
        const State s = states[size_t(i)];
        if (s == State::DontCare)
            continue;
        const quint32 bit = 1u << (i % 32);
        quint32 &select = i < 32 ? c.selectLow : c.selectHigh;
        quint32 &value = i < 32 ? c.valueLow : c.valueHigh;
        select |= bit;
        if (s == State::On)
            value |= bit;
    }
    return c;
}

void writeCondition(TTreeData &d, const Condition &c)
{
    d.markerSelectLow = c.selectLow;
    d.markerSelectHigh = c.selectHigh;
    d.markerValueLow = c.valueLow;
    d.markerValueHigh = c.valueHigh;
    d.markerOr = c.useOr;
}

void applyCondition(Configuration &cfg, const std::vector<SceneNode *> &nodes, const States &states, bool useOr)
{
    // Built once and copied to each node; a node's previous condition is replaced, not merged.
    const Condition c = conditionFrom(states, useOr);
    for (SceneNode *n : nodes)
        if (n)
            writeCondition(n->data, c);
    cfg.MarkChanged();
}

State nextState(State s)
{
    switch (s) {
    case State::DontCare: return State::On;
    case State::On: return State::Off;
    case State::Off: return State::DontCare;
    }
    return State::DontCare;
}

QString defaultName(int marker)
{
    return Translate(QStringLiteral("Marker")) + QLatin1Char(' ') + QString::number(marker + 1);
}

QString displayName(const Configuration &cfg, int marker)
{
    if (marker < 0 || marker >= kCount)
        return QString();
    const QString &name = cfg.markers[size_t(marker)].markerName;
    return name.isEmpty() ? defaultName(marker) : name;
}

QString listEntry(const Configuration &cfg, int marker)
{
    if (marker < 0 || marker >= kCount)
        return QString();
    const QString &name = cfg.markers[size_t(marker)].markerName;
    const QString number = QString::number(marker + 1);
    return name.isEmpty() ? number : number + QStringLiteral(" (") + name + QLatin1Char(')');
}

bool applyName(Configuration &cfg, int marker, const QString &typed)
{
    if (marker < 0 || marker >= kCount)
        return false;
    const QString t = typed.trimmed();
    // Typing the marker's own default name stores an empty text, so the shown name keeps following
    // the translation. The default name of another marker is stored like any other text.
    const QString name = (t.isEmpty() || t == defaultName(marker)) ? QString() : t;
    QString &stored = cfg.markers[size_t(marker)].markerName;
    // Compared before the assignment below overwrites the old name.
    const bool changedName = stored != name;
    stored = name;
    return changedName;
}

void resetColours(Configuration &cfg)
{
    // A default-constructed entry supplies the colours, so they are defined in one place; the
    // names stay untouched.
    const MarkerInfo defaults;
    for (MarkerInfo &m : cfg.markers) {
        m.markerOnColor = defaults.markerOnColor;
        m.markerOffColor = defaults.markerOffColor;
    }
    cfg.MarkChanged();
}

quint32 bgrToRgb(qint32 bgr)
{
    const quint32 v = quint32(bgr);
    // Swaps the outer bytes, keeps the middle one and drops the top byte: 0x00FF8000 becomes
    // 0x000080FF.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

qint32 rgbToBgr(quint32 rgb)
{
    return qint32(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

} // namespace Markers

namespace {
// One flag for the whole process, not one per configuration.
bool g_listChanged = false;
}

void Markers::setListChanged(bool on) { g_listChanged = on; }
bool Markers::listChanged() { return g_listChanged; }
