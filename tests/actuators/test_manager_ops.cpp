// The actuator manager's rules without its window: adding per page and reading back from
// the saved file, the refusals, update in place, renaming, deleting, moving, received codes,
// the teach-in plans and the snapshot.
#include "actuators/ManagerOps.h"
#include "actuators/TeachIn.h"
#include "base/AppPaths.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"
#include "model/ZoneFile.h"

#include <QTemporaryDir>
#include <QtTest>

// Exercises the actuator registry functions on in-memory data, with no window, and compares their
// outcome structs, messages and tree contents with literal expectations. Tests that need a
// registry build a fresh Configuration through twoZones, so no test depends on tree changes made
// by another; only the temporary folder is shared. The paired _data slots feed rows of page values
// or records to their test, which is why PageValues and TTreeDataAktor must be registered as
// metatypes here. Where storage matters, the result is saved to bytes and loaded into a second
// Configuration before it is compared.
Q_DECLARE_METATYPE(PageValues)
Q_DECLARE_METATYPE(TTreeDataAktor)

namespace {

// Ignores its argument and returns a constant, so an ID drawn while filling a record can be
// predicted. The Olympia remote row expects exactly 0x123456 as its device ID.
quint32 fixedRandom(quint32) { return 0x123456; }

// A configuration with two zones, actuators 3 and 4 in zone 1, 5 in zone 2.
void twoZones(Configuration &cfg)
{
    // Starts from empty trees, so child(0) and child(1) are the two zones below and the index
    // counting in the tests begins from known values.
    cfg.clearTrees();
    ActuatorNode *z1 = cfg.actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("Wohnen")));
    ActuatorNode *z2 = cfg.actuators.appendChild(Model::NewZoneNode(2, QStringLiteral("Küche")));
    // Zones and actuators share one index sequence: zones hold 1 and 2, actuators 3 to 5, so the
    // next new node gets 6. Several tests rely on that number.
    auto act = [](ActuatorNode *zone, int index, quint8 proto, qint64 id, const char *name) {
        TTreeDataAktor a;
        a.Index = index;
        a.Protocol = proto;
        a.DeviceId = id;
        a.Name = QString::fromUtf8(name);
        return zone->appendChild(a);
    };
    act(z1, 3, ActProto::FS20, 0x112233, "Lampe");
    act(z1, 4, ActProto::IT, 0x12974500, "Stecker");
    // The name "Lampe" appears once in each zone on purpose, because names must be unique within a
    // zone but not across zones. The device ID differs from actuator 4 only in its leading byte,
    // 13 instead of 12.
    act(z2, 5, ActProto::IT, 0x13974500, "Lampe");
}

// Adds a manual trigger with one actuator command aimed at the index. This reference is what makes
// the actuator count as used, so that deleting it is refused.
void useInScene(Configuration &cfg, int index)
{
    // The trigger is built completely before it moves into the scene tree. After std::move the
    // local pointers are empty and must not be used again.
    auto t = Model::NewTriggerNode(nkManual);
    auto a = Model::NewActionNode(nkActuatorCommand);
    a->data.target = index;
    t->appendChild(std::move(a));
    cfg.scenes.appendChild(std::move(t));
}

// Returns a reference into the tree of back, so the caller has to keep back alive while it uses
// the result. If the index did not survive the round trip, a default record comes back and the
// comparison fails instead of following a null pointer.
const TTreeDataAktor &reloaded(Configuration &cfg, Configuration &back, int index)
{
    const QByteArray bytes = Model::SaveConfigurationToBytes(cfg);
    LoadOptions o;
    // Loads without messages and without writing a backup, since the bytes exist only in memory
    // and the test has nobody to answer a dialog.
    o.silent = true;
    o.makeBackup = false;
    Model::LoadConfigurationFromBytes(bytes, back, o);
    static TTreeDataAktor none;
    const ActuatorNode *n = Model::FindActuatorByIndex(back.actuators, index);
    return n ? n->data : none;
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot named like a test plus _data
// first to fill its table. A renamed test therefore needs its _data slot renamed with it.
class TestManagerOps : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The settings folder must point into the
    // temporary directory before any test can touch the file system, or the user's own settings
    // could be affected.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setSettingsFolderForTesting(m_dir.path());
    }

    // Each row sets only the page fields that matter and the record fields they should turn into.
    // Index, name and marker are the same rule for every page, so the test itself fills them in.
    void addsEveryPageAndReadsItBack_data()
    {
        QTest::addColumn<PageValues>("page");
        QTest::addColumn<TTreeDataAktor>("expected");
        // Lets one callback fill the input and the expected record together, starting from
        // defaults. A field the callback leaves alone is thereby expected to keep its default
        // value.
        auto row = [](const char *name, const std::function<void(PageValues &, TTreeDataAktor &)> &fill) {
            PageValues v;
            TTreeDataAktor e;
            fill(v, e);
            QTest::newRow(name) << v << e;
        };
        row("Trust", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Trust;
            v.trustDeviceId = QStringLiteral("3A974500");
            // The position in the type list is translated, not stored as it is. Across the rows, 1
            // gives Dimmer, 2 gives BlindLR and 4 gives Pulse.
            v.typeIndex = 4;
            v.extraLong = true;
            v.marker = 2;
            e.Protocol = ActProto::IT, e.DeviceId = 0x3A974500, e.SwitchType = ActSwitch::Pulse, e.ExtraLong = true, e.Marker = 2;
        });
        row("FS20", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::FS20;
            v.fs20Code = QStringLiteral("12341234-4321");
            v.typeIndex = 1;
            // The expected ID comes from the model's own conversion, so this row checks that the
            // code text reaches DeviceId, not the arithmetic of the conversion.
            e.Protocol = ActProto::FS20, e.DeviceId = Model::Fs20CodeFromText(v.fs20Code), e.SwitchType = ActSwitch::Dimmer;
        });
        row("Uniroll", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Uniroll;
            v.blind = 41;
            // The blind number goes to Address and no device ID is set, so DeviceId is expected to
            // keep its default.
            e.Protocol = ActProto::Uniroll, e.Address = 41, e.SwitchType = 0;
        });
        row("Sonos", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Sonos;
            v.sonosIp = QStringLiteral("192.168.1.44");
            e.Protocol = ActProto::Sonos, e.SonosIP = v.sonosIp;
        });
        row("GIRA", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Gira;
            v.giraId = QStringLiteral("A1B2C3");
            v.giraGroup = 2;
            v.giraChannel = 7;
            v.typeIndex = 2;
            // The six hex digits become the device ID, while group and channel are kept apart from
            // it: group 2 in Address and channel 7 in SubAddress.
            e.Protocol = ActProto::Gira, e.DeviceId = 0xA1B2C3, e.Address = 2, e.SubAddress = 7, e.SwitchType = ActSwitch::BlindLR;
        });
        row("Romotec", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Romotec;
            v.romotecId = QStringLiteral("1234567");
            v.romotecChannel = 3;
            v.hideLong = true;
            // The channel is packed into the lowest hex digit of the ID: 0x1234567 * 16 + 3 =
            // 0x12345673. No type index is chosen, yet the switch type is still expected to be
            // BlindLR.
            e.Protocol = ActProto::Romotec, e.DeviceId = 0x1234567ll * 16 + 3, e.SwitchType = ActSwitch::BlindLR,
            e.HideLongCommands = true;
        });
        row("SIRO", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Siro;
            v.siroUp = QStringLiteral("A1B2C3D4E5");
            v.siroStop = QStringLiteral("A1B2C3D4E6");
            v.siroDown = QStringLiteral("A1B2C3D4E7");
            // The order of the stored codes differs from the order on the page: up is Code1, down
            // is Code2 and stop is Code3. The up code also serves as the numeric device ID.
            e.Protocol = ActProto::Siro, e.DeviceId = 0xA1B2C3D4E5ll, e.Code1 = v.siroUp, e.Code3 = v.siroStop,
            e.Code2 = v.siroDown, e.SwitchType = ActSwitch::BlindLR;
        });
        row("Somfy", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Somfy;
            v.somfyId = QStringLiteral("1A2B3C");
            e.Protocol = ActProto::Somfy, e.DeviceId = 0x1A2B3C;
        });
        row("Olympia siren", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Olympia;
            v.sirenId = QStringLiteral("ABCDEF");
            e.Protocol = ActProto::OlympiaSiren, e.DeviceId = 0xABCDEF;
        });
        row("Olympia remote", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Olympia;
            v.olympiaRemote = true;
            e.Protocol = ActProto::OlympiaRemote, e.DeviceId = 0x123456;
        });
        row("camera", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::Camera;
            v.cameraUrl = QStringLiteral("http://cam.local/snap.jpg");
            e.Protocol = ActProto::IPCamera, e.SwitchType = ActProto::IPCamera, e.Code1 = QStringLiteral("cam.local/snap.jpg?");
        });
        row("Alexa bell", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::AlexaBell;
            e.Protocol = ActProto::AlexaBell, e.SwitchType = ActProto::AlexaBell;
        });
        row("433 MHz", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::IrRfLan;
            v.irOption = IrOption::Rf433;
            v.key1.code = QStringLiteral("1F,2A");
            v.key2.code = QStringLiteral("3B");
            v.duration = 7;
            // Button captions left empty on the page are stored as "EIN" and "AUS". The duration
            // of 7 ends up in Repeats.
            e.Protocol = e.SwitchType = ActProto::Rf433, e.Code1 = v.key1.code, e.Code2 = v.key2.code, e.Repeats = 7,
            e.Button1 = QStringLiteral("EIN"), e.Button2 = QStringLiteral("AUS");
        });
        row("LAN", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::IrRfLan;
            v.irOption = IrOption::Lan;
            v.button1 = QStringLiteral("An");
            // The initializers fill code, data, method and the no-encode flag in that order. Both
            // keys get different methods, 1 and 3, so mixing them up would show in Method1 and
            // Method2.
            v.key1 = {QStringLiteral("10.0.0.9/on"), QStringLiteral("x=1"), 1, true};
            v.key2 = {QStringLiteral("10.0.0.9/off"), QString(), 3, false};
            e.Protocol = e.SwitchType = ActProto::Lan, e.Url1 = v.key1.code, e.Data1 = v.key1.data, e.Method1 = 1,
            e.NoEncode1 = true, e.Url2 = v.key2.code, e.Method2 = 3, e.Button1 = QStringLiteral("An"),
            e.Button2 = QStringLiteral("AUS");
        });
        row("Homematic battery", [](PageValues &v, TTreeDataAktor &e) {
            v.page = ManagerPage::IrRfLan;
            v.irOption = IrOption::Homematic;
            v.battery = true;
            // The battery choice has no field of its own in the record: it is expected in
            // ExtraLong, the same flag the Trust row uses for its long option.
            e.Protocol = e.SwitchType = ActProto::Homematic, e.ExtraLong = true, e.Repeats = 1,
            e.Button1 = QStringLiteral("EIN"), e.Button2 = QStringLiteral("AUS");
        });
    }
    void addsEveryPageAndReadsItBack()
    {
        QFETCH(PageValues, page);
        QFETCH(TTreeDataAktor, expected);
        Configuration cfg;
        twoZones(cfg);
        ActuatorNode *zone2 = cfg.actuators.child(1);
        // The selection holds an actuator of the second zone, not the zone itself. The null
        // argument means that no existing node is being edited, so a new one has to be added.
        const AddOutcome out = Actuators::AddFromPage(cfg, page, {zone2->firstChild()}, nullptr, fixedRandom);
        QCOMPARE(out.kind, AddOutcome::Added);
        QCOMPARE(out.node->parent(), zone2); // under the zone of the selected actuator
        // The fixture uses indices 1 to 5, so the added actuator takes 6.
        expected.Index = 6;
        // The stored name is this literal text. No arg() follows, so the "%1" stays part of the
        // string.
        expected.Name = QStringLiteral("%actuator%1");
        expected.Marker = page.marker;
        Configuration back;
        // Compares the whole record after saving and loading, so a field that is set in memory but
        // not written to the file fails here.
        QCOMPARE(reloaded(cfg, back, 6), expected);
        // Focusing it shows the same values on its page.
        const PageValues shown = Actuators::PageFromRecord(out.node->data);
        QCOMPARE(shown.page, page.page);
        // Fills a copy of the finished record from the page that was derived from it. Nothing may
        // change, otherwise merely showing an actuator and applying its page would alter it.
        TTreeDataAktor again = expected;
        Actuators::FillFromPage(again, shown, fixedRandom);
        QCOMPARE(again, expected);
    }

    void refusals_data()
    {
        QTest::addColumn<PageValues>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focus");
        PageValues v;
        v.page = ManagerPage::Gira;
        v.giraId = QStringLiteral("ABCDE");
        QTest::newRow("GIRA 5 digits") << v << QStringLiteral("Bitte einen 6-stelligen Hauscode wählen!") << false;
        // Resets the page values so that fields from the previous row cannot influence this one.
        // QTest copies a value when it is streamed into a row, so reusing the variable is fine.
        v = {};
        v.page = ManagerPage::Somfy;
        v.somfyId = QStringLiteral("FFFF"); // "Neuer Aktor" drew a value below 0x10000
        QTest::newRow("Somfy 4 digits") << v << QStringLiteral("Bitte einen 6-stelligen Hauscode wählen!") << false;
        v = {};
        v.page = ManagerPage::Romotec;
        v.romotecId = QStringLiteral("123456");
        QTest::newRow("Romotec 6 digits") << v << QStringLiteral("Bitte einen 7-stelligen Hauscode wählen!") << false;
        // Covers too few parts, a part above 255, letters, too many parts and an empty text. All
        // five ask for the focus to return to the input field, unlike the house code rows.
        for (const char *ip : {"192.168.1", "192.168.1.256", "a.b.c.d", "1.2.3.4.5", ""}) {
            v = {};
            v.page = ManagerPage::Sonos;
            v.sonosIp = QString::fromLatin1(ip);
            QTest::newRow(qPrintable(QStringLiteral("Sonos '%1'").arg(ip))) << v << QStringLiteral("Bitte prüfen Sie Ihre Eingaben!") << true;
        }
        v = {};
        v.page = ManagerPage::Trust;
        v.trustDeviceId = QStringLiteral("0");
        // A device ID of zero is refused with an empty message, so a caller has to look at the
        // kind of the outcome and not at whether there is text to show.
        QTest::newRow("Trust zero, silently") << v << QString() << false;
    }
    void refusals()
    {
        QFETCH(PageValues, page);
        QFETCH(QString, message);
        QFETCH(bool, focus);
        Configuration cfg;
        twoZones(cfg);
        // The total is taken before the call, because a refusal must leave the tree without a
        // half-made node.
        const int before = cfg.actuators.totalCount();
        const AddOutcome out = Actuators::AddFromPage(cfg, page, {}, nullptr, fixedRandom);
        QCOMPARE(out.kind, AddOutcome::Refused);
        QCOMPARE(out.message, message);
        QCOMPARE(out.focusField, focus);
        QCOMPARE(cfg.actuators.totalCount(), before);
    }

    void duplicateIdentity_data()
    {
        QTest::addColumn<PageValues>("page");
        QTest::addColumn<int>("existing");
        PageValues v;
        v.page = ManagerPage::FS20;
        // Builds the page text from the ID of actuator 3, so the row collides with it whatever the
        // text format looks like.
        v.fs20Code = Model::Fs20CodeText(0x112233);
        QTest::newRow("FS20 code") << v << 3;
        v = {};
        v.page = ManagerPage::Trust;
        // This ID belongs to actuator 5 in the second zone, so the search for duplicates has to go
        // beyond the first zone.
        v.trustDeviceId = QStringLiteral("13974500");
        QTest::newRow("Trust device ID") << v << 5;
    }
    void duplicateIdentity()
    {
        QFETCH(PageValues, page);
        QFETCH(int, existing);
        Configuration cfg;
        twoZones(cfg);
        const int before = cfg.actuators.totalCount();
        const AddOutcome out = Actuators::AddFromPage(cfg, page, {}, nullptr, fixedRandom);
        // Existing is separate from Refused because the outcome also carries the node already
        // using the address, which a caller can then select.
        QCOMPARE(out.kind, AddOutcome::Existing);
        QCOMPARE(out.node->data.Index, existing);
        QCOMPARE(out.message, QStringLiteral("Dieser Aktor existiert bereits in der Liste!"));
        QCOMPARE(cfg.actuators.totalCount(), before);
    }

    void updateInPlaceOrRefused()
    {
        Configuration cfg;
        twoZones(cfg);
        ActuatorNode *fs = Model::FindActuatorByIndex(cfg.actuators, 3);
        PageValues v = Actuators::PageFromRecord(fs->data);
        v.typeIndex = 2;
        v.marker = 5;
        // Passing the node as the edited one turns the call into an update. Its FS20 code is
        // unchanged, so the duplicate check must leave out the node itself or every such update
        // would be refused.
        AddOutcome out = Actuators::AddFromPage(cfg, v, {fs}, fs, fixedRandom);
        QCOMPARE(out.kind, AddOutcome::Updated);
        QCOMPARE(out.node, fs);
        QCOMPARE(fs->data.SwitchType, ActSwitch::BlindLR);
        QCOMPARE(fs->data.Marker, 5);
        // Marker numbers start at 1 while the array starts at 0, so marker 5 is markers[4].
        QCOMPARE(cfg.markers[4].markerName, QStringLiteral("Lampe")); // the marker takes the name
        // Another actuator's address is refused.
        ActuatorNode *it = Model::FindActuatorByIndex(cfg.actuators, 4);
        PageValues w = Actuators::PageFromRecord(it->data);
        w.trustDeviceId = QStringLiteral("13974500");
        out = Actuators::AddFromPage(cfg, w, {it}, it, fixedRandom);
        QCOMPARE(out.kind, AddOutcome::Existing);
        QCOMPARE(out.node->data.Index, 5);
        // The refused update must leave the record as it was: actuator 4 keeps its old ID instead
        // of taking the one of actuator 5.
        QCOMPARE(it->data.DeviceId, 0x12974500);
    }

    void renameRules_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("taken");
        QTest::newRow("name of an actuator in the same zone") << 4 << QStringLiteral("Lampe") << QStringLiteral("Stecker") << true;
        // The surrounding blanks are trimmed before the name is stored. "Stecker" is allowed here
        // since the other actuator of that name is in zone 1.
        QTest::newRow("same name as in another zone") << 5 << QStringLiteral(" Stecker ") << QStringLiteral("Stecker") << false;
        QTest::newRow("quotes removed") << 4 << QStringLiteral("\"Deckenlicht\"") << QStringLiteral("Deckenlicht") << false;
        // Blanks alone count as empty. The old name stays and no "taken" notice is asked for, so
        // this case differs from a real name clash.
        QTest::newRow("empty restores") << 4 << QStringLiteral("  ") << QStringLiteral("Stecker") << false;
        // Index 2 is a zone, so its name is compared with those of the other zones.
        QTest::newRow("zone name taken") << 2 << QStringLiteral("Wohnen") << QStringLiteral("Küche") << true;
    }
    void renameRules()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, taken);
        Configuration cfg;
        twoZones(cfg);
        ActuatorNode *n = Model::FindActuatorByIndex(cfg.actuators, index);
        // The last argument is the name before editing. In the taken and empty rows, the kept name
        // is this one.
        const RenameOutcome r = Actuators::CommitNodeName(cfg, *n, typed, n->data.Name);
        QCOMPARE(n->data.Name, kept);
        QCOMPARE(r.showTaken, taken);
    }

    void multiDeleteStopsAtUsedActuator()
    {
        Configuration cfg;
        twoZones(cfg);
        ActuatorNode *z1 = cfg.actuators.child(0);
        // The third actuator stands behind the used one. Without it, the test could not tell
        // stopping at the used actuator from skipping it and carrying on.
        TTreeDataAktor extra;
        extra.Index = 6;
        extra.Name = QStringLiteral("Dritter");
        z1->appendChild(extra);
        useInScene(cfg, 4);
        const DeleteOutcome out = Actuators::DeleteRegistryNodes(cfg, {z1->child(0), z1->child(1), z1->child(2)});
        // Actuator 3 goes first, 4 is in use and ends the run, and 6 is never reached. What was
        // deleted before the stop is not brought back.
        QCOMPARE(out.deleted, 1);
        QCOMPARE(out.message, QStringLiteral("Der Aktor wird momentan in der Konfiguration verwendet und kann daher nicht gelöscht werden!"));
        QVERIFY(!Model::FindActuatorByIndex(cfg.actuators, 3));
        QVERIFY(Model::FindActuatorByIndex(cfg.actuators, 4));
        QVERIFY(Model::FindActuatorByIndex(cfg.actuators, 6));
        // The focus goes to the actuator that blocked the deletion, so the message and the
        // selection refer to the same node.
        QCOMPARE(out.focus->data.Index, 4);
    }

    void zoneDeleteRefusals()
    {
        Configuration cfg;
        twoZones(cfg);
        DeleteOutcome out = Actuators::DeleteRegistryNodes(cfg, {cfg.actuators.child(1)});
        QCOMPARE(out.message, QStringLiteral("Bitte löschen Sie zunächst alle Aktoren in dieser Zone!"));
        // Emptying the zone removes the only reason for the refusal, so the same call now
        // succeeds.
        cfg.actuators.child(1)->clearChildren();
        out = Actuators::DeleteRegistryNodes(cfg, {cfg.actuators.child(1)});
        QCOMPARE(out.deleted, 1);
        // Zone 1 is the last one left by now. It is emptied first so that only the rule about the
        // last zone can refuse the deletion.
        cfg.actuators.child(0)->clearChildren();
        out = Actuators::DeleteRegistryNodes(cfg, {cfg.actuators.child(0)});
        QCOMPARE(out.message, QStringLiteral("Wenn nur eine Zone existiert, kann diese nicht gelöscht werden!"));
        QCOMPARE(Model::ZoneCount(cfg.actuators), 1);
    }

    void dragAndDrop_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("order"); // indices in tree order, zones in brackets
        // The lookup by index works for zones as well, so 1 and 2 in the dragged or target column
        // mean zones. Indices stay with their nodes when these are moved; only the order changes.
        QTest::newRow("actuator above actuator") << 4 << 3 << int(RegistryDrop::Above) << QStringLiteral("[1] 4 3 [2] 5");
        QTest::newRow("actuator below actuator, other zone") << 3 << 5 << int(RegistryDrop::Below) << QStringLiteral("[1] 4 [2] 5 3");
        // On a zone the drop position does not matter for an actuator: even with Above it becomes
        // the last child of that zone.
        QTest::newRow("actuator on zone appends") << 5 << 1 << int(RegistryDrop::Above) << QStringLiteral("[1] 3 4 5 [2]");
        // A zone cannot become the child of another zone. Dropped on actuator 4, zone 2 is placed
        // before zone 1, which contains that actuator.
        QTest::newRow("zone on actuator: before its zone") << 2 << 4 << int(RegistryDrop::On) << QStringLiteral("[2] 5 [1] 3 4");
        QTest::newRow("zone below zone") << 1 << 2 << int(RegistryDrop::Below) << QStringLiteral("[2] 5 [1] 3 4");
    }
    void dragAndDrop()
    {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(int, pos);
        QFETCH(QString, order);
        Configuration cfg;
        twoZones(cfg);
        QVERIFY(Actuators::MoveRegistryNode(cfg.actuators, *Model::FindActuatorByIndex(cfg.actuators, dragged),
                                 *Model::FindActuatorByIndex(cfg.actuators, target), RegistryDrop(pos)));
        QStringList seen;
        // The walk visits a zone before its actuators, which gives strings such as "[1] 4 3 [2]
        // 5". Returning true keeps the walk going.
        cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
            seen << (n.data.isZone() ? QStringLiteral("[%1]").arg(n.data.Index) : QString::number(n.data.Index));
            return true;
        });
        QCOMPARE(seen.join(QLatin1Char(' ')), order);
    }

    void zoneExportImportGivesNewIndices()
    {
        Configuration cfg;
        twoZones(cfg);
        // The name is given without an extension, and the helper has to add ".hbz".
        const QString path = Model::ZoneFilePathFor(m_dir.filePath(QStringLiteral("wohnen")));
        QVERIFY(path.endsWith(QLatin1String(".hbz")));
        QVERIFY(Model::SaveZoneFile(path, cfg, *cfg.actuators.child(0)));
        QString error;
        // Imports into the same configuration the zone came from, so every saved index is already
        // taken and has to be replaced.
        ActuatorNode *z = Model::AppendImportedZone(cfg.actuators, Model::ReadZoneFile(path, &error));
        QVERIFY2(z, qPrintable(error));
        QCOMPARE(Model::ZoneCount(cfg.actuators), 3);
        // Indices 1 to 5 are in use, so the zone gets 6 and its two actuators 7 and 8, in their
        // old order.
        QCOMPARE(z->data.Index, 6);
        QCOMPARE(z->child(0)->data.Index, 7);
        QCOMPARE(z->child(1)->data.Index, 8);
        // Only the indices are renewed. The device ID stays 0x112233 although actuator 3 still has
        // it, so importing does not apply the duplicate check used when adding from a page.
        QCOMPARE(z->child(0)->data.DeviceId, 0x112233);
        // A broken file is refused and says so.
        QFile bad(m_dir.filePath(QStringLiteral("bad.hbz")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The length of 11 has to be given, because the data contains zero bytes and a QByteArray
        // built from the bare literal would end at the first one.
        bad.write(QByteArray("\x5b\0\0\0garbage", 11));
        // Closing writes out the buffered bytes, so the reader sees the full content.
        bad.close();
        QVERIFY(!Model::ReadZoneFile(bad.fileName(), &error));
        QCOMPARE(error, QStringLiteral("Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!"));
    }

    void snapshotRestoresExactly()
    {
        Configuration cfg;
        twoZones(cfg);
        // The scene uses actuator 3, which leaves actuator 4 free to be deleted further down.
        // Using 4 here would make that deletion fail.
        useInScene(cfg, 3);
        const QByteArray before = Model::SaveConfigurationToBytes(cfg);
        QVERIFY(Actuators::SaveManagerSnapshot(cfg, m_dir.path()));
        // Changes the configuration in three ways, by adding, deleting and clearing the scenes, so
        // the snapshot has to bring back both trees.
        Actuators::AddFromPage(cfg, [] { PageValues v; v.page = ManagerPage::AlexaBell; return v; }(), {}, nullptr, fixedRandom);
        Actuators::DeleteRegistryNodes(cfg, {Model::FindActuatorByIndex(cfg.actuators, 4)});
        cfg.scenes.clearChildren();
        // Makes sure the changes really show in the saved bytes. Otherwise the last comparison
        // would hold even if restoring did nothing.
        QVERIFY(Model::SaveConfigurationToBytes(cfg) != before);
        QVERIFY(Actuators::RestoreManagerSnapshot(cfg, m_dir.path()));
        QCOMPARE(Model::SaveConfigurationToBytes(cfg), before);
    }

    void receivedCodes_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("fields");
        // The fields column lists what the page should show afterwards, as text and in the order
        // the test reads it for that page. Here 0x847 gives the ID 0846, with house 1 and channel
        // 2.
        QTest::newRow("rfit with address switches") << "rfit" << quint64(0x847) << int(ManagerPage::Trust)
                                                    << QStringList{"0846", "1", "2", "switches"};
        // The low byte of the value is not part of the ID: 0x3A974510 becomes 3A974500. Channel -1
        // has to replace whatever the list showed before.
        QTest::newRow("rfit self-learning") << "rfit" << quint64(0x3A974510) << int(ManagerPage::Trust)
                                            << QStringList{"3A974500", "16", "-1", "-"};
        // The upper three bytes are the ID A1B2C3, so group 2 and channel 5 both come from the low
        // byte 0xA8.
        QTest::newRow("rfin") << "rfin" << quint64(0xA1B2C3A8) << int(ManagerPage::Gira) << QStringList{"A1B2C3", "2", "5"};
        // The last byte is dropped. Of the remaining 0x1234567A, the lowest hex digit A is channel
        // 10 and the other seven digits are the ID.
        QTest::newRow("rfro") << "rfro" << quint64(0x1234567A00) << int(ManagerPage::Romotec) << QStringList{"1234567", "10"};
        QTest::newRow("rffs") << "rffs" << quint64(0x11223300) << int(ManagerPage::FS20) << QStringList{Model::Fs20CodeText(0x112233)};
    }
    void receivedCodes()
    {
        QFETCH(QString, word);
        QFETCH(quint64, value);
        QFETCH(int, page);
        QFETCH(QStringList, fields);
        PageValues v; // whatever the lists showed before
        // Starts with values that no row expects, so a field that the received code fails to
        // overwrite is noticed.
        v.trustHouse = 5;
        v.trustChannel = 9;
        QCOMPARE(Actuators::ApplyReceivedCode(v, word, value), page);
        if (page == ManagerPage::Trust)
            QCOMPARE((QStringList{v.trustDeviceId, QString::number(v.trustHouse), QString::number(v.trustChannel),
                                  v.trustAddressSwitch ? "switches" : "-"}),
                     fields);
        if (page == ManagerPage::Gira)
            QCOMPARE((QStringList{v.giraId, QString::number(v.giraGroup), QString::number(v.giraChannel)}), fields);
        if (page == ManagerPage::Romotec)
            QCOMPARE((QStringList{v.romotecId, QString::number(v.romotecChannel)}), fields);
        if (page == ManagerPage::FS20)
            QCOMPARE(QStringList{v.fs20Code}, fields);
    }

    void siroTakesThreeDifferentCodes()
    {
        PageValues v;
        // Feeds five codes of which two are repeats. A repeated code must not take up the next
        // field, so the three different ones land in up, stop and down in the order they arrive.
        for (quint64 c : {0xAA01ull, 0xAA01ull, 0xAA02ull, 0xAA02ull, 0xAA03ull})
            Actuators::ApplyReceivedCode(v, QStringLiteral("rfsi"), c);
        QCOMPARE((QStringList{v.siroUp, v.siroStop, v.siroDown}), (QStringList{"AA01", "AA02", "AA03"}));
        QVERIFY(Actuators::SiroCodesComplete(v));
        QString found;
        // Uses the same page values for another kind of code. The optional last argument receives
        // the text to display, and the siren ID is filled as well.
        QCOMPARE(Actuators::ApplyReceivedCode(v, QStringLiteral("rfsr"), 0xABCDEF, &found), int(ManagerPage::Olympia));
        QCOMPARE(found, QStringLiteral("Gerät gefunden! [ABCDEF]"));
        QCOMPARE(v.sirenId, QStringLiteral("ABCDEF"));
    }

    // Each row gives the exact command text, the number of passes and the pause. The record is the
    // same in every row, so differences in the text come from protocol and kind alone.
    void teachInPlans_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("pause");
        QTest::newRow("IT register") << int(ActProto::IT) << int(TeachKind::Register)
                                     << "cmd=typ,it,did,974500,aid,3,acmd,1,lrn,1,seq,15" << 5 << 100;
        QTest::newRow("IT clear") << int(ActProto::IT) << int(TeachKind::ClearMemory)
                                  << "cmd=typ,it,did,974500,aid,3,acmd,7,lrn,1,seq,15" << 5 << 100;
        QTest::newRow("FS20 unregister") << int(ActProto::FS20) << int(TeachKind::Unregister)
                                         << "cmd=typ,fs,did,974500,acmd,8,seq,3" << 5 << 0;
        // The channel in the text is the record's Address, 7. In the GIRA row below, Address is
        // sent as hc and SubAddress, 2, as ch.
        QTest::newRow("Uniroll register") << int(ActProto::Uniroll) << int(TeachKind::Register) << "cmd=typ,uni,ch,7,acmd,1,seq,6" << 5 << 0;
        QTest::newRow("GIRA unregister") << int(ActProto::Gira) << int(TeachKind::Unregister)
                                         << "cmd=typ,in,did,974500,aid,3,hc,7,ch,2,acmd,3,seq,10" << 5 << 0;
        QTest::newRow("Somfy unregister") << int(ActProto::Somfy) << int(TeachKind::Unregister)
                                          << "cmd=typ,som,did,974500,aid,3,acmd,4,seq,60" << 1 << 0;
        QTest::newRow("Romotec register") << int(ActProto::Romotec) << int(TeachKind::Register)
                                          << "cmd=typ,rom,did,974500,aid,3,acmd,3,seq,4" << 1 << 0;
        // A plan with empty text and zero passes stands for nothing to send, and a caller has to
        // expect it for some pairs of protocol and kind.
        QTest::newRow("Olympia remote: nothing sent") << int(ActProto::OlympiaRemote) << int(TeachKind::Register) << "" << 0 << 0;
        QTest::newRow("Uniroll has no unregister") << int(ActProto::Uniroll) << int(TeachKind::Unregister) << "" << 0 << 0;
    }
    void teachInPlans()
    {
        QFETCH(int, protocol);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, passes);
        QFETCH(int, pause);
        TTreeDataAktor a;
        a.Protocol = quint8(protocol);
        // The ID appears in the command text as hex without a prefix, 974500, and the record index
        // 3 appears as aid.
        a.DeviceId = 0x974500;
        a.Index = 3;
        a.Address = 7;
        a.SubAddress = 2;
        const TeachInPlan p = Actuators::PlanTeachIn(a, TeachKind(kind));
        QCOMPARE(p.text, text);
        QCOMPARE(p.passes, passes);
        QCOMPARE(p.pauseMs, pause);
        // The tick length depends on the protocol alone, so it is checked in the rows with empty
        // plans too.
        QCOMPARE(p.tickMs, protocol == ActProto::Somfy ? 50 : 80);
        QCOMPARE(p.warnOnlySomeActuators, kind == int(TeachKind::ClearMemory));
    }

    void teachInMenu_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<qint64>("deviceId");
        QTest::addColumn<QString>("entries"); // register unregister clear toggle
        QTest::newRow("FS20") << int(ActProto::FS20) << qint64(1) << "1101";
        // Pins the limit for IT: an ID of 4096 still offers only toggling, while 4097 offers all
        // four entries.
        QTest::newRow("IT small") << int(ActProto::IT) << qint64(4096) << "0001";
        QTest::newRow("IT large") << int(ActProto::IT) << qint64(4097) << "1111";
        QTest::newRow("Uniroll") << int(ActProto::Uniroll) << qint64(0) << "1001";
        QTest::newRow("Romotec") << int(ActProto::Romotec) << qint64(0) << "1100";
        QTest::newRow("Olympia remote") << int(ActProto::OlympiaRemote) << qint64(0) << "1000";
        QTest::newRow("Sonos") << int(ActProto::Sonos) << qint64(0) << "0000";
    }
    void teachInMenu()
    {
        QFETCH(int, protocol);
        QFETCH(qint64, deviceId);
        QFETCH(QString, entries);
        TTreeDataAktor a;
        a.Protocol = quint8(protocol);
        a.DeviceId = deviceId;
        const TeachInEntries e = Actuators::TeachInMenuState(a);
        // Each flag prints as 0 or 1, so the joined text lines up with the four-digit column:
        // register, unregister, clear, toggle.
        const QString got = QString::number(e.registerOn) + QString::number(e.unregisterOn) + QString::number(e.clearOn)
            + QString::number(e.toggleOn);
        QCOMPARE(got, entries);
    }

    void inputRules()
    {
        // The first argument is the text so far and the second the key about to be added. "192.16"
        // may take an 8, but "192.168" may not take a 1, because a part has at most three digits.
        QVERIFY(Actuators::AcceptAddressKey(QStringLiteral("192.16"), QLatin1Char('8')));
        QVERIFY(!Actuators::AcceptAddressKey(QStringLiteral("192.168"), QLatin1Char('1')));
        // A fourth dot would begin a fifth part, so it is refused.
        QVERIFY(!Actuators::AcceptAddressKey(QStringLiteral("1.2.3.4"), QLatin1Char('.')));
        QVERIFY(!Actuators::AcceptAddressKey(QStringLiteral("1.2"), QLatin1Char('x')));
        QVERIFY(!Actuators::AcceptNonZeroHexKey(QLatin1Char('0')));
        QVERIFY(Actuators::AcceptNonZeroHexKey(QLatin1Char('f')));
        QCOMPARE(Actuators::TrustDeviceIdText(1, 2, true), QStringLiteral("0846"));
        // Without address switches the result is the bare 974500, the same six digits that end the
        // IT device IDs in the fixture.
        QCOMPARE(Actuators::TrustDeviceIdText(0, -1, false), QStringLiteral("974500"));
        int h = 0, g = 0, s = 0;
        // Writes the three numbers into the field text and reads them back, so both functions have
        // to agree on the same layout.
        QVERIFY(Actuators::Fs20FieldParts(Actuators::Fs20FieldText(4711, 3, 12), &h, &g, &s));
        QCOMPARE((QList<int>{h, g, s}), (QList<int>{4711, 3, 12}));
        // Underscores mark places not yet filled in. Such a text is refused, and the three outputs
        // should not be used after a false result.
        QVERIFY(!Actuators::Fs20FieldParts(QStringLiteral("1234____-____"), &h, &g, &s));
    }

private:
    // Holds the settings folder, the zone files and the snapshot, and is removed together with the
    // test object. It has to be a member so that it outlives the single tests.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestManagerOps)
#include "test_manager_ops.moc"
