/*
 * Turns a configuration into one JSON text by joining string pieces by hand, and posts it to the
 * cloud service as a form field. Each kind of entry has its own builder, and the walk over the
 * configuration decides which builder an item gets. The pieces carry their own commas and closing
 * braces, so the order in which they are joined is what keeps the JSON valid; names, commands and
 * account values pass through js() on the way in. The upload takes the finished text, wraps it
 * with VoiceAssistantBody and VoiceAssistantPath, and reports success as an empty string.
 */
#include "transfer/VoiceAssistant.h"

#include "actuators/CommandEncoding.h"
#include "link/HttpExchange.h"
#include "link/LinkLog.h"
#include "base/UrlEncoding.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "transfer/CloudTransfer.h"

namespace {

// Texts go into JSON strings: a backslash or a control character (from a command text
// or a name) would otherwise break the whole description.
QString js(const QString &text)
{
    QString out;
    // A lower bound: escapes only lengthen the text. One pass over the source characters also
    // means that a backslash added here is not escaped a second time.
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Brings its own trailing comma, so another member has to follow it in each endpoint.
const QString kManufacturer = QStringLiteral("\"manufacturerName\": \"Korvel\",");

// Ends the "cookie" object: the text starts with a comma and finishes with the closing brace and a
// comma. The caller must therefore have written at least one cookie member before it and must
// continue with the next endpoint member, here "capabilities".
QString cookieTail(const QString &mac, const QString &email)
{
    return QStringLiteral(",\"passivemode\": \"2\"") + QStringLiteral(",\"mac\": \"") + js(mac) + QStringLiteral("\"")
        + QStringLiteral(",\"amzemail\": \"") + js(email) + QStringLiteral("\"") + QStringLiteral("},");
}

// The id prefix ("scene", "actuator", "zone", "db") keeps ids apart between the kinds, since a
// scene and an actuator may share a number. Scene 5 gets the id "scene5" and the cookie command
// "man,5"; without a text of its own it is called "Szene 5".
QString sceneEndpoint(const TTreeData &s, const QString &tail)
{
    const QString n = QString::number(s.sceneNumber);
    const QString friendly = s.text.isEmpty() ? QStringLiteral("\"friendlyName\": \"Szene ") + n + QStringLiteral("\",")
                                              : QStringLiteral("\"friendlyName\": \"") + js(Transfer::CleanFriendlyName(s.text)) + QStringLiteral("\",");
    return QStringLiteral("{") + QStringLiteral("\"endpointId\": \"scene") + n + QStringLiteral("\",") + kManufacturer + friendly
        + QStringLiteral("\"description\": \"Domora Szene ") + n + QStringLiteral("\",")
        + QStringLiteral("\"displayCategories\": [\"SCENE_TRIGGER\"],") + QStringLiteral("\"cookie\": {")
        + QStringLiteral("\"on\": \"man,") + n + QStringLiteral("\"") + tail + QStringLiteral("\"capabilities\":")
        + QStringLiteral("[") + QStringLiteral("{") + QStringLiteral("\"type\": \"AlexaInterface\",")
        + QStringLiteral("\"interface\": \"Alexa.SceneController\",") + QStringLiteral("\"version\": \"3\"")
        + QStringLiteral("}") + QStringLiteral("]") + QStringLiteral("}");
}

// Takes neither commands nor the cookie tail: a doorbell is an event source that reports by
// itself, so its cookie stays empty and there is nothing to switch.
QString doorbellEndpoint(const TTreeDataAktor &a)
{
    return QStringLiteral("{") + QStringLiteral("\"endpointId\":\"db") + QString::number(a.Index) + QStringLiteral("\",")
        + kManufacturer + QStringLiteral("\"modelName\": \"Generic Doorbell\",") + QStringLiteral("\"friendlyName\": \"")
        + js(Transfer::CleanFriendlyName(ActuatorDisplayName(a))) + QStringLiteral("\",")
        + QStringLiteral("\"description\": \"Smart Doorbell\",") + QStringLiteral("\"displayCategories\": [ \"DOORBELL\" ],")
        + QStringLiteral("\"cookie\": {},") + QStringLiteral("\"capabilities\":") + QStringLiteral("[") + QStringLiteral("{")
        + QStringLiteral("\"type\": \"AlexaInterface\",") + QStringLiteral("\"interface\": \"Alexa.DoorbellEventSource\",")
        + QStringLiteral("\"version\": \"3\",") + QStringLiteral("\"proactivelyReported\" : true") + QStringLiteral("}")
        + QStringLiteral("]") + QStringLiteral("}");
}

// The loudspeaker's commands come from slots 112 to 118 of the encoded set, which must be filled
// for this actuator before the call. "pause" and "stop" both send slot 113. Two capabilities
// follow: the volume and mute properties, and the playback operations.
QString sonosEndpoint(const TTreeDataAktor &a, const TCmdSet &c, const QString &tail)
{
    auto slot = [&c](int i) { return js(c[i]); };
    return QStringLiteral("{") + QStringLiteral("\"endpointId\": \"actuator") + QString::number(a.Index) + QStringLiteral("\",")
        + kManufacturer + QStringLiteral("\"friendlyName\": \"") + js(Transfer::CleanFriendlyName(ActuatorDisplayName(a)))
        + QStringLiteral("\",") + QStringLiteral("\"description\": \"Smart Loudspeaker\",")
        + QStringLiteral("\"displayCategories\": [\"SPEAKER\"],") + QStringLiteral("\"cookie\": {")
        + QStringLiteral(" \"play\": \"") + slot(112) + QStringLiteral("\"") + QStringLiteral(",\"pause\": \"") + slot(113)
        + QStringLiteral("\"") + QStringLiteral(",\"stop\": \"") + slot(113) + QStringLiteral("\"")
        + QStringLiteral(",\"next\": \"") + slot(114) + QStringLiteral("\"") + QStringLiteral(",\"prev\": \"") + slot(115)
        + QStringLiteral("\"") + QStringLiteral(",\"setvol\": \"") + slot(116) + QStringLiteral("\"")
        + QStringLiteral(",\"volup\": \"") + slot(117) + QStringLiteral("\"") + QStringLiteral(",\"voldn\": \"") + slot(118)
        + QStringLiteral("\"") + tail + QStringLiteral("\"capabilities\":") + QStringLiteral("[") + QStringLiteral("{")
        + QStringLiteral("\"type\": \"AlexaInterface\",") + QStringLiteral("\"interface\": \"Alexa.Speaker\",")
        + QStringLiteral("\"version\": \"1.0\",") + QStringLiteral("\"properties\": {") + QStringLiteral("\"supported\": [{")
        + QStringLiteral("\"name\": \"volume\"") + QStringLiteral("},{") + QStringLiteral("\"name\": \"muted\"")
        + QStringLiteral("}]}},") + QStringLiteral("{") + QStringLiteral("\"type\": \"AlexaInterface\",")
        + QStringLiteral("\"interface\": \"Alexa.PlaybackController\",") + QStringLiteral("\"version\": \"1.0\",")
        + QStringLiteral("\"properties\": {},")
        + QStringLiteral("\"supportedOperations\": [\"Play\",\"Pause\",\"Stop\",\"Next\",\"Previous\"]}],")
        + QStringLiteral("\"retrievable\": true }");
}

// The name arrives finished and cleaned, because the caller may have put the zone's name in front;
// here it is merely escaped. The light flag changes the display category alone, while the dimmer
// type adds cookie commands and a second controller.
QString switchEndpoint(const TTreeDataAktor &a, const TCmdSet &c, const QString &name, const QString &tail)
{
    // Blinds of this protocol keep the pair used for on and off in slots 2 and 3; everything else
    // uses slots 0 and 1.
    const bool gira = a.Protocol == ActProto::Gira && (a.SwitchType == ActSwitch::BlindLR || a.SwitchType == ActSwitch::BlindRL);
    const QString on = js(c[gira ? 2 : 0]);
    const QString off = js(c[gira ? 3 : 1]);
    const bool dimmer = a.SwitchType == ActSwitch::Dimmer;
    // Both stay empty for anything but a dimmer, so they can be joined in below without a further
    // test.
    QString dim;
    QString brightness;
    if (dimmer) {
        // Starts with a comma because it continues the cookie after "off", and leaves the object
        // open for the tail to close.
        dim = QStringLiteral(",\"dimto\":\"") + js(c[9]) + QStringLiteral("\"") + QStringLiteral(",\"dimup\":\"") + js(c[6])
            + QStringLiteral("\"") + QStringLiteral(",\"dimdn\":\"") + js(c[7]) + QStringLiteral("\"");
        // Also starts with a comma: it follows the power controller inside the capabilities array,
        // and the bracket that ends the array comes after it.
        brightness = QStringLiteral(",{") + QStringLiteral("\"interface\": \"Alexa.BrightnessController\",")
            + QStringLiteral("\"version\": \"3\",") + QStringLiteral("\"type\": \"AlexaInterface\",")
            + QStringLiteral("\"properties\": {") + QStringLiteral("\"supported\": [{") + QStringLiteral("\"name\": \"brightness\"")
            + QStringLiteral("}],") + QStringLiteral("\"retrievable\": false") + QStringLiteral("}}");
    }
    return QStringLiteral("{") + QStringLiteral("\"endpointId\": \"actuator") + QString::number(a.Index) + QStringLiteral("\",")
        + kManufacturer + QStringLiteral("\"friendlyName\": \"") + js(name) + QStringLiteral("\",")
        + QStringLiteral("\"description\": \"Smart Device Switch\",")
        + (a.AlexaLight ? QStringLiteral("\"displayCategories\": [\"LIGHT\"],") : QStringLiteral("\"displayCategories\": [\"SWITCH\"],"))
        + QStringLiteral("\"cookie\": {") + QStringLiteral(" \"on\": \"") + on + QStringLiteral("\"")
        + QStringLiteral(",\"off\":\"") + off + QStringLiteral("\"") + dim + tail + QStringLiteral("\"capabilities\":")
        + QStringLiteral("[") + QStringLiteral("{") + QStringLiteral("\"type\": \"AlexaInterface\",")
        + QStringLiteral("\"interface\": \"Alexa\",") + QStringLiteral("\"version\": \"3\"") + QStringLiteral("},")
        + QStringLiteral("{") + QStringLiteral("\"interface\": \"Alexa.PowerController\",") + QStringLiteral("\"version\": \"3\",")
        + QStringLiteral("\"type\": \"AlexaInterface\",") + QStringLiteral("\"properties\": {") + QStringLiteral("\"supported\": [{")
        + QStringLiteral("\"name\": \"powerState\"") + QStringLiteral("}],") + QStringLiteral("\"retrievable\": false }}")
        + brightness + QStringLiteral("]}");
}

QString zoneEndpoint(const TTreeDataAktor &z, const QString &tail)
{
    // Sub-address 11 stands for "internal"; others are numbered, so 3 gives "channel3". Zero does
    // not get here, as the caller filters it out. This member comes first in the cookie, which is
    // what the tail's leading comma relies on.
    const QString channel = z.SubAddress == 11 ? QStringLiteral("\"channel\": \"internal\"")
                                               : QStringLiteral("\"channel\": \"channel") + QString::number(z.SubAddress) + QStringLiteral("\"");
    return QStringLiteral("{") + QStringLiteral("\"endpointId\": \"zone") + QString::number(z.Index) + QStringLiteral("\",")
        + kManufacturer + QStringLiteral("\"friendlyName\": \"") + js(Transfer::CleanFriendlyName(ZoneDisplayName(z))) + QStringLiteral("\",")
        + QStringLiteral("\"description\": \"TemperatureSensor\",") + QStringLiteral("\"displayCategories\": [\"TEMPERATURE_SENSOR\"],")
        + QStringLiteral("\"cookie\": {") + channel + tail + QStringLiteral("\"capabilities\":") + QStringLiteral("[{")
        + QStringLiteral("\"type\": \"AlexaInterface\",") + QStringLiteral("\"interface\": \"Alexa\",")
        + QStringLiteral("\"version\": \"3\"") + QStringLiteral("},{") + QStringLiteral("\"interface\": \"Alexa.TemperatureSensor\",")
        + QStringLiteral("\"version\": \"3\",") + QStringLiteral("\"type\": \"AlexaInterface\",") + QStringLiteral("\"properties\": {")
        + QStringLiteral("\"supported\": [") + QStringLiteral("{") + QStringLiteral("\"name\": \"temperature\"")
        + QStringLiteral("}],") + QStringLiteral("\"proactivelyReported\": false,") + QStringLiteral("\"retrievable\": true")
        + QStringLiteral("}}]}");
}

// Visits parents before their children, at any depth, but does not pass the starting node itself
// to f. The same callable is handed down by reference, so what it captures or counts is shared by
// the whole walk.
template<class F>
void walk(const ActuatorNode &n, F &&f)
{
    for (const auto &c : n.children()) {
        f(*c);
        walk(*c, f);
    }
}
}

QString Transfer::CleanFriendlyName(const QString &name)
{
    // A copy, since remove() works in place. Backslashes are kept here and dealt with by js().
    QString n = name;
    n.remove(QLatin1Char('"'));
    n.remove(QLatin1Char('\''));
    return n;
}

QString Transfer::BuildVoiceAssistantDescription(const Configuration &cfg, const EncoderContext &ctx, const QString &macLabel,
                                       const QString &email)
{
    // Built once, as it is the same for each entry that uses it. The MAC goes through the same
    // conversion as in VoiceAssistantPath, so the cookie and the upload address name the gateway
    // alike.
    const QString tail = cookieTail(Transfer::CloudMacText(macLabel), email);
    QStringList endpoints;
    // Looks at the direct children of the scene list, without descending. A scene has to be
    // manual, active and not hidden to be listed.
    for (const auto &s : cfg.scenes.children())
        if (s->data.kind == nkManual && s->data.active && !s->data.hideAlexa)
            endpoints << sceneEndpoint(s->data, tail);

    // First pass: everything that is not a zone. Returning for a zone leaves just this call of the
    // lambda; the walk still goes on to the actuators inside it.
    walk(cfg.actuators, [&](const ActuatorNode &node) {
        const TTreeDataAktor &a = node.data;
        if (a.isZone())
            return;
        const ActuatorNode *zone = Model::ZoneOf(node);
        // Both flags can be set on the actuator or on its zone, and either is enough. The zone may
        // be null for an actuator outside of any zone, so it is tested before its data is read.
        const bool zoneName = a.AlexaZoneName || (zone && zone->data.AlexaZoneName);
        const bool hidden = a.HideAlexa || (zone && zone->data.HideAlexa);
        const TCmdSet c = EncodeActuator(a, ctx);
        // The order of the tests matters: doorbells and loudspeakers are recognised by protocol
        // before the hide flags are looked at.
        if (a.Protocol == ActProto::AlexaBell) {
            endpoints << doorbellEndpoint(a);
        } else if (a.Protocol == ActProto::Sonos) {
            endpoints << sonosEndpoint(a, c, tail);
        } else if (a.Protocol == ActProto::IPCamera || hidden) {
            // not addressable by voice
        } else {
            // The pointer is tested again because the actuator's own flag can be set without a
            // zone. Zone "Küche" with actuator "Licht" gives "Küche Licht"; without the flag or
            // the zone it is "Licht".
            const QString name = zoneName && zone ? Transfer::CleanFriendlyName(ZoneDisplayName(zone->data)) + QLatin1Char(' ')
                                                        + Transfer::CleanFriendlyName(ActuatorDisplayName(a))
                                                  : Transfer::CleanFriendlyName(ActuatorDisplayName(a));
            endpoints << switchEndpoint(a, c, name, tail);
        }
    });

    // A second pass places the temperature sensors after all actuators. Zones with sub-address 0
    // get no entry.
    walk(cfg.actuators, [&](const ActuatorNode &node) {
        if (node.data.isZone() && node.data.SubAddress != 0)
            endpoints << zoneEndpoint(node.data, tail);
    });

    // Joining puts commas between entries and none at the end; with no entries the result is an
    // empty but valid array.
    return QStringLiteral("{") + QStringLiteral("\"endpoints\": [") + endpoints.join(QLatin1Char(',')) + QStringLiteral("]}");
}

QByteArray Transfer::VoiceAssistantBody(const QString &description)
{
    QString d = description;
    // Has to happen before the encoding, which works on the finished text. Apostrophes can still
    // occur although names lose theirs, for instance in a command, because js() leaves them alone.
    d.replace(QLatin1Char('\''), QLatin1String("''"));
    return "configuration=" + PercentEncode(d).toLatin1();
}

QString Transfer::VoiceAssistantPath(const QString &macLabel, const QString &email)
{
    // Both are put into the query encoded, so an "&" or "#" in the e-mail cannot change it.
    return QStringLiteral("/alexa/getskillconfig.php?mac=") + PercentEncode(Transfer::CloudMacText(macLabel)) + QStringLiteral("&email=")
        + PercentEncode(email.toLower()) + QStringLiteral("&save");
}

QString Transfer::UploadVoiceAssistantDescription(const VoiceAssistantUpload &u)
{
    // The empty result is the same as for a successful upload, so the caller cannot tell the two
    // apart from it.
    if (u.email.isEmpty())
        return QString();
    const QByteArray body = Transfer::VoiceAssistantBody(u.description);
    LinkLog::append(QStringLiteral("Skill: %1").arg(body.size()));
    const HttpAnswer r = Transfer::CloudPost(u.baseUrl, Transfer::VoiceAssistantPath(u.macLabel, u.email), body,
                                   "application/x-www-form-urlencoded", u.timeoutMs);
    if (!r.ok()) {
        LinkLog::append(QStringLiteral("Skill: ") + r.error);
        // An empty string would mean success to the caller, so a failure without a message is
        // given a fixed text.
        return r.error.isEmpty() ? QStringLiteral("error") : r.error;
    }
    const QString answer = QString::fromUtf8(r.body);
    LinkLog::append(answer);
    // A prefix test, so anything the service appends after "save ok" is accepted. Other answers
    // are returned as the error, with a substitute for an empty one for the same reason as above.
    if (answer.startsWith(QLatin1String("save ok")))
        return QString();
    return answer.isEmpty() ? QStringLiteral("(empty answer)") : answer;
}
