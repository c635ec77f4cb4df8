/*
 * Compares two configurations and reports the differences as a list of lines, each a kind plus a
 * finished, translated text. One Differ reads both sides and appends to a shared list, going
 * through settings, scenes, registry and markers in turn. Scenes and their actions are first
 * matched into old/new index pairs; from these pairs movedFlags picks the nodes that left their
 * relative order, and the matched records are then compared in detail. Registry nodes are matched
 * by Index instead, and markers by their slot. Old nodes are rendered with the old configuration
 * and new nodes with the new one, so the two must not be mixed up.
 */
#include "model/ConfigDiff.h"

#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

QString quoted(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Scenes with an identity of their own: manual scenes by number, senders by code.
QString sceneKey(const TTreeData &d)
{
    // The letter keeps the two kinds apart in one hash: manual scene 12 becomes "m12", while a
    // sender with type 1 and code 12 becomes "s1:12".
    if (d.kind == nkManual)
        return QStringLiteral("m%1").arg(d.sceneNumber);
    if (d.kind == nkSenderTrigger)
        return QStringLiteral("s%1:%2").arg(d.senderType).arg(d.senderCode);
    // An empty key means that matchScenes has to pair the scene by content and order instead.
    return {};
}

// Pairs of indices (old, new); -1 on one side for a removed or added node.
struct Match
{
    std::vector<int> newOfOld; // -1: removed
    std::vector<int> oldOfNew; // -1: added
    Match(size_t oldCount, size_t newCount) : newOfOld(oldCount, -1), oldOfNew(newCount, -1) {}
    // Overwrites without checking, so callers must make sure that both sides are still -1.
    // Otherwise a former partner would keep pointing at a node that no longer points back.
    void pair(int o, int n)
    {
        newOfOld[size_t(o)] = n;
        oldOfNew[size_t(n)] = o;
    }
};

const TTreeData &dataAt(const SceneNode &parent, int i)
{
    return parent.child(i)->data;
}

// Pairs scenes in two stages: those with a key strictly by that key, the rest by content and then
// by kind. A keyed scene whose number or code changes is therefore seen as one removed and one
// added scene, not as a changed one.
Match matchScenes(const SceneNode &before, const SceneNode &after)
{
    Match m(size_t(before.childCount()), size_t(after.childCount()));
    QHash<QString, int> keyed;
    for (int o = 0; o < before.childCount(); ++o) {
        const QString k = sceneKey(dataAt(before, o));
        // With duplicate keys the first old scene wins; later ones stay unmatched and are reported
        // as removed.
        if (!k.isEmpty() && !keyed.contains(k))
            keyed.insert(k, o);
    }
    for (int n = 0; n < after.childCount(); ++n) {
        const QString k = sceneKey(dataAt(after, n));
        if (k.isEmpty())
            continue;
        const int o = keyed.value(k, -1);
        // The second test covers duplicate keys on the new side: the first new scene takes the old
        // one, a second finds it taken and counts as added.
        if (o >= 0 && m.newOfOld[size_t(o)] < 0)
            m.pair(o, n);
    }
    // The others: an equal record first, then the next one of the same kind in order.
    for (int pass = 0; pass < 2; ++pass) {
        // The pass for equal records has to finish for all new scenes before the looser one
        // starts, or an edited scene could take the old partner of an unchanged one. Old A, B and
        // new B, A' of one kind: pass 0 pairs new 0 with old 1, and pass 1 then pairs new 1 with
        // old 0, which is left over. Equality here looks at the scene's own data, not at its child
        // actions.
        for (int n = 0; n < after.childCount(); ++n) {
            const TTreeData &dn = dataAt(after, n);
            if (m.oldOfNew[size_t(n)] >= 0 || !sceneKey(dn).isEmpty())
                continue;
            for (int o = 0; o < before.childCount(); ++o) {
                const TTreeData &dof = dataAt(before, o);
                if (m.newOfOld[size_t(o)] >= 0 || dof.kind != dn.kind || !sceneKey(dof).isEmpty())
                    continue;
                if (pass == 0 && !(dof == dn))
                    continue;
                m.pair(o, n);
                break;
            }
        }
    }
    return m;
}

// Decides whether two differing actions may count as one edited action. Actuator and marker
// commands must also agree in target: a command moved from target 5 to target 7 does not fit here
// and can only be paired by the same-position step at the end of matchActions. For other kinds the
// kind alone is enough.
bool sameTarget(const TTreeData &a, const TTreeData &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == nkActuatorCommand || a.kind == nkMarkerCommand)
        return a.target == b.target;
    return true;
}

// Actions: a longest common run of equal records stays in place; other equal records
// are paired next (moved), then records of the same kind and target (changed).
Match matchActions(const SceneNode &before, const SceneNode &after, std::vector<bool> *anchor)
{
    const int no = before.childCount(), nn = after.childCount();
    Match m{size_t(no), size_t(nn)};
    anchor->assign(size_t(nn), false);
    // lcs[o][n] is the length of the longest common run, gaps allowed, between the old actions
    // from o on and the new ones from n on. The extra row and column stay 0, so the backward fill
    // can read o + 1 and n + 1 without bounds checks.
    std::vector<std::vector<int>> lcs(size_t(no) + 1, std::vector<int>(size_t(nn) + 1, 0));
    for (int o = no - 1; o >= 0; --o)
        for (int n = nn - 1; n >= 0; --n)
            lcs[size_t(o)][size_t(n)] = dataAt(before, o) == dataAt(after, n)
                ? lcs[size_t(o) + 1][size_t(n) + 1] + 1
                : std::max(lcs[size_t(o) + 1][size_t(n)], lcs[size_t(o)][size_t(n) + 1]);
    // Walks the table from the front to recover one such run. Old A B C against new B C A:
    // lcs[1][0] is 2 and lcs[0][1] is 1, so old A is skipped, then B and C are paired and
    // anchored. A stays free for pairNearest, which joins old 0 with new 2; movedFlags later
    // reports just that one as moved.
    for (int o = 0, n = 0; o < no && n < nn;) {
        if (dataAt(before, o) == dataAt(after, n)) {
            m.pair(o, n);
            (*anchor)[size_t(n)] = true;
            ++o;
            ++n;
        } else if (lcs[size_t(o) + 1][size_t(n)] >= lcs[size_t(o)][size_t(n) + 1]) {
            ++o;
        } else {
            ++n;
        }
    }
    // Gives each still unpaired new action the closest free old one that fits. The strict
    // comparison lets the lower old index win a tie: with old 1 and 3 free, new 2 takes old 1.
    const auto pairNearest = [&](auto &&fits) {
        for (int n = 0; n < nn; ++n) {
            if (m.oldOfNew[size_t(n)] >= 0)
                continue;
            int best = -1;
            for (int o = 0; o < no; ++o)
                if (m.newOfOld[size_t(o)] < 0 && fits(dataAt(before, o), dataAt(after, n))
                    && (best < 0 || std::abs(o - n) < std::abs(best - n)))
                    best = o;
            if (best >= 0)
                m.pair(best, n);
        }
    };
    // Equal records go first, so that an edited action cannot claim an old one that still has an
    // exact copy elsewhere.
    pairNearest([](const TTreeData &x, const TTreeData &y) { return x == y; });
    pairNearest(sameTarget);
    // Left over at the same position with the same kind: one action changed in place.
    for (int n = 0; n < std::min(no, nn); ++n)
        if (m.oldOfNew[size_t(n)] < 0 && m.newOfOld[size_t(n)] < 0 && dataAt(before, n).kind == dataAt(after, n).kind)
            m.pair(n, n);
    return m;
}

// The matched pairs that keep their relative order (the heaviest increasing run of old
// indices over the new order, the common run weighing most); every other one has moved.
std::vector<bool> movedFlags(const Match &m, const std::vector<bool> &anchor)
{
    // New positions that have an old partner. Added nodes are left out and so never get a moved
    // flag.
    std::vector<int> newIdx;
    for (size_t n = 0; n < m.oldOfNew.size(); ++n)
        if (m.oldOfNew[n] >= 0)
            newIdx.push_back(int(n));
    const size_t k = newIdx.size();
    // Leaving an anchored pair out of the run costs 1000, so it would take at least 1000 other
    // pairs to outweigh it. The anchor vector needs one entry per new node; scenes() passes all
    // false, which makes the weights equal.
    const auto weight = [&](size_t i) { return anchor[size_t(newIdx[i])] ? 1000 : 1; };
    std::vector<int> best(k, 0), prev(k, -1);
    int bestEnd = -1;
    // best[i] is the weight of the heaviest increasing run that ends at pair i, and prev[i] the
    // pair before it, -1 at the start. For unanchored pairs with old indices 2, 0, 1 in new order,
    // best becomes 1, 1, 2: the last two stay in place and the first has moved.
    for (size_t i = 0; i < k; ++i) {
        best[i] = weight(i);
        for (size_t j = 0; j < i; ++j) {
            if (m.oldOfNew[size_t(newIdx[j])] < m.oldOfNew[size_t(newIdx[i])] && best[j] + weight(i) > best[i]) {
                best[i] = best[j] + weight(i);
                prev[i] = int(j);
            }
        }
        // Among equally heavy runs the first one found is kept. When two scenes swap places, the
        // one now in front stays and the other is reported as moved.
        if (bestEnd < 0 || best[i] > best[size_t(bestEnd)])
            bestEnd = int(i);
    }
    // Paired nodes start out as moved, and walking back along prev clears the flag for the chosen
    // run. Without any pair bestEnd is -1 and the walk does not start.
    std::vector<bool> moved(m.oldOfNew.size(), false);
    for (int n : newIdx)
        moved[size_t(n)] = true;
    for (int i = bestEnd; i >= 0; i = prev[size_t(i)])
        moved[size_t(newIdx[size_t(i)])] = false;
    return moved;
}

// Holds references, so both configurations must outlive it. It is filled by aggregate
// initialisation, which makes the member order matter: before and after have the same type, and
// swapping them would still compile but turn the report round.
struct Differ
{
    const Configuration &before;
    const Configuration &after;
    QList<ConfigDiffLine> lines;

    void add(ConfigDiffLine::Kind kind, const QString &text) { lines.append({kind, text}); }

    static QString col(const Configuration &cfg, const SceneNode &n, int c) { return Model::SceneColumnText(cfg, n, c); }

    // "'Licht Küche' EIN" from the tree's two columns.
    static QString actionText(const Configuration &cfg, const SceneNode &n)
    {
        const QString c1 = col(cfg, n, 1);
        return quoted(col(cfg, n, 0)) + (c1.isEmpty() ? QString() : QLatin1Char(' ') + c1);
    }

    static QString actionLabel(int position)
    {
        // Positions count from 0 in the code and from 1 in the texts.
        return Translate(QStringLiteral("Aktion")) + QLatin1Char(' ') + QString::number(position + 1);
    }

    // Spells out the selected markers with the state each must have. With markerSelectLow 5 (bits
    // 0 and 2), markerValueLow 1 and markerOr set, the untranslated result is "1 EIN ODER 3 AUS".
    static QString markerConditionText(const TTreeData &d)
    {
        if (!d.hasMarkerCondition())
            return Translate(QStringLiteral("keine"));
        QStringList parts;
        for (int i = 0; i < kMarkerCount; ++i) {
            const quint32 sel = i < 32 ? d.markerSelectLow : d.markerSelectHigh;
            const quint32 val = i < 32 ? d.markerValueLow : d.markerValueHigh;
            // Markers 0..31 use the low words and the following ones the high words. Index 33
            // tests bit 1 of the high words and is shown as 34. The modulo also keeps the shift
            // below 32, beyond which it would be undefined.
            const quint32 bit = 1u << (i % 32);
            if (sel & bit)
                parts << QString::number(i + 1) + QLatin1Char(' ')
                        + Translate(QLatin1String(val & bit ? "EIN" : "AUS"));
        }
        return parts.join(QLatin1Char(' ') + Translate(QLatin1String(d.markerOr ? "ODER" : "UND")) + QLatin1Char(' '));
    }

    // Value bits count only where the marker is selected: with select 1, the values 1 and 3 are
    // the same condition. The AND/OR choice is ignored when there is no condition, as it would
    // have nothing to join.
    static bool sameMarkerCondition(const TTreeData &a, const TTreeData &b)
    {
        return a.markerSelectLow == b.markerSelectLow && a.markerSelectHigh == b.markerSelectHigh
            && (a.markerValueLow & a.markerSelectLow) == (b.markerValueLow & b.markerSelectLow)
            && (a.markerValueHigh & a.markerSelectHigh) == (b.markerValueHigh & b.markerSelectHigh)
            && (!a.hasMarkerCondition() || a.markerOr == b.markerOr);
    }

    // Collects the bracketed codes that open the paragraphs of the scene's hint, so it relies on
    // paragraphs being separated by a blank line and starting with "[". A hint of "[A] ...", blank
    // line, "[M] ..." yields "[A]". "[M]" is dropped because the marker condition is reported
    // separately with its details.
    static QString flagCodes(const Configuration &cfg, const SceneNode &n)
    {
        QStringList codes;
        const QString hint = Model::SceneHint(cfg, n, 0);
        for (const QString &entry : hint.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const qsizetype close = entry.indexOf(QLatin1Char(']'));
            if (entry.startsWith(QLatin1Char('[')) && close > 0 && entry.mid(1, close - 1) != QLatin1String("M"))
                codes << entry.left(close + 1);
        }
        return codes.isEmpty() ? Translate(QStringLiteral("keine")) : codes.join(QLatin1Char(' '));
    }

    // Reports removed scenes first, in old order, then goes through the new scenes in their order.
    // A removed scene exists on the old side alone, so its text and position come from there.
    void scenes()
    {
        const Match m = matchScenes(before.scenes, after.scenes);
        // Scenes weigh alike: the longest run in the old order stays, the rest moved.
        const std::vector<bool> moved = movedFlags(m, std::vector<bool>(size_t(after.scenes.childCount()), false));
        for (int o = 0; o < before.scenes.childCount(); ++o)
            if (m.newOfOld[size_t(o)] < 0)
                add(ConfigDiffLine::SceneRemoved,
                    col(before, *before.scenes.child(o), 0) + QLatin1Char(' ') + Translate(QStringLiteral("entfernt")));
        for (int n = 0; n < after.scenes.childCount(); ++n) {
            const SceneNode &sn = *after.scenes.child(n);
            const int o = m.oldOfNew[size_t(n)];
            if (o < 0) {
                QString t = col(after, sn, 0);
                const QString desc = col(after, sn, 1);
                if (!desc.isEmpty())
                    t += QLatin1Char(' ') + quoted(desc);
                t += QLatin1Char(' ') + Translate(QStringLiteral("hinzugefügt"));
                // An added scene gets one line with the number of its actions; the continue below
                // skips the detailed comparison, as there is no old scene to compare with.
                const int actions = sn.childCount();
                if (actions > 0)
                    t += QStringLiteral(" (") + QString::number(actions) + QLatin1Char(' ')
                        + Translate(QLatin1String(actions == 1 ? "Aktion" : "Aktionen")) + QLatin1Char(')');
                add(ConfigDiffLine::SceneAdded, t);
                continue;
            }
            if (moved[size_t(n)])
                add(ConfigDiffLine::SceneMoved, col(after, sn, 0) + QLatin1Char(' ')
                        + Translate(QStringLiteral("verschoben von Position")) + QLatin1Char(' ') + QString::number(o + 1)
                        + kArrow + QString::number(n + 1));
            scenePair(*before.scenes.child(o), sn);
        }
    }

    void scenePair(const SceneNode &so, const SceneNode &sn)
    {
        const QString label = col(after, sn, 0) + QStringLiteral(": ");
        const TTreeData &a = so.data;
        const TTreeData &b = sn.data;
        // The trigger itself: every field but the description, flags and condition.
        TTreeData ta = a, tb = b;
        // Works on copies and blanks what should not count as part of the trigger; whatever still
        // differs afterwards is reported as a trigger change. A field added to the record's
        // comparison will count as trigger too unless it is also blanked here.
        for (TTreeData *t : {&ta, &tb}) {
            t->text.clear();
            t->active = false;
            t->emailFlags = 0;
            t->hideWeb = t->hideAlexa = t->fastRepeat = false;
            t->groupPartner = 0;
            t->markerSelectLow = t->markerSelectHigh = t->markerValueLow = t->markerValueHigh = 0;
            t->markerOr = false;
        }
        if (!(ta == tb)) {
            add(ConfigDiffLine::SceneChanged, label + Translate(QStringLiteral("Auslöser")) + QLatin1Char(' ')
                    + quoted(stripCondition(col(before, so, 0))) + kArrow + quoted(stripCondition(col(after, sn, 0))));
        }
        if (a.text != b.text)
            add(ConfigDiffLine::SceneChanged, label + Translate(QStringLiteral("Beschreibung")) + QLatin1Char(' ')
                    + quoted(a.text) + kArrow + quoted(b.text));
        if (a.active != b.active)
            add(ConfigDiffLine::SceneChanged,
                label + Translate(QLatin1String(a.active ? "aktiv" : "inaktiv")) + kArrow
                    + Translate(QLatin1String(b.active ? "aktiv" : "inaktiv")));
        const QString fa = flagCodes(before, so), fb = flagCodes(after, sn);
        if (fa != fb)
            add(ConfigDiffLine::SceneChanged, label + Translate(QStringLiteral("Kennzeichen")) + QLatin1Char(' ') + fa + kArrow + fb);
        if (!sameMarkerCondition(a, b))
            add(ConfigDiffLine::SceneChanged, label + Translate(QStringLiteral("Markerbedingung")) + QLatin1Char(' ')
                    + markerConditionText(a) + kArrow + markerConditionText(b));
        actions(so, sn, label);
    }

    // Cuts the four characters of a trailing " [M]". Otherwise adding a marker condition would
    // also look like a changed name, although the condition has its own entry.
    static QString stripCondition(QString s)
    {
        if (s.endsWith(QStringLiteral(" [M]")))
            s.chop(4);
        return s;
    }

    void actions(const SceneNode &so, const SceneNode &sn, const QString &label)
    {
        // Filled by matchActions and then needed by movedFlags, so the two calls must stay in this
        // order.
        std::vector<bool> anchor;
        const Match m = matchActions(so, sn, &anchor);
        const std::vector<bool> moved = movedFlags(m, anchor);
        // Removed actions are numbered by their old position, while added, moved and changed ones
        // below use the new position.
        for (int o = 0; o < so.childCount(); ++o)
            if (m.newOfOld[size_t(o)] < 0)
                add(ConfigDiffLine::ActionRemoved, label + actionLabel(o) + QLatin1Char(' ')
                        + actionText(before, *so.child(o)) + QLatin1Char(' ') + Translate(QStringLiteral("entfernt")));
        for (int n = 0; n < sn.childCount(); ++n) {
            const SceneNode &an = *sn.child(n);
            const int o = m.oldOfNew[size_t(n)];
            if (o < 0) {
                add(ConfigDiffLine::ActionAdded, label + actionLabel(n) + QLatin1Char(' ') + actionText(after, an)
                        + QLatin1Char(' ') + Translate(QStringLiteral("hinzugefügt")));
                continue;
            }
            const SceneNode &ao = *so.child(o);
            if (moved[size_t(n)])
                add(ConfigDiffLine::ActionMoved, label + actionLabel(n) + QLatin1Char(' ') + actionText(after, an)
                        + QLatin1Char(' ') + Translate(QStringLiteral("verschoben von Position")) + QLatin1Char(' ')
                        + QString::number(o + 1));
            // Comes after the moved line on purpose: an action that has only moved ends here, and
            // one that was also edited gets a second line.
            if (ao.data == an.data)
                continue;
            QString t = label + actionLabel(n) + QLatin1Char(' ');
            const QString o0 = stripCondition(col(before, ao, 0)), n0 = stripCondition(col(after, an, 0));
            const QString o1 = col(before, ao, 1), n1 = col(after, an, 1);
            t += quoted(n0);
            QStringList what;
            if (o0 != n0)
                what << quoted(o0) + kArrow + quoted(n0);
            if (o1 != n1)
                what << o1 + kArrow + n1;
            if (!sameMarkerCondition(ao.data, an.data))
                what << Translate(QStringLiteral("Markerbedingung")) + QLatin1Char(' ') + markerConditionText(ao.data)
                        + kArrow + markerConditionText(an.data);
            // The records differ, but in nothing that the two columns or the marker condition
            // show. The general word keeps the line from ending without a reason.
            if (what.isEmpty())
                what << Translate(QStringLiteral("geändert"));
            add(ConfigDiffLine::ActionChanged, t + QLatin1Char(' ') + what.join(QStringLiteral(", ")));
        }
    }

    // Returns the names of the differing fields as they are in the code, untranslated. Name and
    // Index are left out, since registry() compares display names itself and uses Index for
    // matching. A new field has to be added here by hand, or its changes go unreported.
    static QStringList changedActuatorFields(const TTreeDataAktor &a, const TTreeDataAktor &b)
    {
        QStringList out;
        const auto f = [&out](const char *name, bool same) {
            if (!same)
                out << QString::fromLatin1(name);
        };
        f("SwitchType", a.SwitchType == b.SwitchType);
        f("Protocol", a.Protocol == b.Protocol);
        f("Address", a.Address == b.Address);
        f("SubAddress", a.SubAddress == b.SubAddress);
        f("SelfLearning", a.SelfLearning == b.SelfLearning);
        f("HueKey", a.HueKey == b.HueKey);
        f("Code1", a.Code1 == b.Code1);
        f("Code2", a.Code2 == b.Code2);
        f("SonosIP", a.SonosIP == b.SonosIP);
        f("DeviceId", a.DeviceId == b.DeviceId);
        f("ExtraLong", a.ExtraLong == b.ExtraLong);
        f("Url1", a.Url1 == b.Url1);
        f("Data1", a.Data1 == b.Data1);
        f("Reserved60", a.Reserved60 == b.Reserved60);
        f("Method1", a.Method1 == b.Method1);
        f("Repeats", a.Repeats == b.Repeats);
        f("Extender", a.Extender == b.Extender);
        f("Note", a.Note == b.Note);
        f("Background", a.Background == b.Background);
        f("Marker", a.Marker == b.Marker);
        f("HideWeb", a.HideWeb == b.HideWeb);
        f("Reserved89", a.Reserved89 == b.Reserved89);
        f("HideLongCommands", a.HideLongCommands == b.HideLongCommands);
        f("HideCenterCommand", a.HideCenterCommand == b.HideCenterCommand);
        f("Code3", a.Code3 == b.Code3);
        f("Reserved100", a.Reserved100 == b.Reserved100);
        f("AlexaLight", a.AlexaLight == b.AlexaLight);
        f("AlexaZoneName", a.AlexaZoneName == b.AlexaZoneName);
        f("HideAlexa", a.HideAlexa == b.HideAlexa);
        f("NoEncode1", a.NoEncode1 == b.NoEncode1);
        f("Button1", a.Button1 == b.Button1);
        f("Button2", a.Button2 == b.Button2);
        f("Url2", a.Url2 == b.Url2);
        f("Data2", a.Data2 == b.Data2);
        f("Method2", a.Method2 == b.Method2);
        f("NoEncode2", a.NoEncode2 == b.NoEncode2);
        f("HueColorMode", a.HueColorMode == b.HueColorMode);
        f("HueUser", a.HueUser == b.HueUser);
        return out;
    }

    static QString registryLabel(const ActuatorNode &n)
    {
        if (n.data.isZone())
            return Translate(QStringLiteral("Zone")) + QLatin1Char(' ') + quoted(ZoneDisplayName(n.data));
        QString s = Translate(QStringLiteral("Aktor")) + QLatin1Char(' ') + quoted(ActuatorDisplayName(n.data));
        if (const ActuatorNode *z = Model::ZoneOf(n))
            s += QStringLiteral(" (") + ZoneDisplayName(z->data) + QLatin1Char(')');
        return s;
    }

    // Flattens the tree into pointers to its own nodes, not copies, so the result is usable only
    // as long as cfg's registry stays unchanged.
    static std::vector<const ActuatorNode *> registryNodes(const Configuration &cfg)
    {
        std::vector<const ActuatorNode *> out;
        cfg.actuators.forEachDescendant([&out](const ActuatorNode &n) {
            out.push_back(&n);
            return true;
        });
        return out;
    }

    // Matches nodes by Index alone: a node that got a new Index appears as one added and one
    // removed. Lines for added and changed nodes come first, in the new order, and removed ones
    // follow.
    void registry()
    {
        const auto olds = registryNodes(before), news = registryNodes(after);
        QHash<qint32, const ActuatorNode *> byIndex;
        for (const ActuatorNode *n : olds)
            if (!byIndex.contains(n->data.Index))
                byIndex.insert(n->data.Index, n);
        QHash<qint32, bool> seen;
        for (const ActuatorNode *n : news) {
            const qint32 idx = n->data.Index;
            const bool zone = n->data.isZone();
            // An Index already seen on the new side gets no partner again. If the new registry has
            // Index 7 twice and the old one once, the first is compared and the second reported as
            // added.
            const ActuatorNode *o = seen.contains(idx) ? nullptr : byIndex.value(idx, nullptr);
            seen.insert(idx, true);
            if (!o) {
                add(zone ? ConfigDiffLine::ZoneAdded : ConfigDiffLine::ActuatorAdded,
                    registryLabel(*n) + QLatin1Char(' ') + Translate(QStringLiteral("hinzugefügt")));
                continue;
            }
            QStringList what;
            const QString on = Model::NodeDisplayName(o->data), nn = Model::NodeDisplayName(n->data);
            if (on != nn)
                what << quoted(on) + kArrow + quoted(nn);
            const ActuatorNode *oz = Model::ZoneOf(*o), *nz = Model::ZoneOf(*n);
            const QString ozn = oz ? ZoneDisplayName(oz->data) : QString(), nzn = nz ? ZoneDisplayName(nz->data) : QString();
            // Compares the zones' Index rather than their names, with -1 for no zone. Renaming a
            // zone thus gives one line for the zone and not another for each actuator in it.
            if (!zone && (oz ? oz->data.Index : -1) != (nz ? nz->data.Index : -1))
                what << Translate(QStringLiteral("Zone")) + QLatin1Char(' ') + quoted(ozn) + kArrow + quoted(nzn);
            const QStringList fields = changedActuatorFields(o->data, n->data);
            if (!fields.isEmpty())
                what << Translate(QStringLiteral("geändert")) + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
            if (!what.isEmpty())
                add(zone ? ConfigDiffLine::ZoneChanged : ConfigDiffLine::ActuatorChanged,
                    registryLabel(*n) + QStringLiteral(": ") + what.join(QStringLiteral(", ")));
        }
        QHash<qint32, bool> inNew;
        for (const ActuatorNode *n : news)
            inNew.insert(n->data.Index, true);
        for (const ActuatorNode *o : olds)
            if (!inNew.contains(o->data.Index))
                add(o->data.isZone() ? ConfigDiffLine::ZoneRemoved : ConfigDiffLine::ActuatorRemoved,
                    registryLabel(*o) + QLatin1Char(' ') + Translate(QStringLiteral("entfernt")));
    }

    void markers()
    {
        for (int i = 0; i < kMarkerCount; ++i) {
            const MarkerInfo &a = before.markers[size_t(i)], &b = after.markers[size_t(i)];
            const QString label = Translate(QStringLiteral("Marker")) + QLatin1Char(' ') + QString::number(i + 1);
            if (a.markerName != b.markerName)
                add(ConfigDiffLine::MarkerRenamed, label + QLatin1Char(' ') + Translate(QStringLiteral("umbenannt")) + QStringLiteral(": ")
                        + quoted(a.markerName) + kArrow + quoted(b.markerName));
            // Names are blanked in copies, so a mere rename does not also count as a change. A
            // marker that differs in both ways gets both lines.
            MarkerInfo ra = a, rb = b;
            ra.markerName.clear();
            rb.markerName.clear();
            if (!(ra == rb))
                add(ConfigDiffLine::MarkerChanged, label + QLatin1Char(' ') + Translate(QStringLiteral("geändert")));
        }
    }

    void settings()
    {
        // Scene number 0 stands for no scene and is shown as "keine".
        const auto scene = [](qint32 n) {
            return n == 0 ? Translate(QStringLiteral("keine")) : Translate(QStringLiteral("Szene")) + QLatin1Char(' ') + QString::number(n);
        };
        // The names passed in contain umlauts, so they are decoded as UTF-8; reading them as
        // Latin-1 would garble the text and the key given to Translate.
        const auto setting = [this, &scene](const char *name, qint32 a, qint32 b) {
            if (a != b)
                add(ConfigDiffLine::SettingChanged, Translate(QString::fromUtf8(name)) + QStringLiteral(": ") + scene(a) + kArrow + scene(b));
        };
        setting("Taster kurz drücken", before.shortPressScene, after.shortPressScene);
        setting("Taster lang drücken", before.longPressScene, after.longPressScene);
        setting("Nach Stromausfall", before.powerLossScene, after.powerLossScene);
        if (before.latitude != after.latitude || before.longitude != after.longitude)
            add(ConfigDiffLine::SettingChanged, Translate(QStringLiteral("Standort")) + QStringLiteral(": ") + before.latitude
                    + QStringLiteral(", ") + before.longitude + kArrow + after.latitude + QStringLiteral(", ") + after.longitude);
        if (before.hideUnnamedMarkers != after.hideUnnamedMarkers)
            add(ConfigDiffLine::SettingChanged, Translate(QStringLiteral("Unbenannte Marker ausblenden")) + QStringLiteral(": ")
                    + Translate(QLatin1String(before.hideUnnamedMarkers ? "EIN" : "AUS")) + kArrow
                    + Translate(QLatin1String(after.hideUnnamedMarkers ? "EIN" : "AUS")));
        // These two values share one line that names neither the old nor the new value.
        if (before.fs20HouseCode != after.fs20HouseCode || before.reservedFlag != after.reservedFlag)
            add(ConfigDiffLine::SettingChanged, Translate(QStringLiteral("Kopfwerte geändert")));
    }
};

} // namespace

// The order of the calls fixes the order of the report. Two configurations without a reportable
// difference give an empty list.
QList<ConfigDiffLine> Model::CompareConfigurations(const Configuration &before, const Configuration &after)
{
    Differ d{before, after, {}};
    d.settings();
    d.scenes();
    d.registry();
    d.markers();
    return d.lines;
}

// Keeps order and count, so entry i of the result belongs to lines[i]; the kinds are dropped.
QStringList Model::ConfigDiffTexts(const QList<ConfigDiffLine> &lines)
{
    QStringList out;
    for (const ConfigDiffLine &l : lines)
        out << l.text;
    return out;
}
