/*
 * Rebuilds a Configuration from JSON and accepts only documents that match the expected shape
 * exactly. ConfigurationFromJson parses the text, and readConfiguration then fills the settings,
 * both trees and the markers, with readScene and readActuator calling themselves for child nodes.
 * Each object goes through a Reader, which checks type and range and remembers the keys taken, so
 * that its closing finish() can refuse leftovers. The first problem throws a JsonFault that ends
 * the whole read and becomes the error text. Byte forms kept from a file written elsewhere are
 * checked as well and collected in StoredForms when the caller passes one.
 */
#include "model/ConfigJson.h"

#include "base/Cp1252.h"
#include "base/Translate.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <limits>
#include <type_traits>

namespace {

// Thrown inside the reader only, caught by ConfigurationFromJson.
struct JsonFault
{
    // Place and reason in one line, for example "scenes[0].node.states: Wert 70000 außerhalb von 0
    // bis 65535" before translation.
    QString text;
};

// Does not return, so callers use the value right after their check without an else. The root has
// an empty path and is shown as "$".
[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw JsonFault{(path.isEmpty() ? QStringLiteral("$") : path) + QStringLiteral(": ") + reason};
}

// Top-level keys get no leading dot: "version", but "scenes[2].text" further down.
QString member(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString element(const QString &path, qsizetype i)
{
    return path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

// An object whose every key must be read exactly once; finish() refuses the rest.
class Reader
{
public:
    // Null, lists and plain values are refused here, so the other methods can count on an object.
    Reader(const QJsonValue &v, QString path) : m_path(std::move(path))
    {
        if (!v.isObject())
            fail(m_path, Translate(QStringLiteral("Objekt erwartet")));
        m_o = v.toObject();
    }

    // Asking does not mark the key as read; one that is seen but not taken is still refused by
    // finish().
    bool has(const char *key) const { return m_o.contains(QString::fromLatin1(key)); }

    // A missing key is an error, so optional members must be tested with has() first.
    QJsonValue take(const char *key)
    {
        const QString k = QString::fromLatin1(key);
        if (!m_o.contains(k))
            fail(member(m_path, k), Translate(QStringLiteral("Feld fehlt")));
        m_used.insert(k);
        return m_o.value(k);
    }

    qint64 integer(const char *key, qint64 lo, qint64 hi)
    {
        const QJsonValue v = take(key);
        const QString p = member(m_path, QString::fromLatin1(key));
        // Integers keep their exact 64-bit value; a fraction or exponent form is refused.
        const QVariant var = v.toVariant();
        // isDouble() also holds for fractions, so the variant's type is what tells a whole number
        // apart.
        if (!v.isDouble() || var.typeId() != QMetaType::LongLong)
            fail(p, Translate(QStringLiteral("ganze Zahl erwartet")));
        const qint64 n = var.toLongLong();
        if (n < lo || n > hi)
            fail(p, Translate(QStringLiteral("Wert %1 außerhalb von %2 bis %3")).arg(n).arg(lo).arg(hi));
        return n;
    }
    template<typename T>
    void number(const char *key, T &out)
    {
        // The limits of the target type are the permitted range, so the cast cannot cut anything:
        // a quint8 refuses 256 instead of storing 0. T must fit into qint64; the maximum of
        // quint64 would turn into -1 and leave an empty range.
        out = T(integer(key, qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())));
    }
    void boolean(const char *key, bool &out)
    {
        const QJsonValue v = take(key);
        // Numbers and strings such as 1 or "true" are not converted.
        if (!v.isBool())
            fail(member(m_path, QString::fromLatin1(key)), Translate(QStringLiteral("true oder false erwartet")));
        out = v.toBool();
    }
    void text(const char *key, QString &out)
    {
        const QJsonValue v = take(key);
        const QString p = member(m_path, QString::fromLatin1(key));
        if (!v.isString())
            fail(p, Translate(QStringLiteral("Text erwartet")));
        out = v.toString();
        // Files hold Windows-1252: a character it lacks would come back as '?'.
        if (Cp1252::toUnicode(Cp1252::fromUnicode(out)) != out)
            fail(p, Translate(QStringLiteral("Zeichen außerhalb von Windows-1252")));
    }
    // Also hands back the list's path, which callers need to name a faulty element.
    QJsonArray array(const char *key, QString *path)
    {
        const QJsonValue v = take(key);
        *path = member(m_path, QString::fromLatin1(key));
        if (!v.isArray())
            fail(*path, Translate(QStringLiteral("Liste erwartet")));
        return v.toArray();
    }
    const QString &path() const { return m_path; }

    // Belongs after the last take() of an object; called earlier, it would report valid keys as
    // unknown.
    void finish() const
    {
        for (auto it = m_o.constBegin(); it != m_o.constEnd(); ++it)
            if (!m_used.contains(it.key()))
                fail(member(m_path, it.key()), Translate(QStringLiteral("unbekanntes Feld")));
    }

private:
    QJsonObject m_o;
    QString m_path;
    QSet<QString> m_used;
};

// All five members are required, and "node" itself is marked as taken in the parent.
void readState(Reader &parent, NodeState &s)
{
    Reader r(parent.take("node"), member(parent.path(), QStringLiteral("node")));
    quint16 states = 0; // 16 bits in the file: a wider value would be cut on writing
    r.number("states", states);
    s.states = states;
    r.number("align", s.align);
    r.number("checkState", s.checkState);
    r.number("checkType", s.checkType);
    r.number("height", s.height);
    r.finish();
}

QByteArray base64(const QJsonValue &v, const QString &path)
{
    if (!v.isString())
        fail(path, Translate(QStringLiteral("Text erwartet")));
    // Without the abort option Qt skips invalid characters and would return damaged bytes as if
    // they were good.
    const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1() replaces characters outside Latin-1, so the text is compared with its own round
    // trip to catch them.
    if (!decoded || QString::fromLatin1(v.toString().toLatin1()) != v.toString())
        fail(path, Translate(QStringLiteral("Base64 erwartet")));
    return *decoded;
}

// The forms a file written elsewhere stored for the node; every member is optional.
template<class D>
void readStored(Reader &parent, const TreeNode<D> &node, QHash<const TreeNode<D> *, StoredNodeForm> *out)
{
    // Without this member the node gets no entry in the map at all, which differs from an entry
    // with nothing set.
    if (!parent.has("stored"))
        return;
    Reader r(parent.take("stored"), member(parent.path(), QStringLiteral("stored")));
    StoredNodeForm f;
    TreeStream::BaseForm &b = f.base;
    // The number type comes from the optional slot, so each slot brings its own range. A given 0
    // still fills the slot and sets hasBase, which keeps it distinct from an absent member.
    const auto optionalNumber = [&r, &f](const char *key, auto &slot) {
        if (!r.has(key))
            return;
        typename std::remove_reference_t<decltype(slot)>::value_type v{};
        r.number(key, v);
        slot = v;
        f.hasBase = true;
    };
    optionalNumber("height", b.height);
    optionalNumber("states", b.states);
    optionalNumber("checkState", b.checkState);
    optionalNumber("checkType", b.checkType);
    if (r.has("reserved")) {
        r.number("reserved", b.reserved);
        f.hasBase = true;
    }
    // Three cases are kept apart: absent leaves hasCaption false, null sets it without assigning a
    // caption, and a string sets both. Unlike the other texts, the caption is not held to
    // Windows-1252.
    if (r.has("caption")) {
        const QJsonValue c = r.take("caption");
        f.hasCaption = true;
        if (c.isString())
            f.caption = c.toString();
        else if (!c.isNull())
            fail(member(r.path(), QStringLiteral("caption")), Translate(QStringLiteral("Text erwartet")));
    }
    const auto optionalText = [&r](const char *key, std::optional<QString> &slot) {
        if (r.has(key)) {
            QString t;
            r.text(key, t);
            slot = t;
        }
    };
    // Scenes and actuators keep different fields in this form. A key that belongs to the other
    // kind is not taken here and fails in finish().
    if constexpr (std::is_same_v<D, TTreeData>) {
        optionalText("text", f.fields.text);
        if (r.has("sceneNumber")) {
            quint8 n = 0;
            r.number("sceneNumber", n);
            f.fields.sceneNumber = n;
        }
        if (r.has("hideWeb")) {
            bool h = false;
            r.boolean("hideWeb", h);
            f.fields.hideWeb = h;
        }
    } else {
        optionalText("Code1", f.fields.Code1);
        optionalText("Background", f.fields.Background);
    }
    // These bytes are taken as they are, with no check of their length or content.
    if (r.has("record"))
        f.record = base64(r.take("record"), member(r.path(), QStringLiteral("record")));
    if (r.has("chunks")) {
        QString cp;
        const QJsonArray chunks = r.array("chunks", &cp);
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const QByteArray c = base64(chunks.at(i), element(cp, i));
            // One incomplete chunk refuses the document; the path names its index, as in
            // "chunks[1]".
            if (!Model::IsWholeChunk(c))
                fail(element(cp, i), Translate(QStringLiteral("Abschnitt mit falscher Länge")));
            f.chunks.append(c);
        }
    }
    r.finish();
    // The node's address is the key, so the node must already be at its final place in the tree.
    // With no map given, the member has still been checked in full.
    if (out)
        out->insert(&node, std::move(f));
}

// Every field is required, including those that a scene of this kind does not use. The keys must
// match the names here exactly.
void readScene(const QJsonValue &v, const QString &path, SceneNode &parent, StoredForms *forms)
{
    Reader r(v, path);
    TTreeData d;
    r.number("kind", d.kind);
    r.text("text", d.text);
    r.number("sceneNumber", d.sceneNumber);
    r.number("command", d.command);
    r.number("value", d.value);
    r.number("level", d.level);
    r.number("hour", d.hour);
    r.number("minute", d.minute);
    r.number("dayMask", d.dayMask);
    r.number("threshold", d.threshold);
    r.number("compare", d.compare);
    r.boolean("onlyEvening", d.onlyEvening);
    r.boolean("onlyDaytime", d.onlyDaytime);
    r.boolean("active", d.active);
    r.number("target", d.target);
    r.number("legacyMarkerMask", d.legacyMarkerMask);
    r.number("senderCode", d.senderCode);
    r.number("senderType", d.senderType);
    r.number("emailFlags", d.emailFlags);
    r.boolean("hideWeb", d.hideWeb);
    r.boolean("fastRepeat", d.fastRepeat);
    r.number("markerSelectLow", d.markerSelectLow);
    r.number("markerSelectHigh", d.markerSelectHigh);
    r.number("markerValueLow", d.markerValueLow);
    r.number("markerValueHigh", d.markerValueHigh);
    r.boolean("markerOr", d.markerOr);
    r.boolean("hideAlexa", d.hideAlexa);
    r.boolean("groupLock", d.groupLock);
    r.number("sensorChannel", d.sensorChannel);
    r.number("hueBrightness", d.hueBrightness);
    r.number("hueColor", d.hueColor);
    r.number("hueMired", d.hueMired);
    r.number("groupPartner", d.groupPartner);
    // The node joins the tree only once its own fields have been read. It has to exist before the
    // next steps, because the state is stored in it and the stored form is filed under its
    // address. d is moved from and must not be used afterwards.
    SceneNode *node = parent.appendChild(std::move(d));
    readState(r, node->state);
    readStored(r, *node, forms ? &forms->scenes : nullptr);
    QString ap;
    const QJsonArray actions = r.array("actions", &ap);
    // Children are appended in list order beneath the new node, with paths growing like
    // "scenes[0].actions[1]".
    for (qsizetype i = 0; i < actions.size(); ++i)
        readScene(actions.at(i), element(ap, i), *node, forms);
    r.finish();
}

// Works like readScene, with "children" as the nested list and the actuator map for the stored
// forms.
void readActuator(const QJsonValue &v, const QString &path, ActuatorNode &parent, StoredForms *forms)
{
    Reader r(v, path);
    TTreeDataAktor a;
    r.number("Index", a.Index);
    r.number("SwitchType", a.SwitchType);
    r.number("Protocol", a.Protocol);
    r.number("Address", a.Address);
    r.number("SubAddress", a.SubAddress);
    r.boolean("SelfLearning", a.SelfLearning);
    r.text("Name", a.Name);
    r.text("HueKey", a.HueKey);
    r.text("Code1", a.Code1);
    r.text("Code2", a.Code2);
    r.text("SonosIP", a.SonosIP);
    r.number("DeviceId", a.DeviceId);
    r.boolean("ExtraLong", a.ExtraLong);
    r.text("Url1", a.Url1);
    r.text("Data1", a.Data1);
    r.number("Reserved60", a.Reserved60);
    r.number("Method1", a.Method1);
    r.number("Repeats", a.Repeats);
    r.number("Extender", a.Extender);
    r.text("Note", a.Note);
    r.text("Background", a.Background);
    r.number("Marker", a.Marker);
    r.boolean("HideWeb", a.HideWeb);
    r.boolean("Reserved89", a.Reserved89);
    r.boolean("HideLongCommands", a.HideLongCommands);
    r.boolean("HideCenterCommand", a.HideCenterCommand);
    r.text("Code3", a.Code3);
    r.number("Reserved100", a.Reserved100);
    r.boolean("AlexaLight", a.AlexaLight);
    r.boolean("AlexaZoneName", a.AlexaZoneName);
    r.boolean("HideAlexa", a.HideAlexa);
    r.boolean("NoEncode1", a.NoEncode1);
    r.text("Button1", a.Button1);
    r.text("Button2", a.Button2);
    r.text("Url2", a.Url2);
    r.text("Data2", a.Data2);
    r.number("Method2", a.Method2);
    r.boolean("NoEncode2", a.NoEncode2);
    r.number("HueColorMode", a.HueColorMode);
    r.text("HueUser", a.HueUser);
    // From here on, work with node: a has been moved into the tree.
    ActuatorNode *node = parent.appendChild(std::move(a));
    readState(r, node->state);
    readStored(r, *node, forms ? &forms->actuators : nullptr);
    QString cp;
    const QJsonArray children = r.array("children", &cp);
    for (qsizetype i = 0; i < children.size(); ++i)
        readActuator(children.at(i), element(cp, i), *node, forms);
    r.finish();
}

void readConfiguration(const QJsonValue &v, Configuration &cfg, StoredForms *forms)
{
    Reader r(v, QString());
    r.number("version", cfg.version); // as read by dump; the file written is always the current one
    r.number("fs20HouseCode", cfg.fs20HouseCode);
    r.number("shortPressScene", cfg.shortPressScene);
    r.number("longPressScene", cfg.longPressScene);
    r.boolean("reservedFlag", cfg.reservedFlag);
    r.number("powerLossScene", cfg.powerLossScene);
    r.boolean("hideUnnamedMarkers", cfg.hideUnnamedMarkers);
    r.text("configName", cfg.configName);
    r.text("longitude", cfg.longitude);
    r.text("latitude", cfg.latitude);
    // The old nodes must go before the loops append, otherwise the document's nodes would be added
    // behind them.
    cfg.clearTrees();
    QString sp;
    const QJsonArray scenes = r.array("scenes", &sp);
    for (qsizetype i = 0; i < scenes.size(); ++i)
        readScene(scenes.at(i), element(sp, i), cfg.scenes, forms);
    QString ap;
    const QJsonArray actuators = r.array("actuators", &ap);
    for (qsizetype i = 0; i < actuators.size(); ++i)
        readActuator(actuators.at(i), element(ap, i), cfg.actuators, forms);
    QString mp;
    const QJsonArray markers = r.array("markers", &mp);
    // The count must match exactly. Testing it before the loop also bounds the index into
    // cfg.markers.
    if (markers.size() != kMarkerCount)
        fail(mp, Translate(QStringLiteral("%1 Marker erwartet, %2 gefunden")).arg(kMarkerCount).arg(markers.size()));
    for (qsizetype i = 0; i < markers.size(); ++i) {
        Reader m(markers.at(i), element(mp, i));
        // Written in place, so a fault in a later marker leaves the earlier ones already replaced.
        MarkerInfo &info = cfg.markers[size_t(i)];
        m.text("markerName", info.markerName);
        m.number("markerOnColor", info.markerOnColor);
        m.number("markerOffColor", info.markerOffColor);
        m.boolean("markerTouchToggle", info.markerTouchToggle);
        m.boolean("markerHidden", info.markerHidden);
        m.finish();
    }
    if (r.has("stored")) {
        // The bytes around the trees of a file written elsewhere.
        Reader st(r.take("stored"), QStringLiteral("stored"));
        // Optional values let an absent part be told from one that is present but empty.
        std::optional<QByteArray> header, tail;
        if (st.has("header"))
            header = base64(st.take("header"), QStringLiteral("stored.header"));
        if (st.has("tail"))
            tail = base64(st.take("tail"), QStringLiteral("stored.tail"));
        std::optional<QByteArray> trailing;
        if (st.has("trailing"))
            trailing = base64(st.take("trailing"), QStringLiteral("stored.trailing"));
        std::optional<QString> coordinates[2];
        const char *names[2] = {"longitude", "latitude"};
        for (int i = 0; i < 2; ++i)
            if (st.has(names[i])) {
                QString c;
                st.text(names[i], c);
                coordinates[i] = c;
            }
        // The parts are copied to forms only after the whole object has passed, and they are
        // checked even when the caller wants no forms.
        st.finish();
        if (forms) {
            forms->header = header;
            forms->tail = tail;
            forms->longitude = coordinates[0];
            forms->latitude = coordinates[1];
            forms->trailing = trailing;
        }
    }
    // Unknown top-level keys are therefore reported only after everything else has been read.
    r.finish();
    // The name the file carries is the document's name.
    cfg.fileName = cfg.configName;
}

} // namespace

// error must point to a string, since it is written without a test; forms may be null. cfg is
// filled in place, so after a false return it can hold a mix of old and new values.
bool Model::ConfigurationFromJson(const QByteArray &json, Configuration &cfg, QString *error, StoredForms *forms)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = Translate(QStringLiteral("JSON (Zeichen %1): %2")).arg(pe.offset).arg(pe.errorString());
        return false;
    }
    try {
        // Clears entries of an earlier read, whose keys point to nodes that clearTrees() is about
        // to drop.
        if (forms)
            *forms = StoredForms();
        // A document that is a list is passed on as well, so that the first Reader refuses it with
        // the usual message at "$".
        readConfiguration(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), cfg, forms);
    } catch (const JsonFault &f) {
        *error = f.text;
        return false;
    }
    return true;
}
