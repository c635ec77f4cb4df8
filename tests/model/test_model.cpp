/*
 * Checks the in-memory configuration model without files or a user interface. The tests build
 * small scene trees through the helpers below, call the model functions, then compare the stored
 * numbers, links, roles and the changed flag. Scenes refer to each other by scene number rather
 * than by pointer, so much of the checking concerns what must happen to those numbers when scenes
 * are grouped, deleted or renumbered. Each test works on objects of its own, so the order of the
 * tests does not matter.
 */
#include <QtTest>

#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

namespace {

// Nothing here checks whether the number is taken, which lets tests create duplicates on purpose.
// The number is stored in one byte, so callers must stay within 0 to 255. The tree owns the node;
// the returned pointer is only valid while the node stays in existence.
SceneNode *addManual(Configuration &cfg, int number)
{
    SceneNode *n = cfg.scenes.appendChild(Model::NewTriggerNode(nkManual));
    n->data.sceneNumber = quint8(number);
    return n;
}

// The scene number is left as the factory sets it. Several tests count on that being 0 for
// triggers that are not manual scenes.
SceneNode *addTrigger(Configuration &cfg, quint8 kind)
{
    return cfg.scenes.appendChild(Model::NewTriggerNode(kind));
}

// What the target means depends on the kind: an actuator index for nkActuatorCommand, a marker
// index for nkMarkerCommand. The parent may itself be an action, which gives deeper nesting.
SceneNode *addAction(SceneNode *parent, quint8 kind, qint32 target = 0)
{
    SceneNode *n = parent->appendChild(Model::NewActionNode(kind));
    n->data.target = target;
    return n;
}

// Reads the top level only, in tree order. Triggers that are not manual scenes appear too, as 0,
// so an expected list needs an entry for them.
QList<int> numbers(const Configuration &cfg)
{
    QList<int> r;
    for (const auto &n : cfg.scenes.children())
        r << n->data.sceneNumber;
    return r;
}

} // namespace

// QtTest calls the private slots in the order of declaration. A slot ending in _data is not a test
// of its own: it supplies the rows for the slot of the same name without the suffix, which then
// runs once per row. Q_OBJECT inside a .cpp file is why the .moc file has to be included at the
// end.
class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void newConfiguration();
    void changedSignal();
    void treeInsertTakeClone();
    void findSceneByNumber();
    void highestSceneNumber();
    void findSender_data();
    void findSender();
    void selectTriggersOfKind();
    void isActuatorUsed();
    void sceneRoles_data();
    void sceneRoles();
    void groupAndUngroup();
    void groupingReplacesOldPartner();
    void deleteClearsRoles();
    void deleteStopsAtGroupLock();
    void deleteParentAndChildTogether();
    void renumberDuplicates();
    void renumberDuplicatesNearTheTop();
    void nextFreeSceneNumber();
    void indicationCodes();
    void markerConditionBits_data();
    void markerConditionBits();
    void astroCorrection_data();
    void astroCorrection();
};

void TestModel::newConfiguration()
{
    Configuration cfg;
    // The fields are filled with values other than the defaults first; on a fresh object the
    // checks below could pass even if resetToNew() did nothing.
    cfg.shortPressScene = 5;
    cfg.longPressScene = 6;
    cfg.powerLossScene = 7;
    cfg.hideUnnamedMarkers = true;
    cfg.markers[3].markerName = QStringLiteral("x");
    cfg.markers[3].markerOnColor = 1;
    cfg.fileName = QStringLiteral("/tmp/a.hbc");
    addManual(cfg, 9);
    // Sets the flag so that the last check shows the reset clearing it, even though the reset
    // itself alters the trees.
    cfg.MarkChanged();

    cfg.resetToNew();
    QCOMPARE(cfg.scenes.childCount(), 1);
    const SceneNode *s = cfg.scenes.child(0);
    QCOMPARE(s->data.kind, quint8(nkManual));
    QCOMPARE(s->data.sceneNumber, quint8(1));
    QVERIFY(s->data.active);
    // The check box of a trigger row mirrors its active field, so a new active scene has to start
    // out checked.
    QCOMPARE(s->state.checkType, ctCheckBox);
    QCOMPARE(s->state.checkState, csChecked);
    QCOMPARE(cfg.actuators.childCount(), 1);
    const ActuatorNode *z = cfg.actuators.child(0);
    QVERIFY(z->data.isZone());
    QCOMPARE(z->data.Index, 1);
    QCOMPARE(z->data.Name, QStringLiteral("%zone%1"));
    QCOMPARE(z->childCount(), 0);
    QCOMPARE(cfg.shortPressScene, 0);
    QCOMPARE(cfg.longPressScene, 0);
    QCOMPARE(cfg.powerLossScene, 0);
    QVERIFY(!cfg.hideUnnamedMarkers);
    QVERIFY(cfg.fileName.isEmpty());
    for (const MarkerInfo &m : cfg.markers)
        QCOMPARE(m, MarkerInfo{});
    // Comparing with MarkerInfo{} alone would accept any defaults, so the actual values are pinned
    // here, on the marker that was changed above.
    QCOMPARE(cfg.markers[3].markerOnColor, 7763711);
    QCOMPARE(cfg.markers[3].markerOffColor, 11206545);
    QVERIFY(cfg.markers[3].markerTouchToggle);
    QVERIFY(!cfg.isChanged());
}

// Separates the two ways of setting the flag: setChangedFlagOnly() stays silent, MarkChanged()
// also emits the signal. The final count of 1 shows that clearChanged() emits nothing either.
void TestModel::changedSignal()
{
    Configuration cfg;
    QSignalSpy spy(&cfg, &Configuration::changed);
    cfg.setChangedFlagOnly();
    QVERIFY(cfg.isChanged());
    QCOMPARE(spy.count(), 0);
    cfg.clearChanged();
    cfg.MarkChanged();
    QVERIFY(cfg.isChanged());
    QCOMPARE(spy.count(), 1);
}

void TestModel::treeInsertTakeClone()
{
    SceneNode root;
    SceneNode *a = root.appendChild(TTreeData{});
    SceneNode *c = root.appendChild(TTreeData{});
    TTreeData bd;
    bd.sceneNumber = 2;
    // Goes between a and c, so c moves from index 1 to 2. An index has to follow such shifts
    // instead of keeping its value from the time of insertion.
    SceneNode *b = root.insertChild(1, bd);
    QCOMPARE(root.childCount(), 3);
    QCOMPARE(b->indexInParent(), 1);
    QCOMPARE(c->indexInParent(), 2);
    QCOMPARE(a->nextSibling(), b);
    QCOMPARE(c->previousSibling(), b);
    QCOMPARE(b->parent(), &root);
    // The root is a container and not a level: its direct children are level 0.
    QCOMPARE(b->level(), 0);
    SceneNode *leaf = b->appendChild(TTreeData{});
    QCOMPARE(leaf->level(), 1);
    QVERIFY(b->isAncestorOf(leaf));
    QVERIFY(!a->isAncestorOf(leaf));
    // Counts a, b, c and leaf; the root itself is left out.
    QCOMPARE(root.totalCount(), 4);

    b->state.height = 29;
    // The copy is deep. It has no parent, carries data and row state, and its children are new
    // nodes whose parent is the copy, so changing or destroying it leaves the original alone.
    auto copy = b->clone();
    QVERIFY(copy->parent() == nullptr);
    QCOMPARE(copy->data, b->data);
    QCOMPARE(copy->state, b->state);
    QCOMPARE(copy->childCount(), 1);
    QVERIFY(copy->child(0) != leaf);
    QCOMPARE(copy->child(0)->parent(), copy.get());

    // Taking hands over ownership of the very same node, not a copy, and closes the gap: c is back
    // at index 1. An index out of range yields null and removes nothing.
    auto taken = root.takeChild(1);
    QCOMPARE(taken.get(), b);
    QVERIFY(taken->parent() == nullptr);
    QCOMPARE(root.childCount(), 2);
    QCOMPARE(c->indexInParent(), 1);
    QVERIFY(root.takeChild(7) == nullptr);
    // Out-of-range insert positions are clamped, not undefined.
    SceneNode *end = root.insertChild(99, std::move(taken));
    QCOMPARE(end->indexInParent(), 2);
    QCOMPARE(root.child(-1), nullptr);
    QCOMPARE(root.child(3), nullptr);

    SceneNode other;
    SceneNode *o1 = other.appendChild(TTreeData{});
    // The child lists trade places without copying nodes, so pointers obtained earlier remain
    // valid. The parent links must be rewritten on both sides, which is what the last three checks
    // are for.
    root.swapChildren(other);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(other.childCount(), 3);
    QCOMPARE(o1->parent(), &root);
    QCOMPARE(a->parent(), &other);
    QCOMPARE(end->parent(), &other);
}

void TestModel::findSceneByNumber()
{
    Configuration cfg;
    SceneNode *t = addTrigger(cfg, nkTimeTrigger); // number 0
    SceneNode *s5 = addManual(cfg, 5);
    SceneNode *s5b = addManual(cfg, 5);
    addAction(s5, nkActuatorCommand)->data.sceneNumber = 7; // actions are not compared
    QCOMPARE(FindSceneByNumber(cfg, 5), s5);
    // The third argument is a node to pass over. This is how a caller asks whether a number is
    // used by anyone else.
    QCOMPARE(FindSceneByNumber(cfg, 5, s5), s5b);
    QCOMPARE(FindSceneByNumber(cfg, 7), nullptr);
    QCOMPARE(FindSceneByNumber(cfg, 1), nullptr);
    QCOMPARE(FindSceneByNumber(cfg, 0), t); // other kinds carry 0
}

// An empty tree gives 0. The largest number stands in the middle, so returning the first or the
// last one would not be enough.
void TestModel::highestSceneNumber()
{
    Configuration cfg;
    QCOMPARE(HighestSceneNumber(cfg), 0);
    addManual(cfg, 3);
    addManual(cfg, 254);
    addManual(cfg, 2);
    addTrigger(cfg, nkSenderTrigger);
    QCOMPARE(HighestSceneNumber(cfg), 254);
}

void TestModel::findSender_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint32>("storedType");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("found");
    QTest::newRow("equal") << qint64(0x12345678) << 4 << qint64(0x12345678) << 4 << true;
    QTest::newRow("other type") << qint64(0x12345678) << 4 << qint64(0x12345678) << 3 << false;
    QTest::newRow("other code") << qint64(0x12345678) << 4 << qint64(0x12345679) << 4 << false;
    // Cut to 32 bits, 0x100000001 would become 1 and match. The row demands that all 64 bits are
    // compared.
    QTest::newRow("upper bits stored") << qint64(0x100000001ll) << 4 << qint64(1) << 4 << false;
    // Read as a signed 32-bit number this code would be -1. It has to stay a positive 64-bit value
    // on both sides.
    QTest::newRow("high 32-bit code") << qint64(0xFFFFFFFFll) << 3 << qint64(0xFFFFFFFFll) << 3 << true;
}

void TestModel::findSender()
{
    QFETCH(qint64, stored);
    QFETCH(qint32, storedType);
    QFETCH(qint64, code);
    QFETCH(qint32, type);
    QFETCH(bool, found);
    Configuration cfg;
    addManual(cfg, 1);
    SceneNode *s = addTrigger(cfg, nkSenderTrigger);
    s->data.senderCode = stored;
    s->data.senderType = storedType;
    // Compares a pointer test with the expected bool, so the rows with found = false only require
    // that s is not the result.
    QCOMPARE(FindSender(cfg, code, type) == s, found);
    // The trigger being written is no second user of its own code; a twin is.
    QVERIFY(!FindSender(cfg, code, type, s));
    // With s excluded, the search has to go on to later nodes; the twin holds the same code and
    // type and is found in exactly the rows where s was.
    SceneNode *twin = addTrigger(cfg, nkSenderTrigger);
    twin->data.senderCode = stored;
    twin->data.senderType = storedType;
    QCOMPARE(FindSender(cfg, code, type, s) == twin, found);
}

void TestModel::selectTriggersOfKind()
{
    Configuration cfg;
    SceneNode *m1 = addManual(cfg, 1);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    SceneNode *m2 = addManual(cfg, 2);
    SceneNode *temp = addTrigger(cfg, nkTemperatureTrigger);
    SceneNode *hum = addTrigger(cfg, nkHumidityTrigger);
    SceneNode *act = addAction(m1, nkActuatorCommand);

    // The selection starts with a trigger of another kind and an action, to show what each call
    // keeps. With false the matches are added. With true the other triggers drop out, here t,
    // while the action stays in both cases.
    QSet<const SceneNode *> sel{t, act};
    SelectTriggersOfKind(cfg, nkManual, false, sel);
    QCOMPARE(sel, (QSet<const SceneNode *>{m1, m2, t, act}));
    SelectTriggersOfKind(cfg, nkManual, true, sel);
    QCOMPARE(sel, (QSet<const SceneNode *>{m1, m2, act}));
    Model::SelectTriggersOfKinds(cfg, {nkTemperatureTrigger, nkHumidityTrigger}, true, sel);
    QCOMPARE(sel, (QSet<const SceneNode *>{temp, hum, act}));
}

void TestModel::isActuatorUsed()
{
    Configuration cfg;
    SceneNode *m = addManual(cfg, 1);
    addAction(m, nkMarkerCommand, 5);   // a marker index, not an actuator
    SceneNode *a = addAction(m, nkActuatorCommand, 7);
    // deeper levels count too
    addAction(a, nkActuatorCommand, 9);
    QVERIFY(IsActuatorUsed(cfg, 7));
    QVERIFY(IsActuatorUsed(cfg, 9));
    QVERIFY(!IsActuatorUsed(cfg, 5));
    // The commands here target 7 and 9, and the marker command's 5 does not count, so index 0 is
    // unused as well.
    QVERIFY(!IsActuatorUsed(cfg, 0));
}

void TestModel::sceneRoles_data()
{
    QTest::addColumn<QString>("ops"); // s/l/p followed by the scene number, blank separated
    QTest::addColumn<int>("shortP");
    QTest::addColumn<int>("longP");
    QTest::addColumn<int>("power");
    QTest::newRow("short") << "s4" << 4 << 0 << 0;
    QTest::newRow("short twice removes") << "s4 s4" << 0 << 0 << 0;
    // s4 gives short = 4; l4 then sets long = 4 and clears short, because one scene may not hold
    // both key press roles.
    QTest::newRow("long moves the short role") << "s4 l4" << 0 << 4 << 0;
    QTest::newRow("short moves the long role") << "l4 s4" << 4 << 0 << 0;
    QTest::newRow("different scenes") << "s4 l5" << 4 << 5 << 0;
    QTest::newRow("short replaced") << "s4 s6" << 6 << 0 << 0;
    // s4 gives 4/0/0, p4 gives 4/0/4 and l4 gives 0/4/4: the power loss role neither takes from
    // the other two nor gives way to them.
    QTest::newRow("power independent") << "s4 p4 l4" << 0 << 4 << 4;
    QTest::newRow("power toggles") << "p3 p3" << 0 << 0 << 0;
}

void TestModel::sceneRoles()
{
    QFETCH(QString, ops);
    QFETCH(int, shortP);
    QFETCH(int, longP);
    QFETCH(int, power);
    Configuration cfg;
    QSignalSpy spy(&cfg, &Configuration::changed);
    const QStringList list = ops.split(QLatin1Char(' '));
    for (const QString &op : list) {
        const int n = op.mid(1).toInt();
        const SceneRole r = op[0] == u's' ? SceneRole::ShortPress
                          : op[0] == u'l' ? SceneRole::LongPress : SceneRole::PowerLoss;
        Model::ToggleSceneRole(cfg, r, n);
    }
    QCOMPARE(cfg.shortPressScene, shortP);
    QCOMPARE(cfg.longPressScene, longP);
    QCOMPARE(cfg.powerLossScene, power);
    // One signal per toggle, also when a toggle moves a role and thereby changes two fields.
    QCOMPARE(spy.count(), list.size());
    // The rule behind the rows: short and long press may both be 0, but never name the same scene.
    QVERIFY(!(cfg.shortPressScene != 0 && cfg.shortPressScene == cfg.longPressScene));
}

void TestModel::groupAndUngroup()
{
    Configuration cfg;
    SceneNode *a = addManual(cfg, 3);
    SceneNode *b = addManual(cfg, 8);
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    // A time trigger and the scene itself are refused as partners, and a refusal must leave the
    // scene as it was.
    QVERIFY(!Model::GroupScenes(cfg, *a, *t));
    QVERIFY(!Model::GroupScenes(cfg, *a, *a));
    QCOMPARE(a->data.groupPartner, 0);

    QVERIFY(Model::GroupScenes(cfg, *a, *b));
    QCOMPARE(a->data.groupPartner, 8);
    QCOMPARE(b->data.groupPartner, 3);
    QCOMPARE(Model::GroupPartnerNode(cfg, *a), b);
    QCOMPARE(Model::GroupPartnerNode(cfg, *b), a);

    // Grouping may have set the flag already. Clearing it makes the later check speak for
    // UngroupScene() alone.
    cfg.clearChanged();
    // Called on b only, yet both sides must be cleared, since each scene stores the number of the
    // other.
    Model::UngroupScene(cfg, *b);
    QCOMPARE(a->data.groupPartner, 0);
    QCOMPARE(b->data.groupPartner, 0);
    QVERIFY(cfg.isChanged());

    // a partner that no longer exists is no partner node
    a->data.groupPartner = 200;
    QCOMPARE(Model::GroupPartnerNode(cfg, *a), nullptr);
    // With no partner node to update, the scene's own link still has to be cleared.
    Model::UngroupScene(cfg, *a);
    QCOMPARE(a->data.groupPartner, 0);
}

// Scene 2 leaves scene 1 for scene 3. Writing only the new pair would leave scene 1 pointing at a
// partner that no longer points back.
void TestModel::groupingReplacesOldPartner()
{
    Configuration cfg;
    SceneNode *a = addManual(cfg, 1);
    SceneNode *b = addManual(cfg, 2);
    SceneNode *c = addManual(cfg, 3);
    QVERIFY(Model::GroupScenes(cfg, *a, *b));
    QVERIFY(Model::GroupScenes(cfg, *c, *b));
    QCOMPARE(b->data.groupPartner, 3);
    QCOMPARE(c->data.groupPartner, 2);
    QCOMPARE(a->data.groupPartner, 0); // no dangling link to b
}

void TestModel::deleteClearsRoles()
{
    Configuration cfg;
    SceneNode *s4 = addManual(cfg, 4);
    addManual(cfg, 5);
    addAction(s4, nkActuatorCommand, 2);
    cfg.shortPressScene = 4;
    cfg.longPressScene = 5;
    cfg.powerLossScene = 4;
    int undo = 0;
    // The callback is counted to show that it runs once for the deletion.
    const DeleteResult r = Model::DeleteSceneNodes(cfg, {s4}, [&] { ++undo; });
    QCOMPARE(r.deleted, 1);
    QVERIFY(!r.stoppedByGroupLock);
    QCOMPARE(undo, 1);
    QCOMPARE(cfg.shortPressScene, 0);
    QCOMPARE(cfg.longPressScene, 5);
    QCOMPARE(cfg.powerLossScene, 4); // stays
    QCOMPARE(numbers(cfg), QList<int>{5});
    QVERIFY(cfg.isChanged());
}

void TestModel::deleteStopsAtGroupLock()
{
    Configuration cfg;
    SceneNode *s1 = addManual(cfg, 1);
    SceneNode *s2 = addManual(cfg, 2);
    SceneNode *s3 = addManual(cfg, 3);
    s2->data.groupLock = true;
    // The nodes are handled in the order given: scene 1 is deleted, locked scene 2 ends the run,
    // and scene 3 is kept although it has no lock. What was deleted before the stop is not brought
    // back.
    const DeleteResult r = Model::DeleteSceneNodes(cfg, {s1, s2, s3});
    QCOMPARE(r.deleted, 1);
    QVERIFY(r.stoppedByGroupLock);
    QCOMPARE(numbers(cfg), (QList<int>{2, 3}));

    // an action under a locked scene can still be deleted
    SceneNode *act = addAction(s2, nkShortPause);
    const DeleteResult r2 = Model::DeleteSceneNodes(cfg, {act});
    QCOMPARE(r2.deleted, 1);
    QCOMPARE(s2->childCount(), 0);
}

void TestModel::deleteParentAndChildTogether()
{
    Configuration cfg;
    SceneNode *s1 = addManual(cfg, 1);
    SceneNode *a1 = addAction(s1, nkShortPause);
    SceneNode *s2 = addManual(cfg, 2);
    SceneNode *a2 = addAction(s2, nkLongPause);
    addAction(s2, nkLongPause);
    // the child is listed after its parent: it goes with the parent
    const DeleteResult r = Model::DeleteSceneNodes(cfg, {s1, a1, a2});
    // Counts s1 and a2. a1 has gone with its parent by the time its turn comes, so it must be
    // passed over and not counted again.
    QCOMPARE(r.deleted, 2);
    QCOMPARE(numbers(cfg), QList<int>{2});
    QCOMPARE(cfg.scenes.child(0)->childCount(), 1);
    QVERIFY(cfg.isChanged());
    Configuration empty;
    // Deleting nothing must not mark the configuration as changed.
    QCOMPARE(Model::DeleteSceneNodes(empty, {}).deleted, 0);
    QVERIFY(!empty.isChanged());
}

void TestModel::renumberDuplicates()
{
    Configuration cfg;
    addManual(cfg, 2);
    addTrigger(cfg, nkTimeTrigger);
    addManual(cfg, 2);
    addManual(cfg, 7);
    addManual(cfg, 7);
    addManual(cfg, 3);
    // Each duplicate gets the highest number plus one. The first 2 becomes 8, as 7 is the highest;
    // the first 7 then becomes 9, as 8 is now the highest. The time trigger keeps its 0.
    Model::RenumberDuplicateManualScenes(cfg);
    // the first of a pair already sees its twin and moves; the twin is then unique
    QCOMPARE(numbers(cfg), (QList<int>{8, 0, 2, 9, 7, 3}));
    for (const auto &n : cfg.scenes.children())
        if (n->data.kind == nkManual)
            QVERIFY(FindSceneByNumber(cfg, n->data.sceneNumber, n.get()) == nullptr);
}

void TestModel::renumberDuplicatesNearTheTop()
{
    Configuration cfg;
    addManual(cfg, 254);
    addManual(cfg, 254);
    addManual(cfg, 1);
    addManual(cfg, 1);
    // The first 254 becomes 2, the lowest free number beside 1 and 254. The first 1 then becomes
    // 3, because 2 has just been used.
    Model::RenumberDuplicateManualScenes(cfg);
    // 255 is no scene number: the lowest free numbers are used instead
    QCOMPARE(numbers(cfg), (QList<int>{2, 254, 3, 1}));
}

void TestModel::nextFreeSceneNumber()
{
    Configuration cfg;
    QCOMPARE(Model::NextFreeSceneNumber(cfg), 1);
    addManual(cfg, 1);
    addManual(cfg, 2);
    addManual(cfg, 5);
    // As long as there is room above the highest number, gaps are left alone: 6 is returned, not
    // 3.
    QCOMPARE(Model::NextFreeSceneNumber(cfg), 6);
    addManual(cfg, 254);
    // 254 is the last usable number, so the search turns to the lowest gap, which is 3.
    QCOMPARE(Model::NextFreeSceneNumber(cfg), 3);
    cfg.scenes.clearChildren();
    for (int i = 1; i <= 254; ++i)
        addManual(cfg, i);
    // 0 means that no number is free. Callers must check for it before storing the result.
    QCOMPARE(Model::NextFreeSceneNumber(cfg), 0);
    addManual(cfg, 7);
    Model::RenumberDuplicateManualScenes(cfg); // nothing free: the duplicate stays
    QCOMPARE(cfg.scenes.child(6)->data.sceneNumber, quint8(7));
    QCOMPARE(cfg.scenes.child(254)->data.sceneNumber, quint8(7));
}

void TestModel::indicationCodes()
{
    Configuration cfg;
    SceneNode *s = addManual(cfg, 4);
    QCOMPARE(Model::ManualSceneIndicationCodes(cfg, s->data), QStringList{});
    cfg.shortPressScene = 4;
    cfg.longPressScene = 4; // cannot happen through the menu; S wins
    cfg.powerLossScene = 4;
    s->data.groupPartner = 9;
    s->data.hideWeb = true;
    s->data.hideAlexa = true;
    // A single selected marker in either half of the mask is enough for the M code.
    s->data.markerSelectHigh = 1;
    s->data.emailFlags = kEmailStandard | kEmailAlarm;
    QCOMPARE(Model::ManualSceneIndicationCodes(cfg, s->data),
             (QStringList{"S", "P", "G", "W", "A", "M", "E", "E!"}));
    // The long press role was there all along; L only shows once S no longer hides it, and it
    // takes the same first place.
    cfg.shortPressScene = 0;
    QCOMPARE(Model::ManualSceneIndicationCodes(cfg, s->data).first(), QStringLiteral("L"));

    SceneNode *r = addTrigger(cfg, nkSenderTrigger);
    r->data.fastRepeat = true;
    r->data.emailFlags = kEmailAlarm;
    r->data.hideWeb = true; // no meaning for a sender
    QCOMPARE(Model::SenderIndicationCodes(r->data), (QStringList{"N", "E!"}));
    // fastRepeat counts for sender triggers only; on a time trigger it gives no code.
    SceneNode *t = addTrigger(cfg, nkTimeTrigger);
    t->data.fastRepeat = true;
    QCOMPARE(Model::SenderIndicationCodes(t->data), QStringList{});

    // In an action row, A stands for onlyEvening, whereas in a manual scene's row the same letter
    // comes from hideAlexa.
    TTreeData act;
    act.kind = nkLongPause;
    act.onlyEvening = true;
    QCOMPARE(Model::ActionIndicationCodes(act), QStringList{"A"});
    act.onlyEvening = false;
    act.onlyDaytime = true;
    QCOMPARE(Model::ActionIndicationCodes(act), QStringList{"T"});
    act.kind = nkManual; // triggers carry no [A]/[T]
    QCOMPARE(Model::ActionIndicationCodes(act), QStringList{});
    // Drops the double quotes as well as the blanks at both ends; the blank between the words
    // stays.
    QCOMPARE(Model::CleanDescription(QStringLiteral("  Licht \"an\"  ")), QStringLiteral("Licht an"));
}

// Marker indexes count from 0, the row names from 1. Indexes 0 to 31 are bits of the low word and
// 32 to 63 bits of the high word, so the rows test both ends of each word.
void TestModel::markerConditionBits_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<quint32>("selLow");
    QTest::addColumn<quint32>("selHigh");
    QTest::newRow("1") << 0 << 1u << 0u;
    QTest::newRow("32") << 31 << 0x80000000u << 0u;
    QTest::newRow("33") << 32 << 0u << 1u;
    QTest::newRow("64") << 63 << 0u << 0x80000000u;
}

void TestModel::markerConditionBits()
{
    QFETCH(int, marker);
    QFETCH(quint32, selLow);
    QFETCH(quint32, selHigh);
    TTreeData d;
    Model::SetMarkerCondition(d, marker, true, true);
    QCOMPARE(d.markerSelectLow, selLow);
    QCOMPARE(d.markerSelectHigh, selHigh);
    QCOMPARE(d.markerValueLow, selLow);
    QCOMPARE(d.markerValueHigh, selHigh);
    QVERIFY(Model::MarkerTakesPart(d, marker));
    QVERIFY(Model::MarkerMustBeOn(d, marker));
    QVERIFY(d.hasMarkerCondition());
    // Two masks keep "takes part" and "must be on" apart: a marker required to be off is still
    // selected, with its value bit cleared.
    Model::SetMarkerCondition(d, marker, true, false);
    QVERIFY(!Model::MarkerMustBeOn(d, marker));
    QVERIFY(Model::MarkerTakesPart(d, marker));
    Model::SetMarkerCondition(d, marker, false, false);
    QVERIFY(!d.hasMarkerCondition());
    Model::SetMarkerCondition(d, 64, true, true); // out of range: ignored
    // Equality with a fresh record shows that no select or value bit is left over, and that index
    // 64 did not wrap round to some other marker's bit.
    QCOMPARE(d, TTreeData{});
}

void TestModel::astroCorrection_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("correction");
    // An hour of 128 means sunrise and 64 sunset. The minute byte then holds an offset: the top
    // bit is the sign and the lower seven bits the minutes, so 0x8A = 128 + 10 gives -10 and 248 =
    // 128 + 120 gives -120.
    QTest::newRow("sunrise 10 early") << 128 << 0x8A << -10;
    QTest::newRow("sunset 10 late") << 64 << 10 << 10;
    QTest::newRow("sunrise -15") << 128 << 143 << -15;
    QTest::newRow("fixed time") << 12 << 30 << 0;
    QTest::newRow("sunset -120") << 64 << 248 << -120;
}

void TestModel::astroCorrection()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, correction);
    TTreeData d;
    d.kind = nkTimeTrigger;
    d.hour = quint8(hour);
    d.minute = quint8(minute);
    QCOMPARE(Model::AstroCorrection(d), correction);
    // Encoding back is checked for sun times only. At the fixed time 12:30 the minute is a plain
    // 30 and the correction 0, from which 30 cannot be recovered.
    if (hour >= 64)
        QCOMPARE(int(Model::AstroMinuteByte(correction)), minute);
}

// Supplies main() with a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
