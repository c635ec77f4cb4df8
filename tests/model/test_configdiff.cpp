// The comparison of two configurations: a table of edits, each with the exact lines a user
// reads before a transfer.
#include "model/ConfigDiff.h"
#include "model/Configuration.h"

#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(Configuration &)>;

// The index is the position at the time of the call. In a fresh base() 0 is the manual scene and 1
// the time trigger; an edit that inserts or takes out scenes shifts these.
SceneNode *scene(Configuration &cfg, int i)
{
    return cfg.scenes.child(i);
}

// Zone "Küche" with two FS20 lights, a blind; manual scene 4 (short press) with three
// actions; a time trigger at 07:30 on weekdays with two actions; marker 1 named.
void base(Configuration &cfg)
{
    // Clearing comes first, so both configurations of a comparison start from the same state and
    // differ only by the edit.
    cfg.clearTrees();
    cfg.resetMarkers();
    TTreeDataAktor zone;
    zone.Index = 1;
    zone.SwitchType = kZoneSwitchType;
    zone.Name = QStringLiteral("Küche");
    ActuatorNode *z = cfg.actuators.appendChild(zone);
    // All three lights hang in the one zone, at positions 0 to 2. Scene actions refer to them by
    // Index through target, not by position.
    const auto light = [z](int index, const char *name) {
        TTreeDataAktor a;
        a.Index = index;
        a.Protocol = ActProto::FS20;
        a.Name = QString::fromUtf8(name);
        z->appendChild(a);
    };
    light(2, "Licht Küche");
    light(3, "Licht Flur");
    light(4, "Licht Bad");

    TTreeData s4;
    s4.kind = nkManual;
    s4.sceneNumber = 4;
    s4.active = true;
    s4.text = QStringLiteral("Abends");
    SceneNode *m = cfg.scenes.appendChild(s4);
    // Matches the sceneNumber above. This link puts the [S] into the label of scene 4 in the
    // expected lines.
    cfg.shortPressScene = 4;
    const auto cmd = [](SceneNode *parent, int target, quint8 command) {
        TTreeData d;
        d.kind = nkActuatorCommand;
        d.target = target;
        d.command = command;
        parent->appendChild(d);
    };
    // Command 1 reads EIN in the expected lines and command 2 reads AUS.
    cmd(m, 2, 1);
    TTreeData pause;
    pause.kind = nkShortPause;
    // A short pause counts in tenths of a second, so 25 reads 2,5 Sekunden.
    pause.value = 25;
    m->appendChild(pause);
    cmd(m, 3, 1);

    TTreeData t;
    t.kind = nkTimeTrigger;
    t.active = true;
    t.hour = 7;
    t.minute = 30;
    // One bit per day, with Monday as the lowest: 0x1F sets the five bits for Monday to Friday.
    t.dayMask = 0x1F;
    t.text = QStringLiteral("Wecken");
    SceneNode *tt = cfg.scenes.appendChild(t);
    cmd(tt, 4, 1);
    cmd(tt, 2, 2);
    cfg.markers[0].markerName = QStringLiteral("Urlaub");
}

// One case of the table. The edit is applied to the second configuration only. lines and kinds run
// in parallel: the first kind belongs to the first line, so both lists need the same length and
// order.
struct Row
{
    const char *name;
    Edit edit;
    QStringList lines;
    QList<ConfigDiffLine::Kind> kinds;
};

// The arrow between old and new value, written as an escape with a space on each side.
const QString A = QStringLiteral(" \u2192 ");

// Positions in the texts count from 1. An added, changed or moved action is given by its new
// position, and a removed one by its old position. Lines for scenes follow the order of the
// scenes.
QList<Row> rows()
{
    using K = ConfigDiffLine;
    return {
        {"nothing", [](Configuration &) {}, {}, {}},
        {"command changed",
         [](Configuration &c) { scene(c, 0)->child(0)->data.command = 2; },
         {QStringLiteral("Szene 4 [S]: Aktion 1 'Licht Küche' EIN") + A + QStringLiteral("AUS")},
         {K::ActionChanged}},
        {"action moved",
         [](Configuration &c) {
             // Turns the order light 2, pause, light 3 into light 3, light 2, pause. The other two
             // only shift and get no line. takeChild hands over the node, so it has to be moved
             // back in.
             auto n = scene(c, 0)->takeChild(2);
             scene(c, 0)->insertChild(0, std::move(n));
         },
         {QStringLiteral("Szene 4 [S]: Aktion 1 'Licht Flur' EIN verschoben von Position 3")},
         {K::ActionMoved}},
        {"action added",
         [](Configuration &c) {
             // A long pause counts in minutes, unlike the short one. The actions behind the new
             // one move up by one position without being reported as moved.
             TTreeData d;
             d.kind = nkLongPause;
             d.value = 5;
             scene(c, 0)->insertChild(1, d);
         },
         {QStringLiteral("Szene 4 [S]: Aktion 2 'Langzeit Pause' 5 Minuten hinzugefügt")},
         {K::ActionAdded}},
        {"action removed",
         [](Configuration &c) { scene(c, 0)->removeChild(1); },
         {QStringLiteral("Szene 4 [S]: Aktion 2 'Präzise Pause' 2,5 Sekunden entfernt")},
         {K::ActionRemoved}},
        {"pause changed and flag",
         [](Configuration &c) {
             // Two changed fields of one action end up in a single line, with the evening flag
             // shown as [A] after the new value.
             scene(c, 0)->child(1)->data.value = 50;
             scene(c, 0)->child(1)->data.onlyEvening = true;
         },
         {QStringLiteral("Szene 4 [S]: Aktion 2 'Präzise Pause' 2,5 Sekunden") + A + QStringLiteral("5,0 Sekunden [A]")},
         {K::ActionChanged}},
        {"action marker condition",
         [](Configuration &c) {
             // The select mask names the markers and the value mask the state each must have. Bit
             // 0 stands for marker 1, and as it is set in both, the condition reads 1 EIN.
             scene(c, 0)->child(2)->data.markerSelectLow = 1;
             scene(c, 0)->child(2)->data.markerValueLow = 1;
         },
         {QStringLiteral("Szene 4 [S]: Aktion 3 'Licht Flur' Markerbedingung keine") + A + QStringLiteral("1 EIN")},
         {K::ActionChanged}},
        {"target changed",
         [](Configuration &c) { scene(c, 1)->child(0)->data.target = 3; },
         {QStringLiteral("07:30 [Mo, Di, Mi, Do, Fr]: Aktion 1 'Licht Flur' 'Licht Bad'") + A + QStringLiteral("'Licht Flur'")},
         {K::ActionChanged}},
        {"target changed and another removed",
         [](Configuration &c) {
             // The changed action is labelled with its new target, followed by the old and the new
             // one. Removing an action in the other scene must not affect how this one is paired.
             scene(c, 1)->child(0)->data.target = 3;
             scene(c, 0)->removeChild(0);
         },
         {QStringLiteral("Szene 4 [S]: Aktion 1 'Licht Küche' EIN entfernt"),
          QStringLiteral("07:30 [Mo, Di, Mi, Do, Fr]: Aktion 1 'Licht Flur' 'Licht Bad'") + A + QStringLiteral("'Licht Flur'")},
         {K::ActionRemoved, K::ActionChanged}},
        {"trigger time",
         [](Configuration &c) { scene(c, 1)->data.minute = 45; },
         {QStringLiteral("07:45 [Mo, Di, Mi, Do, Fr]: Auslöser '07:30 [Mo, Di, Mi, Do, Fr]'") + A
          + QStringLiteral("'07:45 [Mo, Di, Mi, Do, Fr]'")},
         {K::SceneChanged}},
        {"description and active",
         [](Configuration &c) {
             // Each changed scene field gets a line of its own, the description before the active
             // state.
             scene(c, 0)->data.text = QStringLiteral("Nachts");
             scene(c, 0)->data.active = false;
         },
         {QStringLiteral("Szene 4 [S]: Beschreibung 'Abends'") + A + QStringLiteral("'Nachts'"),
          QStringLiteral("Szene 4 [S]: aktiv") + A + QStringLiteral("inaktiv")},
         {K::SceneChanged, K::SceneChanged}},
        {"flags",
         [](Configuration &c) { scene(c, 0)->data.emailFlags = kEmailStandard; },
         {QStringLiteral("Szene 4 [S E]: Kennzeichen [S]") + A + QStringLiteral("[S] [E]")},
         {K::SceneChanged}},
        {"scene marker condition",
         [](Configuration &c) {
             // 0x5 has bits 0 and 2 set and selects markers 1 and 3. In the value 0x1 only bit 0
             // is set, so marker 1 must be on and marker 3 off, and markerOr joins the two with
             // ODER.
             scene(c, 0)->data.markerSelectLow = 0x5;
             scene(c, 0)->data.markerValueLow = 0x1;
             scene(c, 0)->data.markerOr = true;
         },
         {QStringLiteral("Szene 4 [S M]: Markerbedingung keine") + A + QStringLiteral("1 EIN ODER 3 AUS")},
         {K::SceneChanged}},
        {"scene added",
         [](Configuration &c) {
             // Goes in at the front, so both old scenes shift by one without a line of their own.
             // The new scene's line carries its description and the number of its actions.
             TTreeData d;
             d.kind = nkManual;
             d.sceneNumber = 9;
             d.text = QStringLiteral("Kino");
             SceneNode *n = c.scenes.insertChild(0, d);
             TTreeData p;
             p.kind = nkShortPause;
             p.value = 10;
             n->appendChild(p);
         },
         {QStringLiteral("Szene 9 'Kino' hinzugefügt (1 Aktion)")},
         {K::SceneAdded}},
        {"scene removed",
         [](Configuration &c) { c.scenes.removeChild(1); },
         {QStringLiteral("07:30 [Mo, Di, Mi, Do, Fr] entfernt")},
         {K::SceneRemoved}},
        {"scenes swapped: one moved",
         [](Configuration &c) {
             // The edit moves the trigger, yet the expected line names scene 4. After a swap of
             // two neighbours one move explains the new order, and only that one is reported.
             auto n = c.scenes.takeChild(1);
             c.scenes.insertChild(0, std::move(n));
         },
         {QStringLiteral("Szene 4 [S] verschoben von Position 1") + A + QStringLiteral("2")},
         {K::SceneMoved}},
        {"scene moved and its description changed",
         [](Configuration &c) {
             // The description changes along with the position, and the scene must still be paired
             // with the old scene 4 and not appear as removed and added. The move comes before the
             // change.
             auto n = c.scenes.takeChild(0);
             n->data.text = QStringLiteral("Nachts");
             c.scenes.appendChild(std::move(n));
         },
         {QStringLiteral("Szene 4 [S] verschoben von Position 1") + A + QStringLiteral("2"),
          QStringLiteral("Szene 4 [S]: Beschreibung 'Abends'") + A + QStringLiteral("'Nachts'")},
         {K::SceneMoved, K::SceneChanged}},
        {"scene added in front of a moved one",
         [](Configuration &c) {
             // The new order is scene 9, trigger, scene 4. Positions count added scenes too, so
             // scene 4 goes from 1 to 3, while the trigger ends up at 2 again.
             auto n = c.scenes.takeChild(0);
             c.scenes.appendChild(std::move(n));
             TTreeData d;
             d.kind = nkManual;
             d.sceneNumber = 9;
             c.scenes.insertChild(0, d);
         },
         {QStringLiteral("Szene 9 hinzugefügt"), QStringLiteral("Szene 4 [S] verschoben von Position 1") + A + QStringLiteral("3")},
         {K::SceneAdded, K::SceneMoved}},
        {"time trigger added at the front: nothing moved",
         [](Configuration &c) {
             // Copies the record only and not the child actions, so the expected line has no
             // action count. Minute and days are kept, which gives 22:30 with the same weekdays;
             // the cleared text leaves out the description.
             TTreeData t = c.scenes.child(1)->data;
             t.hour = 22;
             t.text.clear();
             c.scenes.insertChild(0, t);
         },
         {QStringLiteral("22:30 [Mo, Di, Mi, Do, Fr] hinzugefügt")},
         {K::SceneAdded}},
        {"short press moved",
         [](Configuration &c) { c.shortPressScene = 0; },
         {QStringLiteral("Taster kurz drücken: Szene 4") + A + QStringLiteral("keine"),
          QStringLiteral("Szene 4: Kennzeichen [S]") + A + QStringLiteral("keine")},
         {K::SettingChanged, K::SceneChanged}},
        {"actuator renamed",
         [](Configuration &c) { c.actuators.child(0)->child(1)->data.Name = QStringLiteral("Licht Diele"); },
         // The action's record is unchanged: only the registry line tells.
         {QStringLiteral("Aktor 'Licht Diele' (Küche): 'Licht Flur'") + A + QStringLiteral("'Licht Diele'")},
         {K::ActuatorChanged}},
        {"actuator fields",
         [](Configuration &c) {
             // Several changed fields of one actuator share a line that lists the field names.
             c.actuators.child(0)->child(2)->data.Address = 77;
             c.actuators.child(0)->child(2)->data.Note = QStringLiteral("neu");
         },
         {QStringLiteral("Aktor 'Licht Bad' (Küche): geändert: Address, Note")},
         {K::ActuatorChanged}},
        {"actuator and zone added and removed",
         [](Configuration &c) {
             // Removes the light with Index 4 while the time trigger still targets it. That
             // action's record is unchanged, so no line appears for the scene. The removed light
             // is still shown with the zone it was in.
             c.actuators.child(0)->removeChild(2);
             TTreeDataAktor z;
             z.Index = 10;
             z.SwitchType = kZoneSwitchType;
             z.Name = QStringLiteral("Garten");
             c.actuators.appendChild(z);
         },
         {QStringLiteral("Zone 'Garten' hinzugefügt"), QStringLiteral("Aktor 'Licht Bad' (Küche) entfernt")},
         {K::ZoneAdded, K::ActuatorRemoved}},
        {"zone renamed",
         [](Configuration &c) { c.actuators.child(0)->data.Name = QStringLiteral("Küche unten"); },
         {QStringLiteral("Zone 'Küche unten': 'Küche'") + A + QStringLiteral("'Küche unten'")},
         {K::ZoneChanged}},
        {"actuator moved to another zone",
         [](Configuration &c) {
             // The new zone must exist before the light can move into it. The light keeps Index 4
             // and is reported as one change of zone, not as removed and added.
             TTreeDataAktor z;
             z.Index = 10;
             z.SwitchType = kZoneSwitchType;
             z.Name = QStringLiteral("Bad");
             ActuatorNode *bad = c.actuators.appendChild(z);
             bad->appendChild(c.actuators.child(0)->takeChild(2));
         },
         {QStringLiteral("Zone 'Bad' hinzugefügt"), QStringLiteral("Aktor 'Licht Bad' (Bad): Zone 'Küche'") + A + QStringLiteral("'Bad'")},
         {K::ZoneAdded, K::ActuatorChanged}},
        {"marker renamed",
         [](Configuration &c) {
             // A new name has its own kind and shows both names. Another change, here the hidden
             // flag, gives only the general line. Array position 5 is marker 6.
             c.markers[0].markerName = QStringLiteral("Ferien");
             c.markers[5].markerHidden = true;
         },
         {QStringLiteral("Marker 1 umbenannt: 'Urlaub'") + A + QStringLiteral("'Ferien'"), QStringLiteral("Marker 6 geändert")},
         {K::MarkerRenamed, K::MarkerChanged}},
        {"pause moved to the end",
         [](Configuration &c) {
             auto n = scene(c, 0)->takeChild(1);
             scene(c, 0)->appendChild(std::move(n));
         },
         {QStringLiteral("Szene 4 [S]: Aktion 3 'Präzise Pause' 2,5 Sekunden verschoben von Position 2")},
         {K::ActionMoved}},
        {"equal pauses: the added one is added",
         [](Configuration &c) {
             // Same kind and value as the pause already in the scene. The old pause must stay
             // paired with itself, so that the new one at position 1 counts as added and nothing
             // counts as moved.
             TTreeData p;
             p.kind = nkShortPause;
             p.value = 25;
             scene(c, 0)->insertChild(0, p);
         },
         {QStringLiteral("Szene 4 [S]: Aktion 1 'Präzise Pause' 2,5 Sekunden hinzugefügt")},
         {K::ActionAdded}},
    };
}

} // namespace

// Runs every case of rows() through CompareConfigurations and checks wording, order and kinds of
// the resulting lines, then compares once in the opposite direction.
class TestConfigDiff : public QObject
{
    Q_OBJECT
private slots:
    // Passes only the row number through the Qt Test table. table() calls rows() again and picks
    // the same position, which works because the list is built in the same order each time.
    void table_data()
    {
        QTest::addColumn<int>("row");
        const QList<Row> all = rows();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void table()
    {
        QFETCH(int, row);
        // A copy, because rows() returns a temporary list and a reference into it would dangle
        // after this statement.
        const Row r = rows().at(row);
        Configuration before, after;
        base(before);
        base(after);
        r.edit(after);
        const QList<ConfigDiffLine> lines = Model::CompareConfigurations(before, after);
        // Joining the lines lets one comparison cover their number, order and wording. The case
        // without an edit expects an empty string.
        QCOMPARE(Model::ConfigDiffTexts(lines).join(QLatin1Char('\n')), r.lines.join(QLatin1Char('\n')));
        QList<ConfigDiffLine::Kind> kinds;
        for (const ConfigDiffLine &l : lines)
            kinds << l.kind;
        QCOMPARE(kinds, r.kinds);
    }

    // The reverse edit gives the mirrored kinds (added <-> removed).
    void reverseDirection()
    {
        // Passing the edited configuration first turns removals into additions. The added trigger
        // then carries its description and action count, which the line for a removed one leaves
        // out.
        Configuration before, after;
        base(before);
        base(after);
        after.scenes.removeChild(1);
        after.scenes.child(0)->removeChild(0);
        const QList<ConfigDiffLine> back = Model::CompareConfigurations(after, before);
        QCOMPARE(Model::ConfigDiffTexts(back),
                 QStringList({QStringLiteral("Szene 4 [S]: Aktion 1 'Licht Küche' EIN hinzugefügt"),
                              QStringLiteral("07:30 [Mo, Di, Mi, Do, Fr] 'Wecken' hinzugefügt (2 Aktionen)")}));
    }
};

// These comparisons need no window system, so the main() supplied here creates only a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestConfigDiff)
#include "test_configdiff.moc"
