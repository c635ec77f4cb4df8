// Page filling: placeholders, scene buttons, registry and JSON zone blocks, sliders,
// cameras, the marker table and the channel labels, on small hand-made configurations.
#include "generate/WebPages.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray CRLF = "\r\n";

// Appends the scene and returns the stored node, so a test can still set groupPartner or hideWeb
// on it. The defaults describe an active manual scene, the kind that gets a button in the scene
// table.
SceneNode *addScene(Configuration &cfg, quint8 number, const QString &text, bool active = true,
                    quint8 kind = nkManual)
{
    TTreeData d;
    d.kind = kind;
    d.sceneNumber = number;
    d.text = text;
    d.active = active;
    return cfg.scenes.appendChild(d);
}

// The sensor goes into the zone's SubAddress, the field that decides which channel label the zone
// supplies. With sensor 3 the zone's name becomes the label of channel 3.
ActuatorNode *addZone(Configuration &cfg, qint32 index, const QString &name, quint8 sensor = 0)
{
    ActuatorNode *z = cfg.actuators.appendChild(Model::NewZoneNode(index, name));
    z->data.SubAddress = sensor;
    return z;
}

// Builds an actuator whose fields carry recognisable values, so an expected command can be worked
// out by hand: Address 3, SubAddress 2, and codes that end in the index, such as C12 and C22 for
// index 2. Button2 stays empty, which makes the key-based protocols show one button until a test
// sets it.
ActuatorNode *addActuator(ActuatorNode *zone, qint32 index, quint8 protocol, quint8 switchType,
                          const QString &name = QStringLiteral("A"))
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = protocol;
    a.SwitchType = switchType;
    a.Name = name;
    // The id appears in commands as hexadecimal, so index 2 gives 0x974502 and shows up as
    // "did,974502".
    a.DeviceId = 0x974500 + index;
    a.Address = 3;
    a.SubAddress = 2;
    a.SonosIP = QStringLiteral("127.0.0.9");
    a.Code1 = QStringLiteral("C1") + QString::number(index);
    a.Code2 = QStringLiteral("C2") + QString::number(index);
    a.Code3 = QStringLiteral("C3") + QString::number(index);
    a.Url1 = QStringLiteral("http://127.0.0.1:8081");
    a.Button1 = QStringLiteral("An");
    return zone->appendChild(a);
}

// Reduces one control group to tokens: D/S:caption:command for double and single buttons,
// "br", "close" for "</td></tr></table>", "/tr" and "/table", "slider[:class]" for a slider.
QStringList tokens(const QString &html)
{
    QStringList out;
    // Captures 1 to 4 are the caption, the command, the class of a double button and the extra
    // class of a slider. The alternative with the full table end also consumes its "</table>", so
    // that tag does not come out a second time as "/table". Buttons that write their class before
    // the type, as scene and JSON buttons do, are not matched. Text that matches no alternative is
    // skipped silently, so a caller has to check the surrounding markup itself.
    static const QRegularExpression piece(
        QStringLiteral("<input type=\"submit\" value=\"([^\"]*)\" onclick=\"request\\('([^']*)'\\)\"( class=\"dblbtn\")?>"
                       "|<br>(?:\r\n)?|</td></tr></table>(?:\r\n)?|</td></tr>\r\n|</table>\r\n"
                       "|<div class=\"myslider( inslider| volslider)?\">"));
    auto it = piece.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString all = m.captured(0);
        if (all.startsWith(QLatin1String("<input")))
            out << (m.captured(3).isEmpty() ? QStringLiteral("S:") : QStringLiteral("D:")) + m.captured(1)
                    + QLatin1Char(':') + m.captured(2);
        else if (all.startsWith(QLatin1String("<br>")))
            out << QStringLiteral("br");
        else if (all.startsWith(QLatin1String("</td></tr></table>")))
            out << QStringLiteral("close");
        else if (all.startsWith(QLatin1String("</td></tr>")))
            out << QStringLiteral("/tr");
        else if (all.startsWith(QLatin1String("</table>")))
            out << QStringLiteral("/table");
        else
            out << QStringLiteral("slider") + (m.captured(4).isEmpty() ? QString() : QLatin1Char(':') + m.captured(4).trimmed());
    }
    return out;
}

// Inputs shared by the tests: a loopback host for the command encoder and, unless given, empty
// folders. A test changes further members on the returned copy.
PageInputs inputs(const QString &programFolder = {}, const QString &workFolder = {})
{
    PageInputs in;
    in.programFolder = programFolder;
    in.workFolder = workFolder;
    in.encoder.selectedHost = QStringLiteral("127.0.0.1");
    return in;
}

// Builds the zone blocks with a counter of its own that starts at 0, so the first visible zone has
// the id 1 on each call and results do not depend on earlier calls.
QString zonesOf(const Configuration &cfg, int theme = 1, const PageInputs &in = inputs())
{
    int counter = 0;
    return QString::fromUtf8(Generate::RegistryZoneBlocks(cfg, theme, in, counter));
}

// QVERIFY returns from the function it stands in, so this helper must return void. A failed open
// is recorded as a test failure, but the calling test carries on. The file is closed when f goes
// out of scope, so its bytes are on disk before the caller reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Lets callers pass nested paths such as "Theme 2/pic/wohnen.jpg" without creating the folders
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every placeholder of the page templates once, between markers that show where it was.
const QByteArray kAllPlaceholders =
    "<a>Szenen_label</a><b>[title]</b><c>[scenes]</c><d>[json]</d><e>[zones]</e><f>http://myip</f>"
    "<g>Marker_label</g><h>Sprit_label</h><i>[noanim]</i><j>[showfuel]</j>"
    "<k>[chlb0][chlb1][chlb2][chlb3][chlb4][chlb5][chlb6][chlb7][chlb8][chlb9][chlb10][chlb11]</k>"
    "<l>[markers]</l>";

// A small configuration in which the text at one place (scene, zone, actuator, button,
// marker, title or dynamic-DNS address) is `text`.
void fillNamed(Configuration &cfg, const QString &place, const QString &text, PageInputs &in)
{
    // Gives the tested text for the one chosen place and the ordinary text for the others, so two
    // configurations filled for the same place differ in that text alone.
    auto at = [&](const char *p, const char *other) {
        return place == QLatin1String(p) ? text : QString::fromUtf8(other);
    };
    // The page title is the file name without folder and extension: "/home/u/Haus.hbc" gives
    // "Haus". A title text must therefore not contain a slash.
    cfg.fileName = QStringLiteral("/home/u/") + at("title", "Haus") + QStringLiteral(".hbc");
    addScene(cfg, 1, at("scene", "Licht"));
    // Sensor 3 makes the zone's name appear twice in a full page, in the zone heading and as the
    // label for [chlb3].
    ActuatorNode *z = addZone(cfg, 1, at("zone", "Wohnen"), 3);
    addActuator(z, 2, ActProto::FS20, 0, at("actuator", "Lampe"));
    // An infrared actuator is used because its captions come from Button1 and Button2, while the
    // FS20 actuator above has fixed captions. That gives the "button" place somewhere to show.
    ActuatorNode *ir = addActuator(z, 3, ActProto::IR, 0, "TV");
    ir->data.Button1 = at("button", "Taste");
    ir->data.Button2 = QStringLiteral("Aus");
    cfg.markers[0].markerName = at("marker", "Alarm");
    in.dynDnsAddress = at("dyndns", "http://gw.example.invalid");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name, which reads them by column name with QFETCH. The tests build their own
// Configuration and page state, so they can run alone or in any order.
class TestWebPages : public QObject
{
    Q_OBJECT
private slots:
    // The pages of one generation share the zone blocks (built once per theme): each page is
    // the same as when built on its own, and the zone ids count on over the pages.
    void sharedZoneBlocksGiveTheSamePages_data()
    {
        QTest::addColumn<bool>("large");
        QTest::newRow("sample") << false;
        QTest::newRow("large") << true;
    }
    void sharedZoneBlocksGiveTheSamePages()
    {
        QFETCH(bool, large);
        Configuration cfg;
        if (large)
            BuildLargeConfiguration(cfg);
        else
            Model::BuildSampleConfiguration(cfg);
        // The template holds nothing but the zone blocks, so a difference between the two pages
        // can come only from them.
        const QByteArray templ = "<z>[zones]</z>";
        PageInputs own = inputs();
        PageInputs shared = inputs();
        ZoneBlockCache cache;
        // The cache is handed over as a pointer and has to outlive the calls that use it. The
        // inputs in own get no cache and serve as the reference.
        shared.zoneBlocks = &cache;
        // Two separate states, because FillPageText moves the zone counter. With one shared state
        // the second call would start at higher ids and the pages could not be equal.
        PageRunState ownState, sharedState;
        int zones = 0;
        // The pages of a transfer: three of the chosen theme, then the cloud page (theme 2).
        for (const int theme : {1, 1, 1, 2, 2}) {
            // The ids of this page run from before + 1 up to the counter's value afterwards. With
            // three zones, the first page has 1 to 3 and the second 4 to 6.
            const int before = ownState.zoneCounter;
            const QByteArray page = Generate::FillPageText(templ, theme, cfg, own, ownState);
            // From the second page of a theme on, cached blocks may be reused, but their ids must
            // still be those of the current page. Equality with the page built on its own proves
            // both the text and the numbering.
            QCOMPARE(Generate::FillPageText(templ, theme, cfg, shared, sharedState), page);
            QCOMPARE(sharedState.zoneCounter, ownState.zoneCounter);
            zones = ownState.zoneCounter - before;
            QVERIFY(page.contains("<div class=\"zoneHead\" id=\"" + QByteArray::number(before + 1) + "\" "));
            QVERIFY(page.contains("<div class=\"zoneHead\" id=\"" + QByteArray::number(ownState.zoneCounter) + "\" "));
        }
        // Guards against an empty comparison: a configuration without zones would make the pages
        // equal without testing the cache.
        QVERIFY(zones >= (large ? 50 : 3));
        // The cache remembers one theme. After the sequence 1, 1, 1, 2, 2 it must have been
        // rebuilt for theme 2, since the zone markup differs between themes.
        QCOMPARE(cache.theme, 2);
    }

    void templateWithoutPlaceholdersIsUnchanged()
    {
        Configuration cfg;
        addZone(cfg, 1, "Wohnzimmer");
        addZone(cfg, 2, "Küche");
        // The hidden zone must neither appear nor take an id, which is why the counter grows by
        // two and not by three.
        ActuatorNode *hidden = addZone(cfg, 3, "Versteckt");
        hidden->data.HideWeb = true;
        // The bytes FC and E4 are not valid UTF-8, so the template must pass through as raw bytes
        // and not be decoded and encoded again. "[scene]" and "[zone ]" are near misses of real
        // placeholders, and "~x~" shows that a gateway variable written in the template itself
        // stays as it is.
        QByteArray templ("<html>\xFC\xE4 nothing here [scene] [zone ] ~x~</html>\r\n");
        PageRunState state;
        state.zoneCounter = 5;
        QCOMPARE(Generate::FillPageText(templ, 1, cfg, inputs(), state), templ);
        // The counter advances by the visible zones even though the template has no [zones]: 5
        // plus 2 gives 7. Skipping the zone work for such a page would change the ids on the pages
        // that follow.
        QCOMPARE(state.zoneCounter, 7);
        // The counter keeps counting on the next page.
        const QByteArray page = Generate::FillPageText("[zones]", 1, cfg, inputs(), state);
        // The counter is raised before an id is written, so a start value of 7 gives the first
        // zone the id 8.
        QVERIFY(page.startsWith("<div class=\"zoneHead\" id=\"8\" >"));
        QCOMPARE(state.zoneCounter, 9);
    }

    void placeholderCaseRules()
    {
        // Covers which placeholders are recognised in any letter case and which are not. [markers]
        // is the exception: it must be in lower case, and just its first occurrence is replaced.
        Configuration cfg;
        cfg.fileName = QStringLiteral("/home/u/Mein Haus.hbc");
        addScene(cfg, 1, "Alles aus");
        PageInputs in = inputs();
        in.dynDnsAddress = QStringLiteral("http://0004a3123456.example.invalid");
        in.noAnimations = true;
        PageRunState state;
        const QByteArray page = Generate::FillPageText(
            "[Scenes]|[MARKERS]|[markers]|[markers]|[TITLE]|szenen_LABEL|HTTP://MYIP/x|[noanim][showfuel]|"
            "Marker_label|Sprit_label|[chlb0]|[chlb11]|[CHLB5]",
            1, cfg, in, state);
        // The "|" separates the thirteen results, which works as long as no generated block
        // contains that character.
        const QList<QByteArray> parts = page.split('|');
        QCOMPARE(parts.size(), 13);
        QVERIFY(parts[0].startsWith("<table width=\"100%\"><tr><td>Alles aus</td>"));
        QCOMPARE(parts[1], QByteArray("[MARKERS]"));
        QVERIFY(parts[2].startsWith("<table><tr><td id=0 "));
        QCOMPARE(parts[3], QByteArray("[markers]")); // only the first one
        // Folder and extension are removed, while the blank inside the name stays.
        QCOMPARE(parts[4], QByteArray("Mein Haus"));
        QCOMPARE(parts[5], QByteArray("Szenen"));
        QCOMPARE(parts[6], QByteArray("http://0004a3123456.example.invalid/x"));
        // Two placeholders side by side: "1" because noAnimations was set, and "0" because the
        // fuel display was left at its default.
        QCOMPARE(parts[7], QByteArray("10"));
        QCOMPARE(parts[8], QByteArray("Marker"));
        QCOMPARE(parts[9], QByteArray("Spritmonitor"));
        // No zone is assigned to a channel here, so the fallback names appear: "Intern" for 0,
        // "OWM" for 11 and "Kanal" plus the number for channel 5.
        QCOMPARE(parts[10], QByteArray("Intern"));
        QCOMPARE(parts[11], QByteArray("OWM"));
        QCOMPARE(parts[12], QByteArray("Kanal 5"));
    }

    // Texts from the configuration are put into the page as they are (escaped), never read
    // as placeholders: a zone called "[markers]" must not take the marker table, a caption
    // "~fwver~" must not become a value the gateway fills in when it serves the page.
    void insertedTextsAreNotPlaceholders_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // Each text is a placeholder, or contains some, in a spelling the filler may recognise.
        // [MARKERS] and [Zones] cover the case rules, and the last entry has two placeholders
        // inside other text.
        QStringList texts{"Szenen_label", "[title]", "[scenes]", "[json]", "[zones]", "http://myip",
                          "Marker_label", "Sprit_label", "[noanim]", "[showfuel]", "[markers]",
                          "[MARKERS]", "[Zones]", "x [scenes][markers] y"};
        for (int i = 0; i < 12; ++i)
            texts << QStringLiteral("[chlb%1]").arg(i);
        // Seven places with 26 texts give 182 combinations. One is left out for the title, and
        // seven rows with gateway variables are added, which makes 188 rows.
        for (const char *place : {"scene", "zone", "actuator", "button", "marker", "title", "dyndns"}) {
            for (const QString &t : texts) {
                if (QLatin1String(place) == QLatin1String("title") && t.contains(QLatin1Char('/')))
                    continue; // not a file name
                // The escaped form equals the text because HTML escaping leaves brackets, slashes
                // and underscores alone.
                QTest::addRow("%s %s", place, qPrintable(t)) << place << t << t;
            }
            // The tilde is the character that has to change: as the entity &#126; the browser
            // still shows it, but the text no longer has the form of a gateway variable.
            QTest::addRow("%s gateway variable", place)
                << place << "~fwver~ ~temp0~" << "&#126;fwver&#126; &#126;temp0&#126;";
        }
    }
    // Fills the page twice, first with a harmless token at the chosen place and then with the
    // tested text. If the text is inserted without being interpreted, both pages are the same
    // apart from that one spot.
    void insertedTextsAreNotPlaceholders()
    {
        QFETCH(QString, place);
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QTemporaryDir prog;
        // One JSON zone, so that [json] also yields a block that could wrongly be inserted
        // elsewhere.
        writeFile(prog.filePath("mk3.json"), R"({"zonelist":[{"level":"main","zone":"Keller","linelist":[]}]})");
        const QString token = QStringLiteral("Qx9Token");
        PageInputs plainIn = inputs(prog.path());
        Configuration plainCfg;
        fillNamed(plainCfg, place, token, plainIn);
        PageRunState plainState;
        const QByteArray plain = Generate::FillPageText(kAllPlaceholders, 1, plainCfg, plainIn, plainState);
        // Makes sure the token really reached the page. If it were missing, the replacement below
        // would do nothing and the comparison would say nothing about this place.
        QCOMPARE(plain.count(token.toUtf8()), place == QLatin1String("zone") ? 2 : 1); // zone: also channel 3

        // The second run starts from a new configuration and a new state, since reusing the first
        // would add the scene and the zone again and continue the ids.
        PageInputs in = inputs(prog.path());
        Configuration cfg;
        fillNamed(cfg, place, text, in);
        PageRunState state;
        const QByteArray page = Generate::FillPageText(kAllPlaceholders, 1, cfg, in, state);
        // The same page, with the text in the token's place.
        QByteArray expected = plain;
        expected.replace(token.toUtf8(), escaped.toUtf8());
        QCOMPARE(page, expected);
        // Each generated block is there once, in the template's place.
        QCOMPARE(page.count("<table width=\"100%\">"), 1);
        // The JSON block comes first and takes the id before raising the counter: id 0, counter 1.
        // The configuration's zone raises the counter before taking its id, so it gets 2. Changing
        // the order in which the two blocks are filled would change both ids.
        QCOMPARE(page.count("<div class=\"zoneHead\" id=\"0\"><div></div><div class=\"zoneTitle\">Keller"), 1);
        QCOMPARE(page.count("<div class=\"zoneHead\" id=\"2\" >"), 1);
        QCOMPARE(page.count("<table><tr><td id=0 "), 1);
        // The opening marker directly before the block shows that it stands at its own placeholder
        // and not inside an inserted text.
        QVERIFY(page.indexOf("<c><table width=\"100%\">") >= 0);
        QVERIFY(page.indexOf("<e><div class=\"zoneHead\" id=\"2\" >") >= 0);
        QVERIFY(page.indexOf("<l><table><tr><td id=0 ") >= 0);
        // The template contains no tilde, so one found here would have come from an inserted text
        // that was not escaped.
        QVERIFY(!page.contains('~'));
        QCOMPARE(state.zoneCounter, 2);
    }

    // Commands are script strings: a "~" in them is written as an escape the script reads
    // as "~", so the gateway finds no variable in the page.
    void gatewayVariablesInCommands()
    {
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        ActuatorNode *lan = addActuator(z, 2, ActProto::Lan, 0, "Web");
        // The GET request is sent with its encoding switched off, so the address stands in the
        // command as written, and the page step alone has to deal with the tildes.
        lan->data.Method1 = LanMethod::HttpGet;
        lan->data.NoEncode1 = true;
        lan->data.Url1 = QStringLiteral("http://127.0.0.1/~fwver~");
        ActuatorNode *sonos = addActuator(z, 3, ActProto::Sonos, 0, "Radio");
        sonos->data.SonosIP = QStringLiteral("127.0.0.9~temp~");
        const QString html = zonesOf(cfg);
        // Searches the whole output, which includes captions, button commands and the slider
        // script of the Sonos actuator.
        QVERIFY(!html.contains(QLatin1Char('~')));
        // Takes the command from the encoder itself and checks that the tildes are still in it.
        // The escaping therefore belongs to writing the page, and the command as such stays
        // unchanged.
        const QString cmd = EncodeActuator(lan->data, inputs().encoder).at(Slot::On);
        QVERIFY2(cmd.contains(QLatin1String("~fwver~")), qPrintable(cmd));
        QString inPage = cmd;
        // The page gets a backslash followed by x7E. The script engine turns that back into a
        // tilde when it reads the string, so the request is the same as the original command.
        inPage.replace(QLatin1Char('~'), QLatin1String("\\x7E"));
        QVERIFY(html.contains(QStringLiteral("onclick=\"request('") + inPage + QStringLiteral("')\">")));
        // The semicolon after the bracket points to the volume slider's script, because button
        // commands here end with a quotation mark. Commands inside a script block need the escape
        // just as those in attributes do.
        QVERIFY(html.contains(QLatin1String(",ip,127.0.0.9\\x7Etemp\\x7E');")));
        // The two escapes are not interchangeable. A browser does not decode an HTML entity inside
        // a script block, and a script escape in ordinary page text would be shown literally.
        QCOMPARE(Generate::JsStringEscape(QStringLiteral("a~b")), QStringLiteral("a\\x7Eb"));
        QCOMPARE(Generate::HtmlEscape(QStringLiteral("a~b")), QStringLiteral("a&#126;b"));
    }

    // "myip" in a camera address is still the gateway's dynamic-DNS address, and only there.
    void cameraAddressOnlyTakesDynDns()
    {
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        // The name and the address both contain "myip". The address has it in capitals, so the
        // replacement there must ignore letter case, and it also carries a placeholder that must
        // survive.
        addActuator(z, 2, ActProto::IPCamera, 0, "http://myip")->data.Code1 = QStringLiteral("MYIP:81/[markers]");
        PageInputs in = inputs();
        in.dynDnsAddress = QStringLiteral("http://abc.example.invalid");
        PageRunState st;
        const QByteArray page = Generate::FillPageText("[zones]|[markers]", 1, cfg, in, st);
        QVERIFY(page.contains("<td>http://myip</td>"));
        QVERIFY(page.contains("<a href=\"http://abc.example.invalid:81/[markers]\" data-lightbox"));
        // The marker table appears after the separator, so the "[markers]" inside the camera
        // address did not use up the one replacement.
        QVERIFY(page.contains("|<table><tr><td id=0 "));
    }

    void sceneButtons()
    {
        Configuration cfg;
        // Scenes 4 and 5 name each other as partners but are not neighbours, since scene 7 lies
        // between them. The pair is written as one row at the place of the first partner, and
        // scene 5 gets no row of its own later.
        SceneNode *on = addScene(cfg, 4, "Licht EIN");
        on->data.groupPartner = 5;
        addScene(cfg, 7, "");
        SceneNode *off = addScene(cfg, 5, "Licht AUS");
        off->data.groupPartner = 4;
        // This scene and the next two are left out for different reasons: hidden from the web,
        // inactive, and started by time instead of by hand.
        addScene(cfg, 8, "Versteckt")->data.hideWeb = true;
        addScene(cfg, 9, "Inaktiv", false);
        addScene(cfg, 10, "Zeit", true, nkTimeTrigger);
        // The double blank and the trailing blank must reach the page unchanged, so the text of a
        // single scene is neither trimmed nor split.
        SceneNode *lonely = addScene(cfg, 11, "Rollo  runter ");
        lonely->data.groupPartner = 99; // partner missing: a plain row
        addScene(cfg, 12, "Tür & <b>Tor</b>");
        const QByteArray expected =
            "<table width=\"100%\">"
            "<tr><td>Licht </td><td><input class=\"scn_btn\" type=\"submit\" value=\"EIN\" onclick=\"request('man,4')\">"
            "<input class=\"scn_btn\" type=\"submit\" value=\"AUS\" onclick=\"request('man,5')\"></td></tr>\r\n"
            "<tr><td>Szene 7</td><td><input type=\"submit\" value=\"\" onclick=\"request('man,7')\"></td></tr>\r\n"
            "<tr><td>Rollo  runter </td><td><input type=\"submit\" value=\"\" onclick=\"request('man,11')\"></td></tr>\r\n"
            "<tr><td>T\xC3\xBCr &amp; &lt;b&gt;Tor&lt;/b&gt;</td><td><input type=\"submit\" value=\"\" onclick=\"request('man,12')\"></td></tr>\r\n"
            "</table>\r\n";
        // In the paired row the text is divided at the blank: "Licht " becomes the label, "EIN"
        // and "AUS" the captions. A scene without text is called "Szene" plus its number, and
        // buttons of single scenes have an empty caption. The number in "man,4" is the scene's
        // number, not its position in the list.
        QCOMPARE(Generate::SceneButtonTable(cfg), expected);
    }

    void groupedSceneLabelWithoutBlank()
    {
        // Without a blank there is nothing to divide, so the whole text becomes the button caption
        // and the label cell stays empty.
        Configuration cfg;
        addScene(cfg, 2, "Kino")->data.groupPartner = 3;
        addScene(cfg, 3, "Ende")->data.groupPartner = 2;
        QCOMPARE(Generate::SceneButtonTable(cfg),
                 QByteArray("<table width=\"100%\"><tr><td></td><td>"
                            "<input class=\"scn_btn\" type=\"submit\" value=\"Kino\" onclick=\"request('man,2')\">"
                            "<input class=\"scn_btn\" type=\"submit\" value=\"Ende\" onclick=\"request('man,3')\"></td></tr>\r\n"
                            "</table>\r\n"));
    }

    void controlGroups_data()
    {
        // The rows give protocol and switch type as plain numbers. In the expected commands did is
        // the device id in hexadecimal, 4097 being 1001, while the 3 and the 2 that follow hc, ch
        // or aid come from the fixed addresses in addActuator.
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("switchType");
        QTest::addColumn<int>("flags"); // 1 HideLongCommands, 2 HideCenterCommand, 4 Button2, 8 DeviceId 4096
        QTest::addColumn<QStringList>("expected"); // the group's tokens, commands as the page requests them
        QTest::newRow("FS20 switch") << 3 << 0 << 0 << QStringList{"D:EIN:typ,fs,did,1001,acmd,1,seq,3", "D:AUS:typ,fs,did,1001,acmd,0,seq,3", "close"};
        QTest::newRow("FS20 dimmer") << 3 << 1 << 0 << QStringList{"D:EIN:typ,fs,did,1001,acmd,1,seq,3", "D:AUS:typ,fs,did,1001,acmd,0,seq,3", "close", "slider"};
        QTest::newRow("FS20 blind") << 3 << 10 << 0 << QStringList{"D:&#9650;:typ,fs,did,1001,acmd,1,seq,3", "D:&#9660;:typ,fs,did,1001,acmd,0,seq,3", "close"};
        QTest::newRow("Trust switch") << 4 << 0 << 0 << QStringList{"D:EIN:typ,it,did,1001,aid,2,acmd,1,seq,6", "D:AUS:typ,it,did,1001,aid,2,acmd,0,seq,6", "close"};
        // The up button sends 0 and the down button 1, the reverse of the Trust switch above and
        // of the FS20 blind. The mapping depends on protocol and switch type together.
        QTest::newRow("Trust blind") << 4 << 11 << 0 << QStringList{"D:&#9650;:typ,it,did,1001,aid,2,acmd,0,seq,6", "D:&#9660;:typ,it,did,1001,aid,2,acmd,1,seq,6", "close"};
        QTest::newRow("Trust pulse") << 4 << 29 << 0 << QStringList{"S::typ,it,did,1001,aid,2,acmd,1,seq,6", "close"};
        QTest::newRow("Trust dimmer 4097") << 4 << 1 << 0 << QStringList{"D:EIN:typ,it,did,1001,aid,2,acmd,1,seq,6", "D:AUS:typ,it,did,1001,aid,2,acmd,0,seq,6", "close", "slider"};
        // The counterpart of the row above: with device id 4096 the dimmer keeps its two buttons
        // but gets no slider, while 4097 gets one.
        QTest::newRow("Trust dimmer 4096") << 4 << 1 << 8 << QStringList{"D:EIN:typ,it,did,1000,aid,2,acmd,1,seq,6", "D:AUS:typ,it,did,1000,aid,2,acmd,0,seq,6", "close"};
        QTest::newRow("Uniroll") << 7 << 10 << 0 << QStringList{"D:&#9650;:typ,uni,ch,3,acmd,0,seq,6", "D:&#9660;:typ,uni,ch,3,acmd,2,seq,6", "br", "S:&#9632;:typ,uni,ch,3,acmd,1,seq,6", "close"};
        // The GIRA groups end with a line break and a separate table end instead of the closing
        // sequence the other protocols share, hence the tokens "br" and "/table".
        QTest::newRow("GIRA switch") << 15 << 0 << 0 << QStringList{"D:EIN:typ,in,did,1001,hc,3,ch,2,acmd,1,seq,4", "D:AUS:typ,in,did,1001,hc,3,ch,2,acmd,0,seq,4", "br", "/table"};
        QTest::newRow("GIRA dimmer") << 15 << 1 << 0 << QStringList{"D:EIN:typ,in,did,1001,hc,3,ch,2,acmd,1,seq,4", "D:AUS:typ,in,did,1001,hc,3,ch,2,acmd,0,seq,4", "br", "/table", "slider:inslider"};
        QTest::newRow("GIRA blind") << 15 << 10 << 0
                                   << QStringList{"D:&#9650;:typ,in,did,1001,hc,3,ch,2,acmd,3,seq,4", "D:&#9660;:typ,in,did,1001,hc,3,ch,2,acmd,4,seq,4", "br", "D:&#9651;:typ,in,did,1001,hc,3,ch,2,acmd,1,seq,4", "D:&#9661;:typ,in,did,1001,hc,3,ch,2,acmd,0,seq,4", "/tr", "/table"};
        // The full Romotec group has three rows of buttons: long commands, short commands, and
        // stop beside the centre command.
        QTest::newRow("Romotec all") << 18 << 10 << 0
                                    << QStringList{"D:&#9650;:typ,rom,did,1001,acmd,0,seq,4", "D:&#9660;:typ,rom,did,1001,acmd,2,seq,4", "br", "D:&#9651;:typ,rom,did,1001,acmd,5,seq,4", "D:&#9661;:typ,rom,did,1001,acmd,6,seq,4", "br", "D:&#9632;:typ,rom,did,1001,acmd,1,seq,4", "D:&#9655;&#9665;:typ,rom,did,1001,acmd,7,seq,4", "close"};
        // Flags 1 and 2 together remove the second pair and the centre command. Stop then stands
        // alone, so it turns from a double into a single button, and both line breaks disappear.
        QTest::newRow("Romotec short, no centre") << 18 << 10 << 3 << QStringList{"D:&#9650;:typ,rom,did,1001,acmd,0,seq,4", "D:&#9660;:typ,rom,did,1001,acmd,2,seq,4", "S:&#9632;:typ,rom,did,1001,acmd,1,seq,4", "close"};
        // Here the three stored codes take the place of the device id: up uses C12, down C22 and
        // stop C32.
        QTest::newRow("SIRO") << 23 << 10 << 0 << QStringList{"D:&#9650;:typ,sir,did,C12,seq,8", "D:&#9660;:typ,sir,did,C22,seq,8", "br", "S:&#9632;:typ,sir,did,C32,seq,8", "close"};
        QTest::newRow("Somfy blind") << 24 << 10 << 0 << QStringList{"D:&#9650;:typ,som,did,1001,aid,2,acmd,1,seq,3", "D:&#9660;:typ,som,did,1001,aid,2,acmd,0,seq,3", "br", "S:My:typ,som,did,1001,aid,2,acmd,3,seq,3", "close"};
        QTest::newRow("Somfy switch") << 24 << 0 << 0 << QStringList{"D:EIN:typ,som,did,1001,aid,2,acmd,1,seq,3", "D:AUS:typ,som,did,1001,aid,2,acmd,0,seq,3", "close"};
        QTest::newRow("Hue lamp") << 32 << 1 << 0 << QStringList{"D:EIN:typ,put,uri,http://127.0.0.1:8081/api//lights/3/state,dta,%7B%22on%22%3A%20true%7D", "D:AUS:typ,put,uri,http://127.0.0.1:8081/api//lights/3/state,dta,%7B%22on%22%3A%20false%7D", "close", "slider"};
        QTest::newRow("Hue group") << 32 << 33 << 0 << QStringList{"D:EIN:typ,put,uri,http://127.0.0.1:8081/api//groups/3/action,dta,%7B%22on%22%3A%20true%7D", "D:AUS:typ,put,uri,http://127.0.0.1:8081/api//groups/3/action,dta,%7B%22on%22%3A%20false%7D", "close", "slider"};
        // Switching on sends a scene, while switching off is the same request as for a group. A
        // scene has no brightness to set, so no slider follows.
        QTest::newRow("Hue scene") << 32 << 29 << 0 << QStringList{"D:EIN:typ,put,uri,http://127.0.0.1:8081/api//groups/3/action,dta,%7B%22scene%22%3A%20%22%22%7D", "D:AUS:typ,put,uri,http://127.0.0.1:8081/api//groups/3/action,dta,%7B%22on%22%3A%20false%7D", "close"};
        QTest::newRow("IR one key") << 13 << 0 << 0 << QStringList{"S:An:typ,ir,seq,0,dta,C12", "close"};
        // Flag 4 gives Button2 a caption, and that alone changes the group from one single button
        // to two double ones.
        QTest::newRow("IR two keys") << 13 << 0 << 4 << QStringList{"D:An:typ,ir,seq,0,dta,C12", "D:Aus:typ,ir,seq,0,dta,C22", "close"};
        // LAN commands are percent-encoded as a whole by default, so the commas appear as %2C. The
        // second command ends after "uri" because addActuator fills Url1 but not Url2.
        QTest::newRow("LAN two keys") << 17 << 0 << 4 << QStringList{"D:An:typ%2Cget%2Curi%2Chttp%3A%2F%2F127.0.0.1%3A8081", "D:Aus:typ%2Cget%2Curi%2C", "close"};
        QTest::newRow("433 MHz one key") << 19 << 0 << 0 << QStringList{"S:An:typ,rf4,seq,0,dta,C12", "close"};
        QTest::newRow("868 MHz two keys") << 20 << 0 << 4 << QStringList{"D:An:typ,rf8,seq,0,dta,C12", "D:Aus:typ,rf8,seq,0,dta,C22", "close"};
        QTest::newRow("Homematic two keys") << 25 << 0 << 4 << QStringList{"D:An:typ,rfh,dta,C12", "D:Aus:typ,rfh,dta,C22", "close"};
        QTest::newRow("PC command") << 31 << 0 << 0 << QStringList{"S:An:typ,pc,aid,2,acmd,1", "close"};
        QTest::newRow("doorbell") << 28 << 0 << 0 << QStringList{"S::typ,db,did,2", "close"};
        QTest::newRow("Sonos") << 12 << 0 << 0
                              << QStringList{"D:&#9632;:typ,son,cmd,pause,ip,127.0.0.9,aid,2", "D:&#9655;:typ,son,cmd,play,ip,127.0.0.9,aid,2", "br", "D:&#9665;&#9665;:typ,son,cmd,prev,ip,127.0.0.9,aid,2", "D:&#9655;&#9655;:typ,son,cmd,next,ip,127.0.0.9,aid,2", "close", "slider:volslider"};
        QTest::newRow("Olympia siren") << 22 << 0 << 0 << QStringList{"D:EIN:typ,ol,did,0,acmd,1", "D:AUS:typ,ol,did,0,acmd,0", "close"};
        QTest::newRow("Olympia remote") << 27 << 0 << 0 << QStringList{"D:EIN:typ,ol,did,1001,acmd,3", "D:AUS:typ,ol,did,1001,acmd,2", "close"};
        // A protocol without controls still has to close its table, otherwise the following groups
        // would end up inside it.
        QTest::newRow("IKEA (no content)") << 6 << 0 << 0 << QStringList{"close"};
    }
    void controlGroups()
    {
        QFETCH(int, protocol);
        QFETCH(int, switchType);
        QFETCH(int, flags);
        QFETCH(QStringList, expected);
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        ActuatorNode *a = addActuator(z, 2, quint8(protocol), quint8(switchType), "Lampe");
        // The flags column packs four switches into one number. A value of 3 hides both the long
        // and the centre commands.
        a->data.HideLongCommands = flags & 1;
        a->data.HideCenterCommand = flags & 2;
        if (flags & 4)
            a->data.Button2 = QStringLiteral("Aus");
        // Replaces the id set by addActuator, because the table needs the two values on either
        // side of the limit for Trust dimmers.
        a->data.DeviceId = (flags & 8) ? 4096 : 4097;
        const QString html = zonesOf(cfg);
        // Cuts off the zone heading. With one zone and one actuator, the rest is exactly this
        // actuator's group and the end of the block.
        const QString group = html.section(QStringLiteral("<div class=\"zoneBlock\">\r\n"), 1);
        // The name cell has no further attributes, since the actuator is not linked to a marker.
        // These two checks around the token comparison cover markup that tokens() ignores.
        QVERIFY(group.startsWith(QLatin1String("<table><tr>\r\n<td>Lampe</td>\r\n<td>")));
        QCOMPARE(tokens(group), expected);
        QVERIFY(group.endsWith(QLatin1String("</div>\r\n")));
    }

    void fs20DimmerSliderSlots()
    {
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        addActuator(z, 2, ActProto::FS20, ActSwitch::Dimmer);
        addActuator(z, 3, ActProto::IT, ActSwitch::Dimmer);
        const QString html = zonesOf(cfg);
        // Position 16: slot 26, the on command; position 1: slot 11, the level command with
        // the actuator's index.
        QVERIFY(html.contains(QStringLiteral("case 16: request('typ,fs,did,974502,acmd,1,seq,3');break;\r\n")));
        // Positions 1 to 15 send their own number as the level, so together with position 16 for
        // plain "on" the slider covers its range of 1 to 16.
        QVERIFY(html.contains(QStringLiteral("case 1: request('typ,fs,did,974502,aid,2,acmd,5,lvl,1,seq,3');break;\r\n")));
        QVERIFY(html.contains(QStringLiteral("case 15: request('typ,fs,did,974502,aid,2,acmd,5,lvl,15,seq,3');break;\r\n")));
        // The first slider of the page is slider0, the next slider1; FS20 reads its own id,
        // Trust the changed element.
        QVERIFY(html.contains("<div class=\"myslider\"><div id=\"slider0\"></div></div><script>\r\nvar slider0last;\r\n$(function()\t{\r\n"
                              "$('#slider0').noUiSlider({start: 8, animate: \"true\", behaviour: \"none\",range: {'min': 1,'max': 16},serialization:{lower:[toolTip]}});\r\n"
                              "$('#slider0').on({change: function(){\r\nif (slider0last != Math.round($(this).val())) {\r\n"
                              "slider0last = Math.round($(this).val());\r\nswitch(Math.round($('#slider0').val())) {\r\n"));
        // The second dimmer continues the slider numbering. Element ids and script variables share
        // that number and would collide if it began again for each actuator.
        QVERIFY(html.contains("slider1last = Math.round($(this).val());\r\nswitch(Math.round($(this).val())) {\r\n"));
        QVERIFY(html.contains("}}}});});</script>\r\n</div>\r\n"));
    }

    void otherSliders()
    {
        Configuration cfg;
        cfg.markers[2].markerOnColor = 0x0000FF;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        ActuatorNode *gira = addActuator(z, 5, ActProto::Gira, ActSwitch::Dimmer);
        gira->data.DeviceId = 0x1234;
        ActuatorNode *hue = addActuator(z, 6, ActProto::Hue, ActSwitch::Dimmer);
        ActuatorNode *sonos = addActuator(z, 7, ActProto::Sonos, 0);
        // An actuator's Marker counts from 1 and the markers array from 0, so 3 means markers[2],
        // and the volume command contains "smk,2".
        sonos->data.Marker = 3;
        const QString html = zonesOf(cfg);
        // The sign of the slider value picks the command and its amount becomes the seq value: -3
        // sends acmd 13 with seq 3, and +3 sends acmd 12 with seq 3. At 0 nothing is sent.
        QVERIFY(html.contains("if (Math.round($(this).val()) < 0) {request('typ,in,did,1234,aid,5,hc,3,ch,2,acmd,13,seq,' + Math.abs(Math.round($(this).val())))}\r\n"
                              "else if (Math.round($(this).val()) > 0) {request('typ,in,did,1234,aid,5,hc,3,ch,2,acmd,12,seq,' + Math.abs(Math.round($(this).val())))};\r\n"
                              "}});});</script>\r\n"));
        // The expected command is taken from the encoder. It must contain "xxx", the mark that the
        // page's script replaces with the brightness.
        const QString slot9 = EncodeActuator(hue->data, inputs().encoder).at(9);
        QVERIFY(slot9.contains(QLatin1String("xxx")));
        // The script scales the position by 2.54 before inserting it, so 50 becomes 127 and 100
        // becomes 254. The last position is remembered so that an unchanged value does not send
        // the command again.
        QVERIFY(html.contains(QStringLiteral("slidepos = Math.round($(this).val());\r\nif (slider1last != slidepos) {\r\nslider1last = slidepos;\r\ncmd = '")
                              + slot9 + QStringLiteral("';\r\ncmd = cmd.replace(\"xxx\",Math.round(slidepos * 2.54));\r\nrequest(cmd);}}})});</script>\r\n")));
        // The Sonos slider is the third on the page and therefore slider2. The numbering runs
        // across the protocols in the order of the actuators.
        QVERIFY(html.contains("<div class=\"myslider volslider\"><div id=\"slider2\"></div></div><script>\r\n"));
        QVERIFY(html.contains("request('typ,son,cmd,vol,lvl,' + Math.round($('#slider2').val()) + ',aid,7,ip,127.0.0.9,smk,2,1');\r\n}}});});</script>\r\n"));
        QVERIFY(html.contains("{start: 20, animate: \"true\", behaviour: \"none\",range: {'min': 0,'max': 100}"));
    }

    void statusAttributes()
    {
        Configuration cfg;
        // The lowest byte of a colour value is red, so the bytes are turned round for the page:
        // 0x3020F0 becomes #F02030, and 0x0A0B0C becomes #0C0B0A.
        cfg.markers[3].markerOnColor = 0x3020F0;  // red F0, green 20, blue 30
        cfg.markers[3].markerOffColor = 0x0A0B0C;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        // Marker 4 is markers[3], and the cell's id "tdm3" uses the index counted from 0.
        addActuator(z, 2, ActProto::FS20, 0, "L")->data.Marker = 4;
        QVERIFY(zonesOf(cfg, 1).contains(
            "<td id=\"tdm3\" data-aon=\"#F02030 0%,#dcdcdc 50%,#c8c8c8 100%\" data-aoff=\"#0C0B0A 0%,#dcdcdc 50%,#c8c8c8 100%\">L</td>\r\n"));
        // Theme 2 uses the same id and the same colours but another gradient, with an angle and
        // transparent stops. This is one reason why zone blocks cannot be shared between themes.
        QVERIFY(zonesOf(cfg, 2).contains(
            "<td id=\"tdm3\" data-aon=\"145deg, #F02030 10%,rgba(0,0,0,0) 70%,rgba(0,0,0,0) 100%\" "
            "data-aoff=\"145deg, #0C0B0A 10%,rgba(0,0,0,0) 70%,rgba(0,0,0,0) 100%\">L</td>\r\n"));
    }

    void zoneHeadsAndHiddenActuators()
    {
        QTemporaryDir prog, work;
        // The blocks are built below with theme number 1, and the picture is still found in the
        // folder "Theme 2/pic".
        writeFile(prog.filePath("Theme 2/pic/wohnen.jpg"), "JPEGDATA");
        writeFile(prog.filePath("Theme 2/secret.txt"), "do not copy");
        Configuration cfg;
        // "%zone%1" and "%actuator%2" are stored default names. In the page they become "Zone 1"
        // and "Aktor 2".
        ActuatorNode *z = addZone(cfg, 1, "%zone%1", ZoneSensor::Internal);
        z->data.Background = QStringLiteral("wohnen.jpg");
        addActuator(z, 2, ActProto::FS20, 0, "%actuator%2");
        addActuator(z, 3, ActProto::FS20, 0, "Hidden")->data.HideWeb = true;
        ActuatorNode *z2 = addZone(cfg, 4, "Flur");
        // Seen from the pic folder, this name leads to the text file written above, so the path
        // does exist and the check below is meaningful.
        z2->data.Background = QStringLiteral("../secret.txt");
        const QString html = zonesOf(cfg, 1, inputs(prog.path(), work.path()));
        // The internal sensor shows up as channel 11 in data-ch. The picture is named by its bare
        // file name because the file is copied directly into the work folder.
        QVERIFY(html.startsWith("<div class=\"zoneHead\" id=\"1\"  data-pic=\"wohnen.jpg\"><div></div><div class=\"zoneTitle\">Zone 1</div>"
                                "<img><div class=\"ztemp\" data-ch=\"11\"></div></div>\r\n<div class=\"zoneBlock\">\r\n"
                                "<table><tr>\r\n<td>Aktor 2</td>\r\n"));
        QVERIFY(!html.contains("Hidden"));
        // The name still appears in the heading as it was entered. It is the copying that is left
        // out for a name with a path.
        QVERIFY(html.contains("<div class=\"zoneHead\" id=\"2\"  data-pic=\"../secret.txt\"><div></div><div class=\"zoneTitle\">Flur</div>"));
        // A zone without actuators still gets its block, opened and closed.
        QVERIFY(html.endsWith("<div class=\"zoneBlock\">\r\n</div>\r\n"));
        QFile copied(work.filePath("wohnen.jpg"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("JPEGDATA"));
        // A picture name that points elsewhere is not followed.
        QVERIFY(!QFile::exists(QDir(work.path()).filePath("../secret.txt")));
        // The listing proves that nothing but the valid picture arrived in the work folder,
        // whatever name it might have been given.
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList({"wohnen.jpg"}));
    }

    void cameras_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<bool>("tiles");
        // "1+2" means one camera and two empty cells. A tiled row is always filled up to three
        // cells, so four cameras give "3+0" and "1+2".
        QTest::addColumn<QStringList>("rows"); // per table: number of camera cells + padding cells
        QTest::addColumn<int>("hidden");       // camera left out of the web interface, or -1
        QTest::newRow("three tiled") << 3 << true << QStringList({"3+0"}) << -1;
        QTest::newRow("four tiled") << 4 << true << QStringList({"3+0", "1+2"}) << -1;
        QTest::newRow("two tiled") << 2 << true << QStringList({"2+1"}) << -1;
        // Without tiles each camera has a table of its own and no padding is needed.
        QTest::newRow("untiled") << 2 << false << QStringList({"1+0", "1+0"}) << -1;
        // A hidden camera is no cell: the row before it is closed, not left open for it.
        QTest::newRow("hidden last camera") << 3 << true << QStringList({"2+1"}) << 2;
        QTest::newRow("hidden middle camera") << 3 << true << QStringList({"2+1"}) << 1;
    }
    void cameras()
    {
        QFETCH(int, cameras);
        QFETCH(bool, tiles);
        QFETCH(QStringList, rows);
        QFETCH(int, hidden);
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        for (int i = 0; i < cameras; ++i) {
            ActuatorNode *cam = addActuator(z, 10 + i, ActProto::IPCamera, 0, QStringLiteral("Cam%1").arg(i));
            cam->data.Code1 = QStringLiteral("myip:80%1/snap.jpg").arg(i);
            // The value -1 equals no index, so in those rows no camera is hidden.
            cam->data.HideWeb = i == hidden;
        }
        // An actuator of another kind after the cameras. An unfinished camera row has to be padded
        // and closed before it, and its table marks the end of the text examined below.
        addActuator(z, 30, ActProto::FS20, 0, "After");
        PageInputs in = inputs();
        in.cameraTiles = tiles;
        const QString html = zonesOf(cfg, 1, in);
        // Keeps what lies between the start of the block and the table of "After", which is the
        // camera tables alone.
        const QString block = html.section(QStringLiteral("<div class=\"zoneBlock\">\r\n"), 1).section(QStringLiteral("<table><tr>\r\n<td>After"), 0, 0);
        QStringList got;
        // Splitting at the table end gives one part per table, and the empty part after the last
        // one is dropped. A row left open would merge with the next table and change the counts.
        for (const QString &t : block.split(QStringLiteral("</tr></table>\r\n"), Qt::SkipEmptyParts)) {
            QVERIFY(t.startsWith(QLatin1String("<table><tr>\r\n")));
            got << QStringLiteral("%1+%2").arg(t.count(QLatin1String("data-lightbox=\"ipcam\""))).arg(t.count(QLatin1String("<td class=\"act_cam3\"></td>")));
        }
        QCOMPARE(got, rows);
        if (tiles)
            QVERIFY(html.contains("<td class=\"act_cam act_cam3\"><a href=\"http://myip:800/snap.jpg\" data-lightbox=\"ipcam\"><img class=\"ipcam\"></a></td>\r\n"));
        else
            QVERIFY(html.contains("<table><tr>\r\n<td>Cam0</td>\r\n<td class=\"act_cam\"><a href=\"http://myip:800/snap.jpg\" data-lightbox=\"ipcam\"><img class=\"ipcam\"></a></td>\r\n</tr></table>\r\n"));
    }

    void cameraAddressGetsDynDns()
    {
        Configuration cfg;
        ActuatorNode *z = addZone(cfg, 1, "Z");
        // Port and path behind "myip" are kept, and the scheme comes from the dynamic-DNS address,
        // so it must not be added a second time.
        addActuator(z, 2, ActProto::IPCamera, 0)->data.Code1 = QStringLiteral("myip:8080/video");
        PageInputs in = inputs();
        in.dynDnsAddress = QStringLiteral("http://abc.example.invalid");
        PageRunState st;
        QVERIFY(Generate::FillPageText("[zones]", 1, cfg, in, st).contains("<a href=\"http://abc.example.invalid:8080/video\""));
    }

    void markerTable()
    {
        Configuration cfg;
        cfg.markers[0].markerName = QStringLiteral("Alarm");
        // A hidden marker leaves a gap in the ids: marker 0 is followed by 2. The ids are array
        // positions, so they must not be renumbered.
        cfg.markers[1].markerHidden = true;
        cfg.markers[2].markerName = QStringLiteral("%actuator%7 an");
        // Turning this off removes the data-touch attribute altogether and does not write it with
        // another value.
        cfg.markers[2].markerTouchToggle = false;
        // Setting the on colour alone writes both colours to the page, the off colour with its
        // default value.
        cfg.markers[4].markerOnColor = 0xFF;
        cfg.markers[4].markerName = QStringLiteral("Rot <1>");
        const QString html = QString::fromUtf8(Generate::MarkerTable(cfg));
        // A row holds four shown markers, so the new row starts before id 5 and not before id 4.
        // Markers without a name are called "Marker" plus the index counted from 1. Cells are not
        // closed explicitly, which HTML allows.
        QVERIFY(html.startsWith("<table><tr><td id=0  data-touch=\"1\">Alarm\r\n<td id=2 >Aktor 7 an\r\n"
                                "<td id=3  data-touch=\"1\">Marker 4\r\n<td id=4 data-con=\"#FF0000\" data-coff=\"#91FFAA\" data-touch=\"1\">Rot &lt;1&gt;\r\n"
                                "<tr><td id=5  data-touch=\"1\">Marker 6\r\n"));
        QVERIFY(html.endsWith("<td id=63  data-touch=\"1\">Marker 64</table>\r\n"));
        // 63 cells at four per row make 15 full rows and one with three cells, 16 in total.
        QCOMPARE(html.count("<tr>"), 16); // 63 shown markers
        cfg.hideUnnamedMarkers = true;
        // The three named markers remain and keep their ids 0, 2 and 4. Here a line break stands
        // before the table end, whereas the full table has none after marker 64.
        QCOMPARE(Generate::MarkerTable(cfg), QByteArray("<table><tr><td id=0  data-touch=\"1\">Alarm\r\n<td id=2 >Aktor 7 an\r\n"
                                              "<td id=4 data-con=\"#FF0000\" data-coff=\"#91FFAA\" data-touch=\"1\">Rot &lt;1&gt;\r\n</table>\r\n"));
    }

    void jsonZoneBlocks()
    {
        const QByteArray json = R"({"zonelist":[
          {"level":"main","zone":"Wohnen","linelist":[
             {"line":"TV","cmdlist":[{"cmd":"An","cmdline":"typ,ir,dta,1"},{"cmd":"Aus","cmdline":"typ,ir,dta,2"}]},
             {"line":"Licht","cmdlist":[{"cmd":"Toggle","cmdline":"typ,it,did,1,acmd,2"}]}]},
          {"level":"sub","zone":"Receiver","linelist":[
             {"line":"Volume","cmdlist":[{"cmd":"+","cmdline":"typ,in,did,05,hc,1,ch,2,acmd,12,seq,4"}]}]},
          {"level":"sub","zone":"Beamer","linelist":[
             {"line":"Lautst\u00e4rke VOLUME","cmdlist":[
                {"cmd":"+++","cmdline":"typ,ir,seq,1,dta,0000,006D,6FF0,0022"},
                {"cmd":"---","cmdline":"typ,ir,seq,1,dta,0000,006D,6FF1,0023"},
                {"cmd":"+","cmdline":"typ,ir,seq,1,dta,0000,006D,6FF2,0024"}]}]},
          {"level":"main","zone":"K\u00fcche","linelist":[]}]})";
        // A start value other than 0 shows that numbering continues. The two main zones take the
        // ids 3 and 4, the sub zones take none, and the counter ends at 5.
        int counter = 3;
        QByteArray out;
        QVERIFY(Generate::JsonZoneBlocks(json, counter, &out));
        QCOMPARE(counter, 5);
        const QString html = QString::fromUtf8(out);
        // A line with two commands gets double buttons, a line with one command a single button.
        // Sub zones lie inside the block of their main zone. The "Volume" line also gets a slider
        // whose numbering starts at 1000, well apart from the sliders of the configured zones,
        // which start at 0. From its command the final seq value is dropped, since the slider
        // supplies it.
        const QString expected = QStringLiteral(
            "<div class=\"zoneHead\" id=\"3\"><div></div><div class=\"zoneTitle\">Wohnen</div><img></div><div class=\"zoneBlock\">"
            "<table><tr><td>TV</td><td><input class=\"dblbtn\" type=\"submit\" value=\"An\" onclick=\"request('typ,ir,dta,1');\">"
            "<input class=\"dblbtn\" type=\"submit\" value=\"Aus\" onclick=\"request('typ,ir,dta,2');\"></td></tr></table>"
            "<table><tr><td>Licht</td><td><input type=\"submit\" value=\"Toggle\" onclick=\"request('typ,it,did,1,acmd,2');\"></td></tr></table>"
            "<div class=\"zoneHeadsub\"><div></div><div class=\"zoneTitle\">Receiver</div><img></div><div class=\"zoneBlocksub\">"
            "<table><tr><td>Volume</td><td><input type=\"submit\" value=\"+\" onclick=\"request('typ,in,did,05,hc,1,ch,2,acmd,12,seq,4');\"></td></tr></table>"
            "<div class=\"myslider inslider\"><div id=\"slider1000\"></div></div><script>$(function()\t{"
            "$('#slider1000').noUiSlider({start: 0, animate: \"true\", behaviour: \"none\",range: {'min': -12,'max': 12},serialization:{lower:[toolTip]}});"
            "$('#slider1000').on({change: function(){"
            "if (Math.round($(this).val()) < 0) {request('typ,in,did,05,hc,1,ch,2,acmd,12,seq,' + Math.abs(Math.round($(this).val())))} "
            "else if (Math.round($(this).val()) > 0) {request('typ,in,did,05,hc,1,ch,2,acmd,13,seq,' + Math.abs(Math.round($(this).val())))};"
            "}});});</script>"
            "</div>"
            "<div class=\"zoneHeadsub\"><div></div><div class=\"zoneTitle\">Beamer</div><img></div><div class=\"zoneBlocksub\">");
        QVERIFY2(html.startsWith(expected), qPrintable(html.left(expected.size() + 40)));
        // The line is recognised as a volume line although the word is in capitals and follows
        // other text. As its commands are infrared, it gets another script than the "typ,in" line
        // before it.
        QVERIFY(html.contains("<div class=\"myslider inslider\"><div id=\"slider1001\"></div></div><script>$(function()\t{\r\n"));
        QVERIFY(html.contains("var volPlus = \"typ,ir,seq,1,dta,0000,006D,6FF\";\r\nvar volMinus = \"typ,ir,seq,1,dta,0000,006D,6FF\";\r\n"));
        QVERIFY(html.contains("if (Math.round($(this).val()) < 0) request(volMinus);\r\nelse if (Math.round($(this).val()) > 0) request(volPlus);\r\n}});});</script>\r\n"));
        // Sub block closed, then the main block (the next element is main), then the last main.
        QVERIFY(html.endsWith("}});});</script>\r\n</div></div>"
                              "<div class=\"zoneHead\" id=\"4\"><div></div><div class=\"zoneTitle\">K\u00fcche</div><img></div><div class=\"zoneBlock\"></div>"));
        // Counts the tags over the whole output, because a block closed too seldom or too often
        // would shift everything after it into the wrong zone.
        QCOMPARE(html.count("<div"), html.count("</div>"));
    }

    void jsonFilesAndInvalidFile()
    {
        QTemporaryDir prog;
        // Only mk3.json exists at first, which shows that a missing mk4.json is not an error and
        // produces no message.
        writeFile(prog.filePath("mk3.json"), R"({"zonelist":[{"level":"main","zone":"A","linelist":[]}]})");
        int counter = 0;
        QStringList messages;
        // Unlike the configured zones, a JSON zone takes the counter's value first and raises it
        // afterwards, so the id is 0 and the counter ends at 1.
        QCOMPARE(Generate::AllJsonZoneBlocks(prog.path(), counter, &messages),
                 QByteArray("<div class=\"zoneHead\" id=\"0\"><div></div><div class=\"zoneTitle\">A</div><img></div><div class=\"zoneBlock\"></div>"));
        QCOMPARE(counter, 1);
        QVERIFY(messages.isEmpty());
        // Windows code page instead of UTF-8 is read too.
        writeFile(prog.filePath("mk4.json"), "{\"zonelist\":[{\"level\":\"main\",\"zone\":\"K\xFC\x63he\",\"linelist\":[]}]}");
        // The single byte FC is not valid UTF-8, so the file is read in the Windows code page and
        // written out as the UTF-8 bytes C3 BC. The "c" is spelled \x63 because a plain c after a
        // hex escape would count as another hex digit.
        QVERIFY(Generate::AllJsonZoneBlocks(prog.path(), counter, &messages).contains("K\xC3\xBC\x63he"));
        // An invalid second file discards the first file's blocks too.
        writeFile(prog.filePath("mk4.json"), R"({"zones":[]})");
        QCOMPARE(Generate::AllJsonZoneBlocks(prog.path(), counter, &messages), QByteArray());
        // Exactly one entry also shows that the earlier reading in the Windows code page left no
        // message.
        QCOMPARE(messages, QStringList({QString::fromUtf8(kInvalidJsonMessage)}));
        // This text breaks off and cannot be parsed at all, while the one above was valid JSON
        // without a "zonelist". Both count as invalid.
        writeFile(prog.filePath("mk3.json"), "{\"zonelist\": [");
        messages.clear();
        PageRunState st;
        Configuration cfg;
        PageInputs in = inputs(prog.path());
        // An invalid description empties its placeholder but does not stop the page from being
        // filled.
        QCOMPARE(Generate::FillPageText("<[json]>", 1, cfg, in, st), QByteArray("<>"));
        // Both files are invalid at this point, yet there is one message: reading ends at the
        // first failure.
        QCOMPARE(st.messages.size(), 1);
    }

    // The descriptions shipped beside the program are valid and add no zones of their own.
    void shippedZoneDescriptions()
    {
        const QString prog = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
        // The folder depends on the installation, so the test is skipped and not failed when the
        // variable is missing.
        if (prog.isEmpty())
            QSKIP("HARBIX_PROGRAM_DIR is not set");
        for (const char *name : {"mk3.json", "mk4.json"}) {
            QFile f(QDir(prog).filePath(QLatin1String(name)));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            int counter = 7;
            // The initial "x" shows that a successful call clears the output even when there is
            // nothing to write.
            QByteArray out("x");
            QVERIFY2(Generate::JsonZoneBlocks(f.readAll(), counter, &out), name);
            QCOMPARE(out, QByteArray());
            QCOMPARE(counter, 7);
        }
    }

    void channelLabels()
    {
        Configuration cfg;
        addZone(cfg, 1, "Wohnen", ZoneSensor::Internal);
        addZone(cfg, 2, "Bad", 3);
        // Two zones use sensor 3. The label check below expects the first one, so the order of the
        // zones decides.
        addZone(cfg, 3, "Zweites Bad", 3);
        // The zone with the weather sensor supplies the label of channel 11, and its stored
        // default name is turned into "Zone 4" here too.
        addZone(cfg, 4, "%zone%4", ZoneSensor::Weather);
        QCOMPARE(Generate::ChannelLabel(cfg, 0), QStringLiteral("Wohnen"));
        QCOMPARE(Generate::ChannelLabel(cfg, 3), QStringLiteral("Bad"));
        QCOMPARE(Generate::ChannelLabel(cfg, 11), QStringLiteral("Zone 4"));
        QCOMPARE(Generate::ChannelLabel(cfg, 5), QStringLiteral("Kanal 5"));
        cfg.actuators.clearChildren();
        // Without a zone the channel falls back to its fixed name.
        QCOMPARE(Generate::ChannelLabel(cfg, 11), QStringLiteral("OWM"));
    }

    void fillFileInPlace()
    {
        QTemporaryDir dir;
        Configuration cfg;
        addScene(cfg, 1, "Eins");
        const QString path = dir.filePath("index.htm");
        writeFile(path, "<h1>[title]</h1>[scenes]");
        PageRunState st;
        QString err;
        // The template is read from and written back to the same path, so a second run would find
        // no placeholders left to fill.
        QVERIFY(Generate::FillPageTemplate(path, 1, cfg, inputs(), st, &err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The heading is empty because this configuration has no file name, and the title is
        // derived from that.
        QVERIFY(f.readAll().startsWith("<h1></h1><table width=\"100%\"><tr><td>Eins</td>"));
        // A missing page counts as success and is not created, so a caller may go through a list
        // of pages without checking first which ones exist.
        QVERIFY(Generate::FillPageTemplate(dir.filePath("missing.htm"), 1, cfg, inputs(), st, &err));
        QVERIFY(!QFile::exists(dir.filePath("missing.htm")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after this class because the class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWebPages)
#include "test_webpages.moc"
