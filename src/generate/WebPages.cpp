// '+' chains build their text in one allocation (a page holds tens of thousands of them).
#define QT_USE_QSTRINGBUILDER
#include "generate/WebPages.h"

#include "actuators/MakeTable.h"
#include "base/AppPaths.h"
#include "base/CheckedWrite.h"
#include "base/Cp1252.h"
#include "base/Translate.h"
#include "generate/CommandSets.h"
#include "generate/TextEscape.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace {

// Every line the page generators finish themselves ends in CR LF, and the text is gathered as
// UTF-16 and turned into UTF-8 at the end of each generator.
const QString kCrLf = QStringLiteral("\r\n");
// Closes the cell, row and table that ZoneWriter::actuator opens for a control group. Sliders are
// appended after it, so they stand below the table and not in the button cell.
const QString kClose = QStringLiteral("</td></tr></table>\r\n");
// Zone description files larger than this are not read (they are a few kB).
constexpr qint64 kMaxJsonFileSize = 16 * 1024 * 1024;

// These are finished HTML character references and must reach a button through Caption::raw.
// Caption::text would turn the leading ampersand into its own reference, and the button would show
// the digits instead of the arrow.
const QString kUp = QStringLiteral("&#9650;");
const QString kDown = QStringLiteral("&#9660;");
const QString kUpOutline = QStringLiteral("&#9651;");
const QString kDownOutline = QStringLiteral("&#9661;");
const QString kStop = QStringLiteral("&#9632;");
const QString kPlay = QStringLiteral("&#9655;");
const QString kCenter = QStringLiteral("&#9655;&#9665;");
const QString kPrev = QStringLiteral("&#9665;&#9665;");
const QString kNext = QStringLiteral("&#9655;&#9655;");

// Takes 64 bits so that int values, marker numbers and channel numbers all fit without a cast.
QString num(qint64 v) { return QString::number(v); }

// A command inside onclick="request('...')": a JS string first, then an attribute value.
QString attrCommand(const QString &cmd) { return Generate::HtmlEscape(Generate::JsStringEscape(cmd)); }

// A command inside a <script> block.
QString scriptCommand(const QString &cmd)
{
    // A browser ends a script block at the first closing script tag, even inside a JS string, so
    // the slash after "<" gets a backslash, which JS drops again. This must come after
    // JsStringEscape, which would otherwise double that backslash. HtmlEscape is left out because
    // character references are not decoded inside a script block.
    QString s = Generate::JsStringEscape(cmd);
    s.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return s;
}

// Captions are either the fixed character references above (written as they are) or
// texts (escaped).
struct Caption
{
    // Markup that is ready to be written: appendButton puts it into the value attribute unchanged,
    // so the choice between text and raw is the one place where a caption gets escaped.
    QString html;
    static Caption text(const QString &t) { return {Generate::HtmlEscape(t)}; }
    static Caption raw(const QString &r) { return {r}; }
};

// Takes the command unescaped and lets attrCommand do both layers. For a command a"b the JS step
// gives a\"b and the HTML step gives a\&quot;b; the browser undoes them in reverse order and
// request receives a"b. dbl adds the class for buttons that share a line with another one.
void appendButton(QString &out, const Caption &caption, const QString &cmd, bool dbl)
{
    out += QStringLiteral("<input type=\"submit\" value=\"") + caption.html
        + QStringLiteral("\" onclick=\"request('") + attrCommand(cmd)
        + (dbl ? QStringLiteral("')\" class=\"dblbtn\">") : QStringLiteral("')\">"));
}

bool isPlainFileName(const QString &name)
{
    // Rejecting both separators keeps the name inside one folder on every platform, and rejecting
    // the colon rules out Windows drive prefixes such as "C:x". The names "." and ".." have no
    // separator and need their own test.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':'));
}

// A missing or unreadable picture is not reported: the page then shows the zone without it.
// A copy that cannot be written (full disk, unwritable folder) is an error like any other
// generated file: false with the user's message, and no cut copy stays behind.
// Written directly: the working folder is rebuilt on every transfer, and QFile::copy would
// flush every copy to disk.
bool copyPicture(const QString &src, const QString &dst, QString *message)
{
    QFile in(src);
    // The isFile test keeps a folder of that name out as well. Returning true here means "nothing
    // to report", not "copied".
    if (!QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly))
        return true;
    // readAll returns what it has got when a read fails half way, so the error state is checked
    // before anything is written; otherwise a cut picture would be copied as if it were whole.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return true;
    QFile out(dst);
    // A target that cannot be opened for writing may still be deletable, so it is removed and
    // opened once more. The message is taken from the second attempt.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(dst);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *message = Base::WriteFailureMessage(dst, out.errorString());
            return false;
        }
    }
    return Base::WriteOrRemove(out, bytes, message);
}

// The id goes into the script unescaped and must therefore be a generated one such as "slider3".
// With ("slider3", 8, 1, 16) the slider stands at 8 and runs from 1 to 16. toolTip is a name the
// page's own script has to define.
QString noUiSliderLine(const QString &id, int start, int min, int max)
{
    return QStringLiteral("$('#") + id + QStringLiteral("').noUiSlider({start: ") + num(start)
        + QStringLiteral(", animate: \"true\", behaviour: \"none\",range: {'min': ") + num(min)
        + QStringLiteral(",'max': ") + num(max)
        + QStringLiteral("},serialization:{lower:[toolTip]}});");
}

// Both forms run the same 16 cases and differ in how the emitted switch reads the slider: Fs20
// looks it up by its id, Trust uses the element the event fired on.
enum class DimForm { Fs20, Trust };

// Writes a slider and a handler with one ready command per level, so the page needs no knowledge
// of the protocol. The handler remembers the last level in a page-wide variable named after the
// slider, which is why ids must differ within a page; a change event that rounds to the same level
// sends nothing.
void levelSlider(QString &o, const QString &s, const TCmdSet &set, DimForm form)
{
    o += QStringLiteral("<div class=\"myslider\"><div id=\"") + s + QStringLiteral("\"></div></div><script>") + kCrLf;
    o += QStringLiteral("var ") + s + QStringLiteral("last;") + kCrLf;
    o += QStringLiteral("$(function()\t{") + kCrLf;
    o += noUiSliderLine(s, 8, 1, 16) + kCrLf;
    o += QStringLiteral("$('#") + s + QStringLiteral("').on({change: function(){") + kCrLf;
    o += QStringLiteral("if (") + s + QStringLiteral("last != Math.round($(this).val())) {") + kCrLf;
    o += s + QStringLiteral("last = Math.round($(this).val());") + kCrLf;
    if (form == DimForm::Fs20)
        o += QStringLiteral("switch(Math.round($('#") + s + QStringLiteral("').val())) {") + kCrLf;
    else
        o += QStringLiteral("switch(Math.round($(this).val())) {") + kCrLf;
    // Slots are addressed relative to Level0: slider value 16 requests the command in slot Level0
    // + 16, value 1 the one in Level0 + 1. Level0 itself is not offered, in line with the slider's
    // minimum of 1.
    for (int n = 16; n >= 1; --n)
        o += QStringLiteral("case ") + num(n) + QStringLiteral(": request('")
            + scriptCommand(set[Slot::Level0 + n]) + QStringLiteral("');break;") + kCrLf;
    o += QStringLiteral("}}}});});</script>") + kCrLf;
}

// Works in relative steps instead of levels. The slider rests at 0 in a range of -12 to 12; the
// sign picks one of two commands and the distance becomes its last number. Moving to -5 sends the
// text with "acmd,13,seq,5", moving to 5 the one with "acmd,12,seq,5", and 0 sends nothing.
void giraSlider(QString &o, const QString &s, const TTreeDataAktor &a)
{
    // The part both directions have in common. It ends without a comma because the two strings
    // built from it start with one.
    const QString head = QStringLiteral("typ,in,did,") + HexMin(a.DeviceId) + QStringLiteral(",aid,")
        + num(a.Index) + QStringLiteral(",hc,") + num(a.Address) + QStringLiteral(",ch,")
        + num(a.SubAddress);
    const QString d = head + QStringLiteral(",acmd,13,seq,");
    const QString b = head + QStringLiteral(",acmd,12,seq,");
    o += QStringLiteral("<div class=\"myslider inslider\"><div id=\"") + s + QStringLiteral("\"></div></div><script>") + kCrLf;
    o += QStringLiteral("$(function()\t{") + kCrLf;
    o += noUiSliderLine(s, 0, -12, 12) + kCrLf;
    o += QStringLiteral("$('#") + s + QStringLiteral("').on({change: function(){") + kCrLf;
    o += QStringLiteral("if (Math.round($(this).val()) < 0) {request('") + scriptCommand(d)
        + QStringLiteral("' + Math.abs(Math.round($(this).val())))}") + kCrLf;
    o += QStringLiteral("else if (Math.round($(this).val()) > 0) {request('") + scriptCommand(b)
        + QStringLiteral("' + Math.abs(Math.round($(this).val())))};") + kCrLf;
    o += QStringLiteral("}});});</script>") + kCrLf;
}

// The command in slot Dim2 carries the text "xxx" where the brightness belongs, and the page's
// script fills it in when the slider moves. Anything that changes that text in the command must
// change the emitted replace call as well.
void hueSlider(QString &o, const QString &s, const TCmdSet &set)
{
    o += QStringLiteral("<div class=\"myslider\"><div id=\"") + s + QStringLiteral("\"></div></div><script>") + kCrLf;
    o += QStringLiteral("var ") + s + QStringLiteral("last;") + kCrLf;
    o += QStringLiteral("$(function()\t{") + kCrLf;
    o += noUiSliderLine(s, 8, 0, 100) + kCrLf;
    o += QStringLiteral("$('#") + s + QStringLiteral("').on({change: function(){") + kCrLf;
    o += QStringLiteral("slidepos = Math.round($(this).val());") + kCrLf;
    o += QStringLiteral("if (") + s + QStringLiteral("last != slidepos) {") + kCrLf;
    o += s + QStringLiteral("last = slidepos;") + kCrLf;
    o += QStringLiteral("cmd = '") + scriptCommand(set.at(Slot::Dim2)) + QStringLiteral("';") + kCrLf;
    // Scales percent to a range of 0 to 254: slider 100 gives 254, 50 gives 127 and 0 gives 0. cmd
    // is set afresh from the pattern on each change, so "xxx" is there to be replaced every time.
    o += QStringLiteral("cmd = cmd.replace(\"xxx\",Math.round(slidepos * 2.54));") + kCrLf;
    o += QStringLiteral("request(cmd);}}})});</script>") + kCrLf;
}

void sonosSlider(QString &o, const QString &s, const TTreeDataAktor &a)
{
    // A piece of script, not a plain command: it ends the quoted string, adds the rounded slider
    // value and opens the string again. It is placed between the quotes of request as it is;
    // escaping it as a whole would turn the inner quotes into text. The parts taken from the
    // configuration are escaped one by one instead.
    const QString v = QStringLiteral("typ,son,cmd,vol,lvl,' + Math.round($('#") + s
        + QStringLiteral("').val()) + ',aid,") + num(a.Index) + QStringLiteral(",ip,")
        + scriptCommand(a.SonosIP) + scriptCommand(Actuators::MarkerSuffix(a.Marker, 1));
    o += QStringLiteral("<div class=\"myslider volslider\"><div id=\"") + s + QStringLiteral("\"></div></div><script>") + kCrLf;
    o += QStringLiteral("var ") + s + QStringLiteral("last;") + kCrLf;
    o += QStringLiteral("$(function()\t{") + kCrLf;
    o += noUiSliderLine(s, 20, 0, 100) + kCrLf;
    o += QStringLiteral("$('#") + s + QStringLiteral("').on({change: function(){") + kCrLf;
    o += QStringLiteral("if (") + s + QStringLiteral("last != Math.round($(this).val())) {") + kCrLf;
    o += s + QStringLiteral("last = Math.round($(this).val());") + kCrLf;
    o += QStringLiteral("request('") + v + QStringLiteral("');") + kCrLf;
    o += QStringLiteral("}}});});</script>") + kCrLf;
}

// State of one page's registry blocks.
struct ZoneWriter
{
    // RegistryZoneBlocks fills the first seven members, from cfg to out, by position in a braced
    // list. A member added or moved among them changes what that list initialises.
    const Configuration &cfg;
    int theme;
    const PageInputs &in;
    int &counter; // the run's zone counter
    // Counts from 0 for each writer, which gives the ids slider0, slider1 and so on.
    // JsonZoneBlocks starts its own ids at 1000 to stay apart from these on the same page.
    int slider = 0;
    // Cells written into the camera row that is still open, 0 to 2 between calls; 0 means no row
    // is open. It stays above 0 only while the next control group to be shown is another camera.
    int tiles = 0;
    // Holds the text since the last zone id. zone moves it to pieces whenever an id is due, so it
    // is not the whole output.
    QString out;
    // The same two captions on most control groups.
    const Caption onCaption = Caption::text(Translate(QStringLiteral("EIN")));
    const Caption offCaption = Caption::text(Translate(QStringLiteral("AUS")));
    QString *writeError = nullptr; // a zone picture that could not be copied
    // The text so far as the pieces between the zone ids, and the ids.
    std::vector<QByteArray> pieces = {};
    // ids[i] belongs between pieces[i] and pieces[i + 1]. Once the closing text is pushed, pieces
    // is one longer than ids.
    std::vector<int> ids = {};

    QString nextSlider() { return QStringLiteral("slider") + num(slider++); }

    // Gives the label cell the id and the two colour texts for showing a marker's state. Marker
    // counts from 1 and the id from 0, so marker 1 becomes tdm0. A number outside 1 to
    // kMarkerCount means no marker and yields no attributes, which also guards the array access.
    QString statusAttributes(const TTreeDataAktor &a) const
    {
        if (a.Marker < 1 || a.Marker > kMarkerCount)
            return {};
        const MarkerInfo &m = cfg.markers[size_t(a.Marker - 1)];
        const QString on = Generate::HtmlColor(m.markerOnColor);
        const QString off = Generate::HtmlColor(m.markerOffColor);
        QString s = QStringLiteral(" id=\"tdm") + num(a.Marker - 1) + QLatin1Char('"');
        // The attributes hold the arguments of a colour gradient, and the themes need different
        // ones: theme 1 plain stops, the others an angle first and then a fade to transparent.
        // tail includes the closing quote of the attribute.
        if (theme == 1) {
            const QString tail = QStringLiteral(" 0%,#dcdcdc 50%,#c8c8c8 100%\"");
            s += QStringLiteral(" data-aon=\"") + on + tail + QStringLiteral(" data-aoff=\"") + off + tail;
        } else {
            const QString tail = QStringLiteral(" 10%,rgba(0,0,0,0) 70%,rgba(0,0,0,0) 100%\"");
            s += QStringLiteral(" data-aon=\"145deg, ") + on + tail + QStringLiteral(" data-aoff=\"145deg, ")
                + off + tail;
        }
        return s;
    }

    // Writes either a table per camera with its label, or picture cells without a label, three to
    // a row. In the second form a row stays open across calls, so the method has to look ahead to
    // know when to close it.
    void camera(const ActuatorNode &node, const QString &attrs, const QString &label)
    {
        // FillPageText searches for exactly this start of the link followed by "myip", so the two
        // texts must be changed together. With Code1 "myip:81/a" the search text is replaced up to
        // and including "myip", and ":81/a" stays behind the dynamic-DNS address.
        const QString link = QStringLiteral("<a href=\"http://") + Generate::HtmlEscape(node.data.Code1)
            + QStringLiteral("\" data-lightbox=\"ipcam\"><img class=\"ipcam\"></a></td>") + kCrLf;
        if (!in.cameraTiles) {
            out += QStringLiteral("<table><tr>") + kCrLf;
            out += QStringLiteral("<td") + attrs + QLatin1Char('>') + label + QStringLiteral("</td>") + kCrLf;
            out += QStringLiteral("<td class=\"act_cam\">") + link;
            out += QStringLiteral("</tr></table>") + kCrLf;
            tiles = 0;
            return;
        }
        if (tiles == 0)
            out += QStringLiteral("<table><tr>") + kCrLf;
        out += QStringLiteral("<td class=\"act_cam act_cam3\">") + link;
        ++tiles;
        // A full row is closed at once, without looking ahead; a fourth camera then finds tiles at
        // 0 and opens a new table.
        if (tiles == 3) {
            out += QStringLiteral("</tr></table>") + kCrLf;
            tiles = 0;
            return;
        }
        // The next control group shown decides: hidden actuators give no cell.
        const ActuatorNode *next = node.nextSibling();
        // Has to skip the same nodes as the loop in zone. If it stopped at a hidden actuator, the
        // row would be closed although a camera follows; if it counted a hidden camera, the row
        // would stay open with nothing to close it.
        while (next && (next->data.HideWeb || next->data.isZone()))
            next = next->nextSibling();
        if (next && next->data.Protocol == ActProto::IPCamera)
            return;
        // Fills the row to three cells so that the pictures keep their width: after one camera two
        // empty cells follow, after two cameras one.
        for (int i = tiles; i < 3; ++i)
            out += QStringLiteral("<td class=\"act_cam3\"></td>") + kCrLf;
        out += QStringLiteral("</tr></table>") + kCrLf;
        tiles = 0;
    }

    // Writes one control group: a table with the label and the buttons, then a slider for those
    // kinds that have one. The buttons carry complete commands looked up by slot, so a case below
    // decides which slots are offered and how they are captioned, not what is sent.
    void actuator(const ActuatorNode &node)
    {
        const TTreeDataAktor &a = node.data;
        // Keeps a command set that is encoded here when the inputs bring no shared CommandSets.
        // set then refers to this object, so it has to be declared outside the expression and live
        // until the method ends.
        std::optional<TCmdSet> own;
        const TCmdSet &set = in.commandSets ? in.commandSets->of(a) : own.emplace(EncodeActuator(a, in.encoder));
        const QString label = Generate::HtmlEscape(ActuatorDisplayName(a));
        const QString attrs = statusAttributes(a);
        const quint8 st = a.SwitchType;
        // Cameras leave before the table is opened, because camera writes its own and may be
        // adding to a row that is already open.
        if (a.Protocol == ActProto::IPCamera) {
            camera(node, attrs, label);
            return;
        }
        out += QStringLiteral("<table><tr>") + kCrLf;
        out += QStringLiteral("<td") + attrs + QLatin1Char('>') + label + QStringLiteral("</td>") + kCrLf;
        out += QStringLiteral("<td>");
        const Caption &on = onCaption;
        const Caption &off = offCaption;
        auto dbl = [&](const Caption &c, int slot) { appendButton(out, c, set[slot], true); };
        auto single = [&](const Caption &c, int slot) { appendButton(out, c, set[slot], false); };
        // Protocols marked this way in the make table use the user's own captions and leave before
        // the switch, so a case for one of them below would never be reached. Button2 decides the
        // layout: when it is empty, one full-size button for slot On is written and Off is not
        // offered.
        if (Actuators::MakeRowOf(a.Protocol).storedCommands) {
            if (!a.Button2.isEmpty()) {
                dbl(Caption::text(a.Button1), Slot::On);
                dbl(Caption::text(a.Button2), Slot::Off);
            } else {
                single(Caption::text(a.Button1), Slot::On);
            }
            out += kClose;
            return;
        }
        switch (a.Protocol) {
        case ActProto::FS20:
            // A blind uses the same On and Off slots as a switch here; the caption alone changes
            // to arrows. Uniroll, Gira, Romotec and Siro have slots of their own for up and down.
            dbl(Actuators::IsBlind(st) ? Caption::raw(kUp) : on, Slot::On);
            dbl(Actuators::IsBlind(st) ? Caption::raw(kDown) : off, Slot::Off);
            out += kClose;
            if (Actuators::DimmerTakesLevels(a))
                levelSlider(out, nextSlider(), set, DimForm::Fs20);
            break;
        case ActProto::IT:
            // A pulse actuator gets a single button without a caption and no Off button; the two
            // chains of tests must agree on that.
            if (Actuators::IsBlind(st))
                dbl(Caption::raw(kUp), Slot::On);
            else if (st == ActSwitch::Pulse)
                single(Caption::raw(QString()), Slot::On);
            else
                dbl(on, Slot::On);
            if (Actuators::IsBlind(st))
                dbl(Caption::raw(kDown), Slot::Off);
            else if (st != ActSwitch::Pulse)
                dbl(off, Slot::Off);
            out += kClose;
            if (Actuators::DimmerTakesLevels(a))
                levelSlider(out, nextSlider(), set, DimForm::Trust);
            break;
        case ActProto::Uniroll:
            dbl(Caption::raw(kUp), Slot::Up);
            dbl(Caption::raw(kDown), Slot::Down);
            out += QStringLiteral("<br>") + kCrLf;
            single(Caption::raw(kStop), Slot::BlindStop);
            out += kClose;
            break;
        case ActProto::Gira:
            // For blinds the first pair moves and the outlined pair below uses the Brighter and
            // Darker slots. Other switch types get just the first pair, and a dimmer gets the step
            // slider under the table.
            if (Actuators::IsBlind(st)) {
                dbl(Caption::raw(kUp), Slot::Up);
                dbl(Caption::raw(kDown), Slot::Down);
            } else {
                dbl(on, Slot::On);
                dbl(off, Slot::Off);
            }
            out += QStringLiteral("<br>");
            if (Actuators::IsBlind(st)) {
                dbl(Caption::raw(kUpOutline), Slot::Brighter);
                dbl(Caption::raw(kDownOutline), Slot::Darker);
                out += QStringLiteral("</td></tr>") + kCrLf;
            }
            out += QStringLiteral("</table>") + kCrLf;
            if (st == ActSwitch::Dimmer)
                giraSlider(out, nextSlider(), a);
            break;
        case ActProto::Romotec:
            dbl(Caption::raw(kUp), Slot::Up);
            dbl(Caption::raw(kDown), Slot::Down);
            // The two settings are independent. The long commands add a line of outlined arrows;
            // hiding the centre command leaves the stop button alone at full size, otherwise stop
            // and centre share a line of their own.
            if (!a.HideLongCommands) {
                out += QStringLiteral("<br>");
                dbl(Caption::raw(kUpOutline), Slot::UpLong);
                dbl(Caption::raw(kDownOutline), Slot::DownLong);
            }
            if (a.HideCenterCommand) {
                single(Caption::raw(kStop), Slot::BlindStop);
            } else {
                out += QStringLiteral("<br>");
                dbl(Caption::raw(kStop), Slot::BlindStop);
                dbl(Caption::raw(kCenter), Slot::Center);
            }
            out += kClose;
            break;
        case ActProto::Siro:
            dbl(Caption::raw(kUp), Slot::Up);
            dbl(Caption::raw(kDown), Slot::Down);
            out += QStringLiteral("<br>");
            single(Caption::raw(kStop), Slot::BlindStop);
            out += kClose;
            break;
        case ActProto::Somfy:
            // Everything except a plain switch is drawn as a blind. The arrows send slots On and
            // Off, and the "My" button sends the BlindStop slot.
            if (st != ActSwitch::Switch) {
                dbl(Caption::raw(kUp), Slot::On);
                dbl(Caption::raw(kDown), Slot::Off);
                out += QStringLiteral("<br>");
                single(Caption::text(QStringLiteral("My")), Slot::BlindStop);
            } else {
                dbl(on, Slot::On);
                dbl(off, Slot::Off);
            }
            out += kClose;
            break;
        case ActProto::Hue:
            dbl(on, Slot::On);
            dbl(off, Slot::Off);
            out += kClose;
            // Hue groups get the brightness slider as well as dimmers. Any other switch type stays
            // with the two buttons.
            if (st == ActSwitch::Dimmer || st == ActSwitch::HueGroup)
                hueSlider(out, nextSlider(), set);
            break;
        case ActProto::AlexaBell:
            single(Caption::raw(QString()), Slot::On);
            out += kClose;
            break;
        case ActProto::Sonos:
            dbl(Caption::raw(kStop), Slot::BlindStop);
            dbl(Caption::raw(kPlay), Slot::Play);
            out += QStringLiteral("<br>");
            dbl(Caption::raw(kPrev), Slot::SkipPrev);
            dbl(Caption::raw(kNext), Slot::SkipNext);
            out += kClose;
            sonosSlider(out, nextSlider(), a);
            break;
        case ActProto::OlympiaSiren:
        case ActProto::OlympiaRemote:
            dbl(on, Slot::On);
            dbl(off, Slot::Off);
            out += kClose;
            break;
        // Protocols without a case still show their label, with an empty button cell; the table is
        // closed so that the following groups are not drawn inside it.
        default:
            out += QStringLiteral("</td></tr></table>");
            break;
        }
    }

    // Writes the head and block of one zone and calls actuator for the controls directly below it.
    // The head is cut at the id so that RegistryZoneBlocks can reuse all other text with new
    // numbers.
    void zone(const ActuatorNode &z)
    {
        const TTreeDataAktor &d = z.data;
        out += QStringLiteral("<div class=\"zoneHead\" id=\"");
        // The id is the run's counter: the text around it can serve the next page.
        pieces.push_back(out.toUtf8());
        // Unlike clear, resizing to 0 keeps the memory reserved in RegistryZoneBlocks, so the next
        // zone is written without growing the string again.
        out.resize(0);
        // Counts first and then uses the number, whereas JsonZoneBlocks uses it first. With the
        // counter at 5 and two main JSON zones, those take 5 and 6 and leave 7, and the first zone
        // here gets 8, so the ids on a page stay distinct.
        ++counter;
        ids.push_back(counter);
        out += QStringLiteral("\" ");
        if (!d.Background.isEmpty()) {
            // The attribute is written whether or not the picture can be copied, so a rejected
            // name still appears in the page, escaped.
            out += QStringLiteral(" data-pic=\"") + Generate::HtmlEscape(d.Background) + QLatin1Char('"');
            // The name comes from the configuration: only a plain file name is copied, so
            // the copy never leaves the picture folder or the working folder.
            if (isPlainFileName(d.Background) && !in.workFolder.isEmpty()) {
                const QString src = AppPaths::dataFile(in.userFolder, in.programFolder, QStringLiteral("Theme 2/pic/") + d.Background);
                const QString dst = QDir(in.workFolder).filePath(d.Background);
                // The first failure is kept; the page's writer stops the step with it.
                QString failure;
                // copyPicture stands first in the condition, so the remaining pictures are still
                // copied after a failure. writeError may be null, in which case failures are
                // dropped.
                if (!copyPicture(src, dst, &failure) && writeError && writeError->isEmpty())
                    *writeError = failure;
            }
        }
        out += QStringLiteral("><div></div><div class=\"zoneTitle\">") + Generate::HtmlEscape(ZoneDisplayName(d))
            + QStringLiteral("</div><img><div class=\"ztemp\" data-ch=\"") + num(d.SubAddress)
            + QStringLiteral("\"></div></div>") + kCrLf;
        out += QStringLiteral("<div class=\"zoneBlock\">") + kCrLf;
        for (const auto &child : z.children()) {
            // A zone below this one is not written inside its block; the walk in
            // RegistryZoneBlocks reaches it separately and gives it a block of its own. The
            // look-ahead in camera relies on this test.
            if (child->data.isZone() || child->data.HideWeb)
                continue;
            actuator(*child);
        }
        out += QStringLiteral("</div>") + kCrLf;
    }
};

// The range test is needed because setting bit 0x20 alone also changes characters that are not
// letters: "[" (0x5B) would become "{" (0x7B). Bytes of multi-byte UTF-8 characters pass through
// unchanged.
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }

// ASCII case-insensitive search (placeholders are ASCII). The pages are large, so the
// first character is found with memchr in both cases.
qsizetype indexOfCI(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    const qsizetype n = needle.size();
    const qsizetype size = hay.size();
    // An empty needle counts as not found. Without this, replaceAllCI would find it at the same
    // place again and never come to an end.
    if (n == 0 || from < 0)
        return -1;
    const char *d = hay.constData();
    const char lo = asciiLower(needle[0]);
    // For a first character that is not a letter, such as "<", both forms are equal and one search
    // serves for the two.
    const char up = (lo >= 'a' && lo <= 'z') ? char(lo & ~0x20) : lo;
    // The next known place of each form of the first character: -2 means not searched yet, -1
    // means none up to the end. A place at or after i stays valid, so neither search runs over the
    // same bytes twice.
    qsizetype nextLo = -2, nextUp = -2;
    qsizetype i = from;
    while (i + n <= size) {
        if (nextLo < i && nextLo != -1) {
            const void *p = memchr(d + i, lo, size_t(size - i));
            nextLo = p ? static_cast<const char *>(p) - d : -1;
        }
        if (up == lo) {
            nextUp = nextLo;
        } else if (nextUp < i && nextUp != -1) {
            const void *p = memchr(d + i, up, size_t(size - i));
            nextUp = p ? static_cast<const char *>(p) - d : -1;
        }
        qsizetype cand = -1;
        // Takes the nearer of the two places. Taking the lower-case one first regardless of
        // position would skip an earlier match that starts with a capital.
        if (nextLo >= 0 && (nextUp < 0 || nextLo <= nextUp))
            cand = nextLo;
        else if (nextUp >= 0)
            cand = nextUp;
        // A candidate too close to the end rules out all later ones too, so the search can stop
        // here.
        if (cand < 0 || cand + n > size)
            return -1;
        qsizetype k = 1;
        while (k < n && asciiLower(d[cand + k]) == asciiLower(needle[k]))
            ++k;
        if (k == n)
            return cand;
        i = cand + 1;
    }
    return -1;
}

// Builds a new text from the untouched stretches and the replacements. The search goes on behind
// the needle in the old text, so a replacement that contains the needle is not replaced again.
// Without any match the text is left as it is and nothing is copied.
void replaceAllCI(QByteArray &text, const QByteArray &needle, const QByteArray &with)
{
    qsizetype pos = indexOfCI(text, needle, 0);
    if (pos < 0)
        return;
    QByteArray out;
    out.reserve(text.size() + with.size());
    qsizetype last = 0;
    while (pos >= 0) {
        out.append(text.constData() + last, pos - last);
        out.append(with);
        last = pos + needle.size();
        pos = indexOfCI(text, needle, last);
    }
    out.append(text.constData() + last, text.size() - last);
    text = std::move(out);
}

// A placeholder of the page templates and its replacement.
struct Placeholder
{
    // Must not be empty: replacePlaceholders reads its first byte for the table of starting
    // characters.
    QByteArray key;
    QByteArray value;
    bool firstExact = false; // only the first occurrence, compared with case
    // Set by replacePlaceholders when a firstExact entry has been used. It is not reset, so a list
    // serves one template.
    bool done = false;
};

// Replaces every placeholder in one pass over the template: what is inserted (names and
// captions from the configuration among it) is never searched again, so a zone named
// "[markers]" stays a name and cannot take the marker table. No two placeholders can
// overlap in a template, so the page is the same as replacing them one after another
// when no inserted text holds a placeholder. Earlier entries win at the same position.
QByteArray replacePlaceholders(const QByteArray &templ, std::vector<Placeholder> &list)
{
    // Marks the bytes that can begin a key, so that nearly all of a template is passed over with
    // one table look-up per byte. The cast to uchar matters wherever it is read or written,
    // because char may be negative for bytes above 127.
    bool starts[256] = {};
    qsizetype grow = 0;
    for (const Placeholder &p : list) {
        const char c = p.key.at(0);
        starts[uchar(c)] = true;
        if (!p.firstExact) {
            starts[uchar(asciiLower(c))] = true;
            if (c >= 'a' && c <= 'z')
                starts[uchar(c & ~0x20)] = true;
        }
        // Counts each value once. A placeholder that occurs several times may need more than this,
        // and the buffer then grows by itself.
        grow += p.value.size();
    }
    const char *d = templ.constData();
    const qsizetype size = templ.size();
    QByteArray out;
    out.reserve(size + grow);
    qsizetype last = 0;
    qsizetype i = 0;
    while (i < size) {
        if (!starts[uchar(d[i])]) {
            ++i;
            continue;
        }
        Placeholder *hit = nullptr;
        // The order of the list decides between keys that match at the same place. The length test
        // comes before any comparison, so no byte behind the end of the template is read.
        for (Placeholder &p : list) {
            const qsizetype n = p.key.size();
            if (p.done || n > size - i)
                continue;
            const char *k = p.key.constData();
            qsizetype j = 0;
            if (p.firstExact)
                while (j < n && d[i + j] == k[j])
                    ++j;
            else
                while (j < n && asciiLower(d[i + j]) == asciiLower(k[j]))
                    ++j;
            if (j == n) {
                hit = &p;
                break;
            }
        }
        if (!hit) {
            ++i;
            continue;
        }
        // Copies the template text since the last replacement, then the value, and goes on behind
        // the key. Since i moves through templ and never through out, inserted text cannot be
        // matched.
        out.append(d + last, i - last);
        out.append(hit->value);
        i += hit->key.size();
        last = i;
        if (hit->firstExact)
            hit->done = true;
    }
    out.append(d + last, size - last);
    return out;
}

// Lets hand-written files use a number or a boolean where a text is expected: 5 gives "5". Fifteen
// significant digits keep 0.1 from showing rounding noise. A missing value, null, an object or an
// array gives an empty text.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The volume slider of a JSON line that drives a GIRA-style actuator.
QString jsonAcmdSlider(int n, const QString &last)
{
    // Keeps the command up to and including the comma before "acmd": from
    // "typ,in,aid,2,acmd,12,seq,1" remains "typ,in,aid,2,", and the emitted script adds its own
    // ending with the distance moved. Without ",acmd," the prefix is empty.
    const qsizetype at = last.toLower().indexOf(QLatin1String(",acmd,"));
    const QString p = scriptCommand(at >= 0 ? last.left(at + 1) : QString());
    const QString id = QStringLiteral("slider") + num(n);
    return QStringLiteral("<div class=\"myslider inslider\"><div id=\"") + id + QStringLiteral("\"></div></div>")
        + QStringLiteral("<script>$(function()\t{") + noUiSliderLine(id, 0, -12, 12)
        + QStringLiteral("$('#") + id + QStringLiteral("').on({change: function(){")
        + QStringLiteral("if (Math.round($(this).val()) < 0) {request('") + p
        + QStringLiteral("acmd,12,seq,' + Math.abs(Math.round($(this).val())))} ")
        + QStringLiteral("else if (Math.round($(this).val()) > 0) {request('") + p
        + QStringLiteral("acmd,13,seq,' + Math.abs(Math.round($(this).val())))};")
        + QStringLiteral("}});});</script>");
}

// Keeps everything up to and including the first ",6FF" and drops the rest: "a,6FF,b" becomes
// "a,6FF". The comparison minds the case, and a text without it is returned whole.
QString cutAfter6FF(const QString &s)
{
    const qsizetype at = s.indexOf(QLatin1String(",6FF"));
    return at >= 0 ? s.left(at + 4) : s;
}

// The volume slider of a JSON line that sends infrared codes.
QString jsonIrSlider(int n, const QString &up, const QString &down)
{
    // Inserts a repeat count into a stored command when the slider moves: for 4, the first "dta,"
    // in the command becomes "seq,4,dta,". The sign chooses between the two commands and 0 sends
    // nothing. The commands stand in double quotes here, which works because JsStringEscape
    // escapes both kinds of quote.
    const QString id = QStringLiteral("slider") + num(n);
    QString o;
    o += QStringLiteral("<div class=\"myslider inslider\"><div id=\"") + id + QStringLiteral("\"></div></div>")
        + QStringLiteral("<script>$(function()\t{") + kCrLf;
    o += noUiSliderLine(id, 0, -12, 12) + kCrLf;
    o += QStringLiteral("$('#") + id + QStringLiteral("').on({change: function(){") + kCrLf;
    o += QStringLiteral("var volPlus = \"") + scriptCommand(up) + QStringLiteral("\";") + kCrLf;
    o += QStringLiteral("var volMinus = \"") + scriptCommand(down) + QStringLiteral("\";") + kCrLf;
    o += QStringLiteral("volPlus = volPlus.replace(\"dta,\",\"seq,\" + Math.abs(Math.round( $(this).val() )) + \",dta,\");") + kCrLf;
    o += QStringLiteral("volMinus = volMinus.replace(\"dta,\",\"seq,\" + Math.abs(Math.round( $(this).val() )) + \",dta,\");") + kCrLf;
    o += QStringLiteral("if (Math.round($(this).val()) < 0) request(volMinus);") + kCrLf;
    o += QStringLiteral("else if (Math.round($(this).val()) > 0) request(volPlus);") + kCrLf;
    o += QStringLiteral("}});});</script>") + kCrLf;
    return o;
}

} // namespace

// The lowest byte is red and the third one blue, so the bytes are written from low to high:
// 0x00336699 gives #996633. The highest byte is ignored, and the unsigned copy keeps the shifts
// free of the sign.
QString Generate::HtmlColor(qint32 color)
{
    const quint32 c = quint32(color);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A single quote is not escaped, so the result is fit for text and for attributes in double
// quotes, but not for attributes in single quotes.
QString Generate::HtmlEscape(const QString &text)
{
    static const CharEscape table[] = {
        {u'&', QLatin1String("&amp;")}, {u'<', QLatin1String("&lt;")}, {u'>', QLatin1String("&gt;")},
        {u'"', QLatin1String("&quot;")},
        // The gateway fills "~name~" with live values when it serves a page.
        {u'~', QLatin1String("&#126;")},
    };
    return Generate::EscapeChars(text, table);
}

// Covers both kinds of quote, so the result fits a string in either. For use in an attribute it
// has to run before HtmlEscape, as attrCommand does: the browser decodes the attribute first and
// the script engine reads the string afterwards. A closing script tag is not handled here but in
// scriptCommand.
QString Generate::JsStringEscape(const QString &text)
{
    static const CharEscape table[] = {
        {u'\\', QLatin1String("\\\\")}, {u'\'', QLatin1String("\\'")}, {u'"', QLatin1String("\\\"")},
        {u'\r', QLatin1String("\\r")},  {u'\n', QLatin1String("\\n")},
        {u'~', QLatin1String("\\x7E")}, // see HtmlEscape
    };
    return Generate::EscapeChars(text, table);
}

// Writes a row for each manual scene that is active and not hidden. Two scenes joined by
// groupPartner share one row with two buttons, which takes its label and captions from the scene
// names.
QByteArray Generate::SceneButtonTable(const Configuration &cfg)
{
    const auto &top = cfg.scenes.children();
    auto sceneText = [](const TTreeData &d) -> QString {
        return d.text.isEmpty() ? Translate(QStringLiteral("Szene")) + QLatin1Char(' ') + num(d.sceneNumber)
                                : d.text;
    };
    // Returns a position in the trimmed text, so its users must cut the trimmed text too. Without
    // a blank it is -1, and adding 1 then gives the start of the text.
    auto lastBlank = [](const QString &t) { return t.trimmed().lastIndexOf(QLatin1Char(' ')); };
    auto groupButton = [&](const TTreeData &d) -> QString {
        const QString t = d.text.trimmed();
        // The last word of the name becomes the caption: "Flur Licht Ein" gives the button "Ein",
        // and the label cut further down is "Flur Licht ". A name of one word goes to the button
        // whole and leaves the label empty.
        const QString word = t.mid(lastBlank(d.text) + 1);
        return QStringLiteral("<input class=\"scn_btn\" type=\"submit\" value=\"") + Generate::HtmlEscape(word)
            + QStringLiteral("\" onclick=\"request('man,") + num(d.sceneNumber) + QStringLiteral("')\">");
    };

    QString o = QStringLiteral("<table width=\"100%\">");
    for (size_t i = 0; i < top.size(); ++i) {
        const TTreeData &d = top[i]->data;
        if (d.kind != nkManual || !d.active || d.hideWeb)
            continue;
        int partner = -1;
        // groupPartner holds a scene number, not a position, so the partner is looked up among the
        // top-level scenes. If no scene has that number, partner stays -1 and the scene gets a row
        // of its own.
        if (d.groupPartner > 0) {
            for (size_t k = 0; k < top.size(); ++k)
                if (top[k]->data.sceneNumber == d.groupPartner) {
                    partner = int(k);
                    break;
                }
        }
        if (partner >= 0) {
            // When the scenes at places 2 and 5 name each other, the row is written at 2 and
            // passed over at 5.
            if (size_t(partner) < i)
                continue; // written with its partner
            const TTreeData &second = top[size_t(partner)]->data;
            QString label;
            if (d.text.isEmpty()) {
                label = sceneText(d);
            } else {
                const QString t = d.text.trimmed();
                label = t.left(lastBlank(d.text) + 1);
            }
            o += QStringLiteral("<tr><td>") + Generate::HtmlEscape(label) + QStringLiteral("</td><td>") + groupButton(d)
                + groupButton(second) + QStringLiteral("</td></tr>") + kCrLf;
        } else {
            o += QStringLiteral("<tr><td>") + Generate::HtmlEscape(sceneText(d)) + QStringLiteral("</td>")
                + QStringLiteral("<td><input type=\"submit\" value=\"\" onclick=\"request('man,")
                + num(d.sceneNumber) + QStringLiteral("')\">") + QStringLiteral("</td></tr>") + kCrLf;
        }
    }
    o += QStringLiteral("</table>") + kCrLf;
    return o.toUtf8();
}

namespace {
// The pieces with a zone id between each two.
template<class NextId>
QByteArray joinWithIds(const std::vector<QByteArray> &pieces, NextId nextId)
{
    qsizetype size = 0;
    // Eleven characters are enough for any 32-bit int, including the sign of -2147483648, so
    // joining needs one allocation.
    for (const QByteArray &p : pieces)
        size += p.size() + 11;
    QByteArray all;
    all.reserve(size);
    // Asks for the ids in ascending order and once per gap; the version of nextId that counts the
    // run's counter up depends on that.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        all += pieces[i];
        all += QByteArray::number(nextId(i));
    }
    // pieces must hold at least one entry. RegistryZoneBlocks ensures it by pushing the text
    // behind the last id even when there is no zone.
    all += pieces.back();
    return all;
}
} // namespace

// Builds the blocks of all visible zones, or joins the cached pieces again with fresh ids.
// zoneCounter is moved on in both cases, so the numbering is the same with and without a cache.
QByteArray Generate::RegistryZoneBlocks(const Configuration &cfg, int theme, const PageInputs &in, int &zoneCounter,
                                        QString *writeError)
{
    ZoneBlockCache *cache = in.zoneBlocks;
    // The cache is matched by theme alone, because the status attributes differ between themes.
    // Configuration and inputs are not compared and must stay the same for as long as a cache is
    // used.
    if (!cache || cache->theme != theme) {
        ZoneWriter w{cfg, theme, in, zoneCounter, 0, 0, {}};
        w.writeError = writeError;
        // About what one zone's control groups take, so that the text is not copied as it grows.
        const int zones = std::max(1, int(cfg.actuators.childCount()));
        // zones is at least 1, so the division is valid for an empty tree. With 90 nodes under 9
        // top-level entries it reserves (90 / 9 + 1) * 700 = 7700 characters.
        w.out.reserve(qsizetype(cfg.actuators.totalCount() / zones + 1) * 700);
        cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
            if (n.data.isZone() && !n.data.HideWeb)
                w.zone(n);
            return true;
        });
        // Adds the text after the last id; joinWithIds expects this closing piece.
        w.pieces.push_back(w.out.toUtf8());
        // Must come before the pieces are moved into the cache, since they are empty for this
        // purpose afterwards.
        QByteArray all = joinWithIds(w.pieces, [&w](size_t i) { return w.ids[i]; });
        if (cache) {
            cache->theme = theme;
            cache->pieces = std::move(w.pieces);
        }
        return all;
    }
    // The same blocks as on the page before, with the ids counting on (the pictures were
    // copied then).
    return joinWithIds(cache->pieces, [&zoneCounter](size_t) { return ++zoneCounter; });
}

// Turns one zone description into blocks like those of the registry. On false, out is empty and
// zoneCounter untouched, because all checks come before the first zone is written.
bool Generate::JsonZoneBlocks(const QByteArray &json, int &zoneCounter, QByteArray *out)
{
    out->clear();
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        // Files written by hand are often in the Windows code page instead of UTF-8.
        const QByteArray utf8 = Cp1252::toUnicode(json).toUtf8();
        // Pure ASCII text comes out of the conversion unchanged, and parsing it again would fail
        // in the same way; the first error then stands.
        if (utf8 != json)
            doc = QJsonDocument::fromJson(utf8, &err);
    }
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(QLatin1String("zonelist")).isArray())
        return false;
    const QJsonArray zones = doc.object().value(QLatin1String("zonelist")).toArray();
    // Starts far above the ids ZoneWriter counts from slider0, since both kinds of block end up in
    // the same page.
    int slider = 1000;
    QString o;
    for (qsizetype k = 0; k < zones.size(); ++k) {
        const QJsonObject z = zones[k].toObject();
        const QString level = jsonText(z.value(QLatin1String("level")));
        // Main zones take an id from the run's counter. All others get a head without an id and
        // use the "sub" classes.
        const bool main = level == QLatin1String("main");
        if (main) {
            o += QStringLiteral("<div class=\"zoneHead\" id=\"") + num(zoneCounter) + QStringLiteral("\">");
            ++zoneCounter;
        } else {
            o += QStringLiteral("<div class=\"zoneHeadsub\">");
        }
        o += QStringLiteral("<div></div>") + QStringLiteral("<div class=\"zoneTitle\">")
            + Generate::HtmlEscape(jsonText(z.value(QLatin1String("zone")))) + QStringLiteral("</div><img>")
            + QStringLiteral("</div>");
        o += main ? QStringLiteral("<div class=\"zoneBlock\">") : QStringLiteral("<div class=\"zoneBlocksub\">");
        const QJsonArray lines = z.value(QLatin1String("linelist")).toArray();
        for (const QJsonValue &lv : lines) {
            const QJsonObject line = lv.toObject();
            const QString lineText = jsonText(line.value(QLatin1String("line")));
            const QJsonArray cmds = line.value(QLatin1String("cmdlist")).toArray();
            o += QStringLiteral("<table>") + QStringLiteral("<tr><td>") + Generate::HtmlEscape(lineText) + QStringLiteral("</td>")
                + QStringLiteral("<td>");
            // The last command of the line is kept as the pattern for a volume slider, so the
            // order of the commands in the file matters.
            QString lastCmdline;
            QString down;
            for (const QJsonValue &cv : cmds) {
                const QJsonObject c = cv.toObject();
                const QString cap = jsonText(c.value(QLatin1String("cmd")));
                const QString cmdline = jsonText(c.value(QLatin1String("cmdline")));
                o += QStringLiteral("<input ") + (cmds.size() >= 2 ? QStringLiteral("class=\"dblbtn\" ") : QString())
                    + QStringLiteral("type=\"submit\" value=\"") + Generate::HtmlEscape(cap)
                    + QStringLiteral("\" onclick=\"request('") + attrCommand(cmdline) + QStringLiteral("');\">");
                lastCmdline = cmdline;
                // The command for turning down is recognised by a caption containing "---" along
                // with "ir," in its text. If several fit, the last one is used.
                if (cap.contains(QLatin1String("---")) && cmdline.contains(QLatin1String("ir,")))
                    down = cutAfter6FF(cmdline);
            }
            o += QStringLiteral("</td></tr>") + QStringLiteral("</table>");
            // A slider is added when the line's text contains "volume" in any case. A command with
            // "acmd" is tested first and gets the step slider; one with "ir," gets the slider that
            // inserts a repeat count.
            if (lineText.toLower().contains(QLatin1String("volume"))) {
                if (lastCmdline.toLower().contains(QLatin1String("acmd"))) {
                    o += jsonAcmdSlider(slider++, lastCmdline);
                } else if (lastCmdline.contains(QLatin1String("ir,"))) {
                    o += jsonIrSlider(slider++, cutAfter6FF(lastCmdline), down);
                }
            }
        }
        if (level == QLatin1String("sub"))
            o += QStringLiteral("</div>");
        // The block of a main zone stays open while sub zones follow, so they lie inside it. For
        // main, sub, sub, main, each sub closes its own block, and the second sub also closes the
        // main block because a main zone comes next. The last zone closes it in the same way.
        const bool lastElement = k + 1 == zones.size();
        if (lastElement || jsonText(zones[k + 1].toObject().value(QLatin1String("level"))) == QLatin1String("main"))
            o += QStringLiteral("</div>");
    }
    *out = o.toUtf8();
    return true;
}

// Joins the blocks of the description files that exist in the program folder. It runs for every
// page, so the message is added to the list once and not repeated. An empty folder name gives no
// blocks.
QByteArray Generate::AllJsonZoneBlocks(const QString &programFolder, int &zoneCounter, QStringList *messages)
{
    QByteArray all;
    if (programFolder.isEmpty())
        return all;
    for (const char *name : {"mk3.json", "mk4.json"}) {
        QFile f(QDir(programFolder).filePath(QLatin1String(name)));
        if (!f.exists())
            continue;
        QByteArray blocks;
        // The size is tested before readAll, so an oversized file is not loaded. Failing to open,
        // being too large and not being valid all lead to the same message.
        bool ok = f.open(QIODevice::ReadOnly) && f.size() <= kMaxJsonFileSize;
        if (ok)
            ok = Generate::JsonZoneBlocks(f.readAll(), zoneCounter, &blocks);
        if (!ok) {
            if (messages && !messages->contains(QString::fromUtf8(kInvalidJsonMessage)))
                messages->append(QString::fromUtf8(kInvalidJsonMessage));
            // One bad file drops the blocks of the other as well. Numbers already taken from
            // zoneCounter are not given back, which just leaves a gap in the ids.
            return {};
        }
        all += blocks;
    }
    return all;
}

QByteArray Generate::MarkerTable(const Configuration &cfg)
{
    QString o = QStringLiteral("<table>");
    int shown = 0;
    for (int i = 0; i < kMarkerCount; ++i) {
        const MarkerInfo &m = cfg.markers[size_t(i)];
        if (m.markerHidden || (m.markerName.isEmpty() && cfg.hideUnnamedMarkers))
            continue;
        // shown counts the markers written, not the loop index, so hidden markers leave no holes:
        // every fourth visible marker starts a new row. The end tags of cells and rows are left
        // out, which HTML permits.
        if (shown % 4 == 0)
            o += QStringLiteral("<tr>");
        ++shown;
        QString attrs;
        // Colours are written only when one of them differs from the default of a new MarkerInfo;
        // the page can then use its own colours for the rest.
        if (m.markerOnColor != MarkerInfo{}.markerOnColor || m.markerOffColor != MarkerInfo{}.markerOffColor)
            attrs = QStringLiteral("data-con=\"") + Generate::HtmlColor(m.markerOnColor) + QStringLiteral("\" data-coff=\"")
                + Generate::HtmlColor(m.markerOffColor) + QLatin1Char('"');
        if (m.markerTouchToggle)
            attrs += QStringLiteral(" data-touch=\"1\"");
        QString caption;
        if (m.markerName.isEmpty()) {
            caption = Translate(QStringLiteral("Marker")) + QLatin1Char(' ') + num(i + 1);
        } else {
            caption = m.markerName;
            // The name may hold a placeholder for the translated word: "%actuator%3" becomes
            // "Aktor 3" when the word is not translated.
            caption.replace(QLatin1String("%actuator%"), Translate(QStringLiteral("Aktor")) + QLatin1Char(' '));
        }
        // The id counts from 0 while the fallback caption counts from 1, so "Marker 1" has id 0.
        // The id has no quotes, and the blank after it separates it from the attributes.
        o += QStringLiteral("<td id=") + num(i) + QLatin1Char(' ') + attrs + QLatin1Char('>') + Generate::HtmlEscape(caption);
        if (i != kMarkerCount - 1)
            o += kCrLf;
    }
    o += QStringLiteral("</table>") + kCrLf;
    return o.toUtf8();
}

QString Generate::ChannelLabel(const Configuration &cfg, int channel)
{
    // Channels 0 and 11 stand for the internal and the weather sensor, which zones store under
    // special numbers; 1 to 10 are compared as they are. The first top-level zone with that number
    // gives the label, and the fixed names below apply when there is none.
    const int sub = channel == 0 ? ZoneSensor::Internal : channel == 11 ? ZoneSensor::Weather : channel;
    for (const auto &z : cfg.actuators.children())
        if (z->data.isZone() && z->data.SubAddress == sub)
            return ZoneDisplayName(z->data);
    if (channel == 0)
        return Translate(QStringLiteral("Intern"));
    if (channel == 11)
        return QStringLiteral("OWM");
    return Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + num(channel);
}

QByteArray Generate::FillPageText(const QByteArray &templ, int theme, const Configuration &cfg,
                        const PageInputs &in, PageRunState &state)
{
    // The generators run for every page, whether or not it uses them.
    const QByteArray scenes = Generate::SceneButtonTable(cfg);
    // Must run before RegistryZoneBlocks: both draw ids from the same counter, and their different
    // ways of counting stay free of clashes in this order.
    const QByteArray json = Generate::AllJsonZoneBlocks(in.programFolder, state.zoneCounter, &state.messages);
    QByteArray zones = Generate::RegistryZoneBlocks(cfg, theme, in, state.zoneCounter, &state.writeError);
    const QByteArray markers = Generate::MarkerTable(cfg);
    // A camera address starting with "myip" is shown through the gateway's dynamic-DNS
    // address. Names are escaped, so this text only ever starts a camera link.
    replaceAllCI(zones, "<a href=\"http://myip", "<a href=\"" + Generate::HtmlEscape(in.dynDnsAddress).toUtf8());

    // The last four characters are cut off as the extension: a file name "home.abc" gives the
    // title "home". A name of four characters or fewer gives an empty title.
    QString title = QFileInfo(cfg.fileName).fileName();
    title.chop(4);

    std::vector<Placeholder> list{
        {"Szenen_label", Generate::HtmlEscape(Translate(QStringLiteral("Szenen"))).toUtf8()},
        {"[title]", Generate::HtmlEscape(title).toUtf8()},
        {"[scenes]", scenes},
        {"[json]", json},
        {"[zones]", zones},
        {"http://myip", Generate::HtmlEscape(in.dynDnsAddress).toUtf8()},
        {"Marker_label", Generate::HtmlEscape(Translate(QStringLiteral("Marker"))).toUtf8()},
        {"Sprit_label", Generate::HtmlEscape(Translate(QStringLiteral("Spritmonitor"))).toUtf8()},
        {"[noanim]", in.noAnimations ? "1" : "0"},
        {"[showfuel]", in.showFuel ? "1" : "0"},
    };
    // Adds [chlb0] to [chlb11]. The closing bracket is part of the key, so [chlb1] does not match
    // the beginning of [chlb10].
    for (int i = 0; i < 12; ++i)
        list.push_back({"[chlb" + QByteArray::number(i) + "]", Generate::HtmlEscape(Generate::ChannelLabel(cfg, i)).toUtf8()});
    // The third value marks this entry as firstExact: the first "[markers]" in exactly this
    // spelling takes the table, and later ones stay in the page as text.
    list.push_back({"[markers]", markers, true});
    return replacePlaceholders(templ, list);
}

// Fills one page in the working folder in place. A page that does not exist counts as success and
// is not created, so callers can pass the paths of optional pages.
bool Generate::FillPageTemplate(const QString &path, int theme, const Configuration &cfg,
                      const PageInputs &in, PageRunState &state, QString *error)
{
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    const QByteArray templ = f.readAll();
    // The same QFile is opened again for writing below, and a QFile has to be closed before it can
    // be opened in another mode.
    f.close();
    // The state is shared by all pages of a run; an error left from an earlier page would
    // otherwise stop this one.
    state.writeError.clear();
    // The whole page is built in memory before the file is truncated, so a picture that cannot be
    // copied leaves the template on disk as it was.
    const QByteArray page = Generate::FillPageText(templ, theme, cfg, in, state);
    if (!state.writeError.isEmpty()) {
        *error = state.writeError;
        return false;
    }
    // A working copy: rewritten in place (the template it came from stays in the theme).
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = Base::WriteFailureMessage(path, f.errorString());
        return false;
    }
    return Base::WriteOrRemove(f, page, error);
}
