// harbix-cli dump FILE: the whole configuration as one JSON object.
//
// The JSON is written as a stream into a buffer that goes to stdout in large pieces:
// a whole document tree (and its text) for a large configuration took many times the
// file's size in memory. The form is the one the JSON document writer gave (indented
// by four spaces, members sorted by key), so earlier output compares byte for byte.
#include "cli/CliCommand.h"

#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/StoredForms.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Loads a configuration and prints it to stdout as JSON through a small streaming writer. Each
// kind of table-driven object has a static list of keys with functions that write one member; the
// list is sorted once and a shared walker goes through it, so the trees recurse through their own
// entries. Stored forms are found through a file-wide pointer, which dump sets before writing and
// clears afterwards. The writer tracks only commas and indentation: callers must pair begin with
// end and let exactly one value follow each key or element.
class JsonWriter
{
public:
    // The 4096 bytes above the flush limit give the object that crosses it room to end without a
    // reallocation; a longer text simply makes the string grow.
    explicit JsonWriter(std::FILE *out) : m_out(out) { m_buf.reserve(kFlushAt + 4096); }
    // Writes what is left if finish was not reached; after finish the buffer is empty and nothing
    // happens. The stream is not closed, it stays with the caller.
    ~JsonWriter() { flush(); }
    // A copy would hold the same unwritten text, and its destructor would write it a second time.
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Starts an array element.
    void element() { separate(); }
    // Starts an object member.
    void key(const char *k)
    {
        separate();
        m_buf += '"';
        m_buf += k; // our own keys: plain ASCII, nothing to escape
        m_buf += "\": ";
    }

    void number(qint64 v)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so 24 suffice and
        // to_chars cannot run out of room. It writes no terminating zero, hence the length taken
        // from the returned pointer.
        char tmp[24];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        m_buf.append(tmp, size_t(r.ptr - tmp));
    }
    void boolean(bool v) { m_buf += v ? "true" : "false"; }
    void null() { m_buf += "null"; }
    void string(const QString &s);

    // The document ends with a line end.
    void finish()
    {
        m_buf += '\n';
        // Done here and not left to the destructor, so that the caller can fflush the stream while
        // the writer still exists.
        flush();
    }

private:
    // This is 65536 bytes. The limit is tested only when a container closes, so the buffer can
    // exceed it by whatever was written since the last close.
    static constexpr size_t kFlushAt = 1 << 16;

    void open(char c)
    {
        // No separator here: the key() or element() before a nested container has written it, and
        // the outermost object needs none. The line end comes at once, so an empty array is "[", a
        // line end, the indentation and "]".
        m_buf += c;
        m_buf += '\n';
        m_first.push_back(true);
    }
    void close(char c)
    {
        // The last member left its line open, so the line end comes here; in an empty container
        // open() has already written it.
        if (!m_first.back())
            m_buf += '\n';
        // Popped before indenting, so that the bracket lines up with the line that opened it:
        // closing at depth 2 leaves depth 1, thus 4 spaces.
        m_first.pop_back();
        indent();
        m_buf += c;
        if (m_buf.size() >= kFlushAt)
            flush();
    }
    void separate()
    {
        // Needs an open container, as back() of an empty vector is undefined. The comma is written
        // only when a further member follows, so none can be left before a closing bracket.
        if (!m_first.back())
            m_buf += ",\n";
        m_first.back() = false;
        indent();
    }
    void indent() { m_buf.append(4 * m_first.size(), ' '); }
    void flush()
    {
        if (!m_buf.empty())
            std::fwrite(m_buf.data(), 1, m_buf.size(), m_out);
        m_buf.clear();
    }

    std::FILE *m_out;
    std::string m_buf;
    std::vector<bool> m_first; // per open container: no member written yet
};

// UTF-8 with JSON escapes: quote, backslash and control characters escaped (\u00xx
// in lower case), everything else as it is; a lone surrogate is written as \uxxxx.
void JsonWriter::string(const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    m_buf += '"';
    const QChar *p = s.constData();
    const QChar *const end = p + s.size();
    while (p != end) {
        const char16_t u = (p++)->unicode();
        if (u < 0x80) {
            // 0x7f passes unchanged too: besides quote and backslash, JSON demands escapes only
            // below 0x20.
            if (u >= 0x20 && u != '"' && u != '\\') {
                m_buf += char(u);
                continue;
            }
            m_buf += '\\';
            switch (u) {
            case '"': m_buf += '"'; break;
            case '\\': m_buf += '\\'; break;
            case 0x08: m_buf += 'b'; break;
            case 0x0c: m_buf += 'f'; break;
            case 0x0a: m_buf += 'n'; break;
            case 0x0d: m_buf += 'r'; break;
            case 0x09: m_buf += 't'; break;
            default:
                m_buf += "u00";
                m_buf += hex[u >> 4];
                m_buf += hex[u & 0xf];
            }
        } else if (u < 0x800) {
            // Two bytes carry 11 bits: 0xfc gives 0xc3 0xbc.
            m_buf += char(0xc0 | (u >> 6));
            m_buf += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            // Three bytes carry 16 bits: 0x20ac gives 0xe2 0x82 0xac.
            m_buf += char(0xe0 | (u >> 12));
            m_buf += char(0x80 | ((u >> 6) & 0x3f));
            m_buf += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && p != end && p->isLowSurrogate()) {
            // The low half is consumed as well, or the next round would take it for a lone
            // surrogate. 0xd83d 0xde00 join to 0x1f600, which gives 0xf0 0x9f 0x98 0x80.
            const char32_t c = QChar::surrogateToUcs4(u, (p++)->unicode());
            m_buf += char(0xf0 | (c >> 18));
            m_buf += char(0x80 | ((c >> 12) & 0x3f));
            m_buf += char(0x80 | ((c >> 6) & 0x3f));
            m_buf += char(0x80 | (c & 0x3f));
        } else {
            m_buf += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                m_buf += hex[(u >> shift) & 0xf];
        }
    }
    m_buf += '"';
}

// An object's members as a table, sorted by key once.
template<class T>
struct Field
{
    // Only the pointer is kept, so the text must outlive the table, as string literals do.
    const char *key;
    // A plain function pointer: the lambdas in the tables can capture nothing, so what they need
    // beyond v has to come from file-wide state such as s_stored.
    void (*write)(JsonWriter &j, const T &v);
    // Optional members: written only when this says so.
    bool (*present)(const T &v) = nullptr;
};

// strcmp goes by byte value, so capitals come before small letters: "Url2" precedes "children",
// and "longPressScene" precedes "longitude". A new entry may stand anywhere in its table, the sort
// places it.
template<class T>
std::vector<Field<T>> sortedFields(std::vector<Field<T>> fields)
{
    std::sort(fields.begin(), fields.end(),
              [](const Field<T> &a, const Field<T> &b) { return std::strcmp(a.key, b.key) < 0; });
    return fields;
}

template<class T>
void writeObject(JsonWriter &j, const T &v, const std::vector<Field<T>> &fields)
{
    j.beginObject();
    for (const Field<T> &f : fields) {
        // Asked before key(), which already writes comma and name; skipping after it would leave a
        // name without a value.
        if (f.present && !f.present(v))
            continue;
        j.key(f.key);
        f.write(j, v);
    }
    j.endObject();
}

void writeState(JsonWriter &j, const NodeState &s)
{
    // Built at the first call and kept, so the sort does not run again for every node.
    static const std::vector<Field<NodeState>> fields = sortedFields<NodeState>({
        {"states", [](JsonWriter &o, const NodeState &v) { o.number(v.states); }},
        {"align", [](JsonWriter &o, const NodeState &v) { o.number(v.align); }},
        {"checkState", [](JsonWriter &o, const NodeState &v) { o.number(v.checkState); }},
        {"checkType", [](JsonWriter &o, const NodeState &v) { o.number(v.checkType); }},
        {"height", [](JsonWriter &o, const NodeState &v) { o.number(v.height); }},
    });
    writeObject(j, s, fields);
}

// The stored forms of the file being dumped (none for a file this program wrote).
const StoredForms *s_stored = nullptr;

// Looks a node up by its address, so a form is found only for the very node objects the hash was
// filled with; a copied or rebuilt tree would find none. The returned pointer leads into the hash
// and holds only while that is unchanged.
template<class D>
const StoredNodeForm *storedForm(const TreeNode<D> &n)
{
    if (!s_stored)
        return nullptr;
    // The hashes have different key types, so the choice must be made at compile time. The
    // spelled-out return type makes the lambda return a reference; a deduced one would copy the
    // hash at each lookup.
    const auto &forms = [&]() -> const QHash<const TreeNode<D> *, StoredNodeForm> & {
        if constexpr (std::is_same_v<D, TTreeData>)
            return s_stored->scenes;
        else
            return s_stored->actuators;
    }();
    const auto it = forms.constFind(&n);
    return it == forms.cend() ? nullptr : &*it;
}

// Raw bytes need not be valid text, so they go into the JSON as base64, which is plain ASCII and
// passes fromLatin1 unchanged.
QString base64(const QByteArray &b)
{
    return QString::fromLatin1(b.toBase64());
}

// Written by hand and not from a table, so nothing sorts it: a new member must be put at its place
// in strcmp order, capitals first. Most tests ask whether a value is held, not what it is, so a
// stored 0 or false still appears.
void writeStored(JsonWriter &j, const StoredNodeForm &f)
{
    // Members in key order, as every object of the dump.
    j.beginObject();
    if (f.fields.Background) {
        j.key("Background");
        j.string(*f.fields.Background);
    }
    if (f.fields.Code1) {
        j.key("Code1");
        j.string(*f.fields.Code1);
    }
    // Three cases are kept apart: no caption at all, a caption that is null, and one with text.
    // Without hasCaption the first two would look alike.
    if (f.hasCaption) {
        j.key("caption");
        if (f.caption)
            j.string(*f.caption);
        else
            j.null();
    }
    if (f.base.checkState) {
        j.key("checkState");
        j.number(*f.base.checkState);
    }
    if (f.base.checkType) {
        j.key("checkType");
        j.number(*f.base.checkType);
    }
    if (!f.chunks.isEmpty()) {
        j.key("chunks");
        j.beginArray();
        // One element per chunk keeps their order and the boundaries between them, which a single
        // joined text would lose.
        for (const QByteArray &c : f.chunks) {
            j.element();
            j.string(base64(c));
        }
        j.endArray();
    }
    if (f.base.height) {
        j.key("height");
        j.number(*f.base.height);
    }
    if (f.fields.hideWeb) {
        j.key("hideWeb");
        j.boolean(*f.fields.hideWeb);
    }
    if (f.record) {
        j.key("record");
        j.string(base64(*f.record));
    }
    // A plain number without a "not held" state: 0 counts as absent and is left out.
    if (f.base.reserved) {
        j.key("reserved");
        j.number(f.base.reserved);
    }
    if (f.fields.sceneNumber) {
        j.key("sceneNumber");
        j.number(*f.fields.sceneNumber);
    }
    if (f.base.states) {
        j.key("states");
        j.number(*f.base.states);
    }
    if (f.fields.text) {
        j.key("text");
        j.string(*f.fields.text);
    }
    j.endObject();
}

// One entry serves both kinds of node. Its writer dereferences the looked-up form without a test,
// because writeObject calls it only after the second function has found one.
template<class N>
Field<N> storedField()
{
    return {"stored", [](JsonWriter &o, const N &v) { writeStored(o, *storedForm(v)); },
            [](const N &v) { return storedForm(v) != nullptr; }};
}

// Declared ahead because writeActions and writeScene call each other, one round for each level of
// the tree.
void writeScene(JsonWriter &j, const SceneNode &n);

// Writes the children of n, not n itself. So writeConfiguration can pass the root of the scenes,
// whose own data does not appear in the dump.
void writeActions(JsonWriter &j, const SceneNode &n)
{
    j.beginArray();
    for (const auto &ch : n.children()) {
        j.element();
        writeScene(j, *ch);
    }
    j.endArray();
}

void writeScene(JsonWriter &j, const SceneNode &n)
{
    using J = JsonWriter;
    using N = SceneNode;
    // The table is complete before writeObject starts to descend, so the recursion finds it ready.
    // "actions" sorts before "active", so a node's whole subtree is written ahead of its other
    // members.
    static const std::vector<Field<N>> fields = sortedFields<N>({
        {"kind", [](J &o, const N &v) { o.number(v.data.kind); }},
        {"text", [](J &o, const N &v) { o.string(v.data.text); }},
        {"sceneNumber", [](J &o, const N &v) { o.number(v.data.sceneNumber); }},
        {"command", [](J &o, const N &v) { o.number(v.data.command); }},
        {"value", [](J &o, const N &v) { o.number(v.data.value); }},
        {"level", [](J &o, const N &v) { o.number(v.data.level); }},
        {"hour", [](J &o, const N &v) { o.number(v.data.hour); }},
        {"minute", [](J &o, const N &v) { o.number(v.data.minute); }},
        {"dayMask", [](J &o, const N &v) { o.number(v.data.dayMask); }},
        {"threshold", [](J &o, const N &v) { o.number(v.data.threshold); }},
        {"compare", [](J &o, const N &v) { o.number(v.data.compare); }},
        {"onlyEvening", [](J &o, const N &v) { o.boolean(v.data.onlyEvening); }},
        {"onlyDaytime", [](J &o, const N &v) { o.boolean(v.data.onlyDaytime); }},
        {"active", [](J &o, const N &v) { o.boolean(v.data.active); }},
        {"target", [](J &o, const N &v) { o.number(v.data.target); }},
        {"legacyMarkerMask", [](J &o, const N &v) { o.number(v.data.legacyMarkerMask); }},
        {"senderCode", [](J &o, const N &v) { o.number(v.data.senderCode); }},
        {"senderType", [](J &o, const N &v) { o.number(v.data.senderType); }},
        {"emailFlags", [](J &o, const N &v) { o.number(v.data.emailFlags); }},
        {"hideWeb", [](J &o, const N &v) { o.boolean(v.data.hideWeb); }},
        {"fastRepeat", [](J &o, const N &v) { o.boolean(v.data.fastRepeat); }},
        {"markerSelectLow", [](J &o, const N &v) { o.number(v.data.markerSelectLow); }},
        {"markerSelectHigh", [](J &o, const N &v) { o.number(v.data.markerSelectHigh); }},
        {"markerValueLow", [](J &o, const N &v) { o.number(v.data.markerValueLow); }},
        {"markerValueHigh", [](J &o, const N &v) { o.number(v.data.markerValueHigh); }},
        {"markerOr", [](J &o, const N &v) { o.boolean(v.data.markerOr); }},
        {"hideAlexa", [](J &o, const N &v) { o.boolean(v.data.hideAlexa); }},
        {"groupLock", [](J &o, const N &v) { o.boolean(v.data.groupLock); }},
        {"sensorChannel", [](J &o, const N &v) { o.number(v.data.sensorChannel); }},
        {"hueBrightness", [](J &o, const N &v) { o.number(v.data.hueBrightness); }},
        {"hueColor", [](J &o, const N &v) { o.number(v.data.hueColor); }},
        {"hueMired", [](J &o, const N &v) { o.number(v.data.hueMired); }},
        {"groupPartner", [](J &o, const N &v) { o.number(v.data.groupPartner); }},
        {"node", [](J &o, const N &v) { writeState(o, v.state); }},
        storedField<N>(),
        {"actions", [](J &o, const N &v) { writeActions(o, v); }},
    });
    writeObject(j, n, fields);
}

void writeActuator(JsonWriter &j, const ActuatorNode &n);

// The counterpart of writeActions: here too the node passed in is only the container, and no
// children give an empty array.
void writeChildren(JsonWriter &j, const ActuatorNode &n)
{
    j.beginArray();
    for (const auto &ch : n.children()) {
        j.element();
        writeActuator(j, *ch);
    }
    j.endArray();
}

void writeActuator(JsonWriter &j, const ActuatorNode &n)
{
    using J = JsonWriter;
    using N = ActuatorNode;
    // After sorting, the capitalised keys come first, then "children", "node" and, if there is
    // one, "stored".
    static const std::vector<Field<N>> fields = sortedFields<N>({
        {"Index", [](J &o, const N &v) { o.number(v.data.Index); }},
        {"SwitchType", [](J &o, const N &v) { o.number(v.data.SwitchType); }},
        {"Protocol", [](J &o, const N &v) { o.number(v.data.Protocol); }},
        {"Address", [](J &o, const N &v) { o.number(v.data.Address); }},
        {"SubAddress", [](J &o, const N &v) { o.number(v.data.SubAddress); }},
        {"SelfLearning", [](J &o, const N &v) { o.boolean(v.data.SelfLearning); }},
        {"Name", [](J &o, const N &v) { o.string(v.data.Name); }},
        {"HueKey", [](J &o, const N &v) { o.string(v.data.HueKey); }},
        {"Code1", [](J &o, const N &v) { o.string(v.data.Code1); }},
        {"Code2", [](J &o, const N &v) { o.string(v.data.Code2); }},
        {"SonosIP", [](J &o, const N &v) { o.string(v.data.SonosIP); }},
        {"DeviceId", [](J &o, const N &v) { o.number(v.data.DeviceId); }},
        {"ExtraLong", [](J &o, const N &v) { o.boolean(v.data.ExtraLong); }},
        {"Url1", [](J &o, const N &v) { o.string(v.data.Url1); }},
        {"Data1", [](J &o, const N &v) { o.string(v.data.Data1); }},
        {"Reserved60", [](J &o, const N &v) { o.number(v.data.Reserved60); }},
        {"Method1", [](J &o, const N &v) { o.number(v.data.Method1); }},
        {"Repeats", [](J &o, const N &v) { o.number(v.data.Repeats); }},
        {"Extender", [](J &o, const N &v) { o.number(v.data.Extender); }},
        {"Note", [](J &o, const N &v) { o.string(v.data.Note); }},
        {"Background", [](J &o, const N &v) { o.string(v.data.Background); }},
        {"Marker", [](J &o, const N &v) { o.number(v.data.Marker); }},
        {"HideWeb", [](J &o, const N &v) { o.boolean(v.data.HideWeb); }},
        {"Reserved89", [](J &o, const N &v) { o.boolean(v.data.Reserved89); }},
        {"HideLongCommands", [](J &o, const N &v) { o.boolean(v.data.HideLongCommands); }},
        {"HideCenterCommand", [](J &o, const N &v) { o.boolean(v.data.HideCenterCommand); }},
        {"Code3", [](J &o, const N &v) { o.string(v.data.Code3); }},
        {"Reserved100", [](J &o, const N &v) { o.number(v.data.Reserved100); }},
        {"AlexaLight", [](J &o, const N &v) { o.boolean(v.data.AlexaLight); }},
        {"AlexaZoneName", [](J &o, const N &v) { o.boolean(v.data.AlexaZoneName); }},
        {"HideAlexa", [](J &o, const N &v) { o.boolean(v.data.HideAlexa); }},
        {"NoEncode1", [](J &o, const N &v) { o.boolean(v.data.NoEncode1); }},
        {"Button1", [](J &o, const N &v) { o.string(v.data.Button1); }},
        {"Button2", [](J &o, const N &v) { o.string(v.data.Button2); }},
        {"Url2", [](J &o, const N &v) { o.string(v.data.Url2); }},
        {"Data2", [](J &o, const N &v) { o.string(v.data.Data2); }},
        {"Method2", [](J &o, const N &v) { o.number(v.data.Method2); }},
        {"NoEncode2", [](J &o, const N &v) { o.boolean(v.data.NoEncode2); }},
        {"HueColorMode", [](J &o, const N &v) { o.number(v.data.HueColorMode); }},
        {"HueUser", [](J &o, const N &v) { o.string(v.data.HueUser); }},
        {"node", [](J &o, const N &v) { writeState(o, v.state); }},
        storedField<N>(),
        {"children", [](J &o, const N &v) { writeChildren(o, v); }},
    });
    writeObject(j, n, fields);
}

// Markers have no stored form and no optional entries, so each one is written with all its
// members.
void writeMarker(JsonWriter &j, const MarkerInfo &m)
{
    using J = JsonWriter;
    using M = MarkerInfo;
    static const std::vector<Field<M>> fields = sortedFields<M>({
        {"markerName", [](J &o, const M &v) { o.string(v.markerName); }},
        {"markerOnColor", [](J &o, const M &v) { o.number(v.markerOnColor); }},
        {"markerOffColor", [](J &o, const M &v) { o.number(v.markerOffColor); }},
        {"markerTouchToggle", [](J &o, const M &v) { o.boolean(v.markerTouchToggle); }},
        {"markerHidden", [](J &o, const M &v) { o.boolean(v.markerHidden); }},
    });
    writeObject(j, m, fields);
}

void writeConfiguration(JsonWriter &j, const Configuration &cfg)
{
    using J = JsonWriter;
    using C = Configuration;
    // Sorted, "actuators" comes first and "version" last, so a reader of the stream learns the
    // version only at the end.
    static const std::vector<Field<C>> fields = sortedFields<C>({
        {"version", [](J &o, const C &v) { o.number(v.version); }},
        {"fs20HouseCode", [](J &o, const C &v) { o.number(v.fs20HouseCode); }},
        {"shortPressScene", [](J &o, const C &v) { o.number(v.shortPressScene); }},
        {"longPressScene", [](J &o, const C &v) { o.number(v.longPressScene); }},
        {"reservedFlag", [](J &o, const C &v) { o.boolean(v.reservedFlag); }},
        {"powerLossScene", [](J &o, const C &v) { o.number(v.powerLossScene); }},
        {"hideUnnamedMarkers", [](J &o, const C &v) { o.boolean(v.hideUnnamedMarkers); }},
        {"configName", [](J &o, const C &v) { o.string(v.configName); }},
        {"longitude", [](J &o, const C &v) { o.string(v.longitude); }},
        {"latitude", [](J &o, const C &v) { o.string(v.latitude); }},
        {"stored",
         [](J &o, const C &) {
             // Holds what belongs to the file as a whole; the forms of single nodes stand with
             // their nodes. The order is by hand again.
             o.beginObject();
             if (s_stored->header) {
                 o.key("header");
                 o.string(base64(*s_stored->header));
             }
             if (s_stored->latitude) {
                 o.key("latitude");
                 o.string(*s_stored->latitude);
             }
             if (s_stored->longitude) {
                 o.key("longitude");
                 o.string(*s_stored->longitude);
             }
             if (s_stored->tail) {
                 o.key("tail");
                 o.string(base64(*s_stored->tail));
             }
             if (s_stored->trailing) {
                 o.key("trailing");
                 o.string(base64(*s_stored->trailing));
             }
             o.endObject();
         },
         [](const C &) {
             // Must name every member the writer above tests: one missing here would be lost
             // whenever it is the only one held. The pointer is tested first, as it is null
             // outside a dump.
             return s_stored && (s_stored->header || s_stored->tail || s_stored->longitude || s_stored->latitude || s_stored->trailing);
         }},
        {"scenes", [](J &o, const C &v) { writeActions(o, v.scenes); }},
        {"actuators", [](J &o, const C &v) { writeChildren(o, v.actuators); }},
        {"markers",
         [](J &o, const C &v) {
             o.beginArray();
             for (const MarkerInfo &m : v.markers) {
                 o.element();
                 writeMarker(o, m);
             }
             o.endArray();
         }},
    });
    writeObject(j, cfg, fields);
    j.finish();
}

int dump(const QStringList &args)
{
    if (args.size() != 1)
        return cli::usageError("dump FILE");
    Configuration cfg;
    if (!cli::loadConfiguration(args.first(), cfg))
        return 1;
    // Where the file differs from what this program writes, the stored forms keep it.
    StoredForms stored;
    // The file is read a second time, now as raw bytes to compare with cfg. If that fails, stored
    // stays as constructed and the dump goes on.
    QFile f(args.first());
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly) && Model::ReadFileBounded(f, bytes))     {
        // Compared with the file as build writes it: under the name the file carries.
        const QString documentPath = cfg.fileName;
        cfg.fileName = cfg.configName;
        // Gets the same cfg that is written below, since the forms are found by node address; its
        // trees must not be rebuilt in between.
        stored = Model::ReadStoredForms(bytes, args.first(), cfg);
        cfg.fileName = documentPath;
    }
    // Set before the first write, because the table functions reach the forms only through this
    // pointer.
    s_stored = &stored;
    JsonWriter out(stdout);
    writeConfiguration(out, cfg);
    // stored is a local object, so the pointer must not outlive this call.
    s_stored = nullptr;
    // The writer has only handed its text to the stdio buffer; this sends it on.
    std::fflush(stdout);
    return 0;
}

cli::Registrar reg("dump", "dump FILE", dump);

} // namespace
