/*
 * Finds out where a version-91 file differs from what saving its loaded configuration writes, and
 * later decides whether those stored pieces may still be written in place of the current values.
 * ReadStoredForms saves the configuration, parses both byte sequences into raw trees and walks
 * them beside the loaded tree, filing each difference under the node's address. When a file is
 * built again, the writing functions decode or reload a stored piece and use it only while it
 * still yields the present values. An edit therefore wins over the stored form, node by node,
 * except for scene numbers, which stand or fall together.
 */
#include "model/StoredForms.h"

#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

#include <QtEndian>

#include <type_traits>
#include <utility>

namespace {

// Stored records are decoded with the same version that readRawTrees insists on, so the reader
// expects the current record layout.
RecordReadContext version91()
{
    RecordReadContext ctx;
    ctx.version = kCurrentFileVersion;
    return ctx;
}

// A node chunk as it stands in the file: the raw pieces the loader reads past.
struct RawNode
{
    // Kept apart from the bytes because a chunk with an empty body and no chunk at all both leave
    // an empty array, yet they differ in the file.
    bool hasUser = false;
    QByteArray user;
    bool hasCaption = false;
    QByteArray caption; // UTF-16LE body
    // Whole chunks, 8-byte header included, in the order they were met.
    QList<QByteArray> others;
    quint32 reserved = 0;
};
using RawTree = TreeNode<RawNode>;

// Makes a deep copy, so the pieces kept in a RawNode do not depend on the reader's buffer.
QByteArray bytesOf(const char *data, qsizetype size)
{
    return size > 0 && data ? QByteArray(data, size) : QByteArray();
}

// Both trees of a version-91 file (in memory, so a trailing section never matters).
bool readRawTrees(const QByteArray &bytes, RawTree &scenes, RawTree &actuators, qsizetype *treesEnd = nullptr)
{
    TreeStream::ReadHooks<RawNode> hooks;
    hooks.readUser = [](RawTree &n, ByteReader &u) {
        n.data.hasUser = true;
        n.data.user = bytesOf(u.peek(u.remaining()), u.remaining());
        // The chunk is taken undecoded, and the skip consumes it just as a real record reader
        // would.
        u.skip(u.remaining());
    };
    hooks.otherChunk = [](RawTree &n, quint32 type, const char *chunk, qsizetype size) {
        // Only the first caption counts as the node's caption. A second one lands in `others` with
        // its header, so it is not lost.
        if (type == TreeStream::CaptionChunk && !n.data.hasCaption) {
            n.data.hasCaption = true;
            n.data.caption = bytesOf(chunk + 8, size - 8);
        } else {
            n.data.others.append(bytesOf(chunk, size));
        }
    };
    hooks.baseReserved = [](RawTree &n, quint32 reserved) { n.data.reserved = reserved; };
    ByteReader r(bytes);
    // 4 bytes of version plus 13 skipped make the 17 of kHeaderSize, which puts the reader at the
    // start of the scene tree.
    if (r.int32() != kCurrentFileVersion || !r.skip(13))
        return false;
    if (!TreeStream::readTree(r, scenes, hooks))
        return false;
    // treesEnd stays untouched here, so the caller's -1 tells it that there is no tail to compare.
    if (r.atEnd())
        return true; // no registry: no tail either
    if (!TreeStream::readTree(r, actuators, hooks))
        return false;
    if (treesEnd)
        *treesEnd = r.pos();
    return true;
}

constexpr qsizetype kHeaderSize = 17;

// A file of the given header and tail around two empty trees, loaded as loading does.
bool loadFrame(const QByteArray &header, const QByteArray &tail, Configuration &out)
{
    // With both trees empty, whatever the loaded configuration holds comes from the header or the
    // tail alone. Each empty tree is the magic followed by a zero word.
    ByteWriter w;
    w.raw(header);
    for (int i = 0; i < 2; ++i) {
        w.raw(TreeStream::magic());
        w.uint32(0);
    }
    w.raw(tail);
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    return Model::LoadConfigurationFromBytes(w.bytes(), out, o).ok;
}

// The three trees are walked by child index, so they must have equal child counts at every level.
// If loading moved or dropped a node, index i would pair a node with another node's bytes.
template<class D>
bool sameShape(const TreeNode<D> &loaded, const RawTree &stored, const RawTree &written)
{
    if (loaded.childCount() != stored.childCount() || stored.childCount() != written.childCount())
        return false;
    for (int i = 0; i < loaded.childCount(); ++i)
        if (!sameShape(*loaded.child(i), *stored.child(i), *written.child(i)))
            return false;
    return true;
}

// Puts back the 8-byte header that the caption hook cut off: a body of 5 bytes becomes a chunk of
// 13 with 5 in its size field.
QByteArray captionChunk(const QByteArray &body)
{
    ByteWriter w;
    w.uint32(TreeStream::CaptionChunk);
    w.uint32(quint32(body.size()));
    w.raw(body);
    return w.bytes();
}

// Records the stored side of each difference. A value equal on both sides stays unset, so a node
// written alike in both gives an empty form unless it has reserved bits or extra chunks.
StoredNodeForm compare(const RawTree &stored, const RawTree &written)
{
    StoredNodeForm f;
    const NodeState &a = stored.state;
    const NodeState &b = written.state;
    TreeStream::BaseForm &base = f.base;
    if (a.height != b.height)
        base.height = a.height;
    if (a.states != b.states)
        base.states = quint16(a.states);
    if (a.checkState != b.checkState)
        base.checkState = a.checkState;
    if (a.checkType != b.checkType)
        base.checkType = a.checkType;
    base.reserved = stored.data.reserved;
    // For the optional values it is presence that counts, so a stored height of 0 that differs
    // from the written one still sets hasBase.
    f.hasBase = base.height || base.states || base.checkState || base.checkType || base.reserved;
    // Only a provisional place for the raw bytes: collect takes them out again and lets
    // storeRecord choose between fields and the whole record.
    if (stored.data.hasUser != written.data.hasUser || stored.data.user != written.data.user)
        f.record = stored.data.user;
    // Three outcomes: no stored caption leaves `caption` unset, valid UTF-16 goes into it as text,
    // and a body of odd length or with broken surrogates becomes a raw chunk while `caption` stays
    // unset.
    if (stored.data.hasCaption != written.data.hasCaption || stored.data.caption != written.data.caption) {
        f.hasCaption = true;
        const QByteArray &c = stored.data.caption;
        const QString text = c.size() % 2 == 0
            ? QString::fromUtf16(reinterpret_cast<const char16_t *>(c.constData()), c.size() / 2)
            : QString();
        // Text that JSON carries exactly (whole UTF-16); anything else is kept as it is.
        if (stored.data.hasCaption && c.size() % 2 == 0 && text.isValidUtf16())
            f.caption = text;
        else if (stored.data.hasCaption)
            f.chunks.append(captionChunk(c));
    }
    f.chunks += stored.data.others;
    return f;
}

template<class R>
void storeRecord(StoredNodeForm &f, const QByteArray &stored, const R &loaded);

// Starts at the children, so the root gets no form. The hash key is the node's address, which
// means an entry is of use only while that node exists.
template<class D>
void collect(const TreeNode<D> &loaded, const RawTree &stored, const RawTree &written,
             QHash<const TreeNode<D> *, StoredNodeForm> &out)
{
    for (int i = 0; i < loaded.childCount(); ++i) {
        const TreeNode<D> &n = *loaded.child(i);
        StoredNodeForm f = compare(*stored.child(i), *written.child(i));
        if (f.record) {
            // The bytes are moved into a copy of their own because storeRecord fills f.record anew
            // and may clear it while it holds a reference to its argument.
            const QByteArray record = *std::exchange(f.record, std::nullopt);
            storeRecord(f, record, n.data);
        }
        if (!f.isEmpty())
            out.insert(&n, std::move(f));
        collect(n, *stored.child(i), *written.child(i), out);
    }
}

template<class D>
void collectTree(const TreeNode<D> &loaded, const RawTree &stored, const RawTree &written,
                 QHash<const TreeNode<D> *, StoredNodeForm> &out)
{
    if (sameShape(loaded, stored, written))
        collect(loaded, stored, written, out);
}

// What loading makes of a record's fields beyond reading them.
void normalise(TTreeData &d)
{
    d.text = d.text.trimmed();
    // The flag counts for manual scenes only, so a stored true on another kind must compare equal
    // to the false the node has.
    if (d.kind != nkManual)
        d.hideWeb = false;
}

void normalise(TTreeDataAktor &a)
{
    if (a.Protocol == ActProto::IPCamera && a.Code1.startsWith(QLatin1String("http://")))
        a.Code1.remove(0, 7);
    a.Background = a.Background.trimmed();
    if (a.Protocol == ActProto::IR && !a.isZone())
        a.Code1 = Model::NormaliseCodeList(a.Code1);
}

// Records are compared through their written bytes, so equality covers exactly the fields that the
// writer puts into the file.
QByteArray recordBytes(const TTreeData &d)
{
    ByteWriter w;
    Model::WriteSceneRecord(w, d);
    return w.bytes();
}

QByteArray recordBytes(const TTreeDataAktor &a)
{
    ByteWriter w;
    Model::WriteActuatorRecord(w, a);
    return w.bytes();
}

// Loading the stored value gives the node's value: the stored one may stand in.
template<class R>
bool readsAs(R stored, const R &loaded)
{
    // Works on the by-value copy. The node's side is not normalised, so a node value that loading
    // could not have produced makes the comparison fail.
    normalise(stored);
    return recordBytes(stored) == recordBytes(loaded);
}

// Bytes left over after the last field do not count as failure here; storeRecord notices them when
// it compares the rewritten record with the stored one.
bool decode(const QByteArray &record, TTreeData &d)
{
    ByteReader r(record);
    Model::ReadSceneRecord(r, d, version91());
    return !r.failed();
}

bool decode(const QByteArray &record, TTreeDataAktor &a)
{
    ByteReader r(record);
    Model::ReadActuatorRecord(r, a, version91());
    return !r.failed();
}

// Lays the stored fields over a copy of the node's data, so everything not stored comes from the
// node as it is now. The scene number is laid over only if the caller says the numbers stand.
TTreeData withFields(TTreeData d, const StoredFields &f, bool sceneNumbers)
{
    if (f.sceneNumber && sceneNumbers)
        d.sceneNumber = *f.sceneNumber;
    if (f.text)
        d.text = *f.text;
    if (f.hideWeb)
        d.hideWeb = *f.hideWeb;
    return d;
}

TTreeDataAktor withFields(TTreeDataAktor a, const StoredFields &f, bool)
{
    if (f.Code1)
        a.Code1 = *f.Code1;
    if (f.Background)
        a.Background = *f.Background;
    return a;
}

// The fields of a stored record that loading changes, as stored (the reader trims the
// text and strips the camera prefix on the way).
void rawFields(const QByteArray &record, TTreeData &d)
{
    ByteReader r(record);
    r.byte32();
    d.text = r.text();
}

// Strings vary in length, so every field before Background has to be read in file order. The skips
// must follow the record layout; if they drift, the byte comparison in storeRecord fails and the
// record is kept whole.
void rawFields(const QByteArray &record, TTreeDataAktor &a)
{
    ByteReader r(record);
    r.skip(21); // Index to SelfLearning
    r.text();   // Name
    r.text();   // HueKey
    const QString code1 = r.text();
    r.text();   // Code2
    r.text();   // SonosIP
    r.skip(9);  // DeviceId, ExtraLong
    r.text();   // Url1
    r.text();   // Data1
    r.skip(16); // Reserved60, Method1, Repeats, Extender
    r.text();   // Note
    const QString background = r.text();
    a.Code1 = code1;
    a.Background = background;
}

// The stored record in readable fields when they explain all of it, else as it is.
template<class R>
void storeRecord(StoredNodeForm &f, const QByteArray &stored, const R &loaded)
{
    // The whole record is the default, so each early return below leaves the bytes complete.
    f.record = stored;
    R d{};
    if (stored.isEmpty() || !decode(stored, d))
        return;
    constexpr bool scene = std::is_same_v<R, TTreeData>;
    if constexpr (scene) {
        // Renumbered by loading; whether the number stands is decided on writing.
        if (d.sceneNumber != loaded.sceneNumber)
            f.fields.sceneNumber = d.sceneNumber;
    }
    rawFields(stored, d);
    // The probe takes the loaded number, so that renumbering alone does not count as a difference
    // between the record and the node.
    R probe = d;
    if constexpr (scene)
        probe.sceneNumber = loaded.sceneNumber;
    // Both must hold: the decoded fields give back the stored bytes exactly, and normalising them
    // gives the node's value. Unknown extra bytes fail the first test.
    if (recordBytes(d) != stored || !readsAs(probe, loaded))
        return;
    if constexpr (scene) {
        if (d.text != loaded.text)
            f.fields.text = d.text;
        if (d.hideWeb != loaded.hideWeb)
            f.fields.hideWeb = d.hideWeb;
    } else {
        if (d.Code1 != loaded.Code1)
            f.fields.Code1 = d.Code1;
        if (d.Background != loaded.Background)
            f.fields.Background = d.Background;
    }
    // If no field differs, there is nothing readable to explain why the bytes did, and the whole
    // record stays.
    if (!f.fields.isEmpty())
        f.record.reset();
}

template<class D>
void writeStoredRecord(ByteWriter &out, const StoredNodeForm &form, const TreeNode<D> &node, bool sceneNumbers)
{
    // Only top-level numbers are renumbered by loading.
    const bool numbers = sceneNumbers && node.parent() && node.parent()->isRoot();
    if (form.record) {
        D d{};
        if (decode(*form.record, d)) {
            bool numberStands = true;
            if constexpr (std::is_same_v<D, TTreeData>) {
                // Stored 5 with the node now at 6 passes only if 5 was noted as the number before
                // renumbering and the stored numbers stand. The node's number then goes into d so
                // that the remaining fields can be compared; the raw bytes written still hold 5.
                if (d.sceneNumber != node.data.sceneNumber) {
                    numberStands = numbers && form.fields.sceneNumber == d.sceneNumber;
                    d.sceneNumber = node.data.sceneNumber;
                }
            }
            if (numberStands && readsAs(d, node.data)) {
                out.raw(*form.record);
                return;
            }
        }
    } else if (!form.fields.isEmpty()) {
        const D d = withFields(node.data, form.fields, numbers);
        D probe = d;
        if constexpr (std::is_same_v<D, TTreeData>)
            probe.sceneNumber = node.data.sceneNumber;
        if (readsAs(probe, node.data)) {
            out.raw(recordBytes(d));
            return;
        }
    }
    // Reached when nothing was stored or when an edit has made the stored form outdated.
    out.raw(recordBytes(node.data));
}

bool isCheckKind(quint8 kind)
{
    return kind == nkManual || kind == nkTimeTrigger || kind == nkTemperatureTrigger || kind == nkSenderTrigger;
}

TreeStream::BaseForm effective(const StoredNodeForm &form, const NodeState &s, bool checkAsLoaded)
{
    TreeStream::BaseForm f = form.base;
    // A height other than the default or 0 was set on the node itself and replaces the stored one.
    if (s.height != kDefaultNodeHeight && s.height != 0)
        f.height.reset();
    // The stored states were cut to 16 bits but are compared with the full value: a node state of
    // 0x10002 does not match a stored 0x0002, and the stored one is dropped.
    if (f.states && quint32(*f.states) != s.states)
        f.states.reset();
    if (!checkAsLoaded) {
        f.checkState.reset();
        f.checkType.reset();
    }
    return f;
}

// Changes the first comma only: "13,4" becomes "13.4".
QString withDecimalPoint(QString s)
{
    const qsizetype i = s.indexOf(QLatin1Char(','));
    if (i >= 0)
        s[i] = QLatin1Char('.');
    return s;
}

// The tail as readable coordinates when only their decimal comma differs, else whole.
void storeTail(StoredForms &forms, const QByteArray &tail, const Configuration &cfg, qsizetype writtenEnd)
{
    ByteReader r(tail);
    // Each marker is a text followed by 10 bytes; they are passed over just to reach the
    // coordinates.
    for (int i = 0; i < kMarkerCount; ++i) {
        r.text();
        r.skip(10);
    }
    const QString lon = r.text();
    const QString lat = r.text();
    r.skip(5); // powerLossScene, hideUnnamedMarkers
    r.text();  // configName
    StoredForms readable;
    if (lon != cfg.longitude)
        readable.longitude = lon;
    if (lat != cfg.latitude)
        readable.latitude = lat;
    if (!r.failed() && !r.ranShort() && r.remaining() > 0)
        readable.trailing = tail.right(r.remaining());
    // The proof is a trial save: with the readable pieces in place, everything from writtenEnd on
    // must equal the stored tail. A difference elsewhere, such as in a marker name, fails it and
    // the tail is kept whole.
    if (!readable.isEmpty() && !r.failed()
        && Model::SaveConfigurationToBytes(cfg, readable).mid(writtenEnd) == tail) {
        forms.longitude = readable.longitude;
        forms.latitude = readable.latitude;
        forms.trailing = readable.trailing;
        return;
    }
    forms.tail = tail;
}

} // namespace

QString Model::StoredCoordinate(const std::optional<QString> &stored, const QString &value)
{
    // A stored "13,4" is returned while the value is "13.4"; once the value is edited to "13.5",
    // the value itself is.
    return stored && withDecimalPoint(*stored) == value ? *stored : value;
}

StoredForms Model::ReadStoredForms(const QByteArray &bytes, const QString &fileName, const Configuration &cfg)
{
    StoredForms forms;
    if (fileName.endsWith(QLatin1String(".cbl"), Qt::CaseInsensitive))
        return forms;
    const QByteArray written = Model::SaveConfigurationToBytes(cfg);
    if (written == bytes)
        return forms; // a file this program wrote
    RawTree storedScenes, storedActuators, writtenScenes, writtenActuators;
    qsizetype storedEnd = -1, writtenEnd = -1;
    if (!readRawTrees(bytes, storedScenes, storedActuators, &storedEnd)
        || !readRawTrees(written, writtenScenes, writtenActuators, &writtenEnd))
        return forms;
    if (bytes.left(kHeaderSize) != written.left(kHeaderSize))
        forms.header = bytes.left(kHeaderSize);
    // storedEnd is still -1 when the file ended after the scene tree, and then no tail is stored.
    if (storedEnd >= 0 && bytes.mid(storedEnd) != written.mid(writtenEnd))
        storeTail(forms, bytes.mid(storedEnd), cfg, writtenEnd);
    collectTree(cfg.scenes, storedScenes, writtenScenes, forms.scenes);
    collectTree(cfg.actuators, storedActuators, writtenActuators, forms.actuators);
    return forms;
}

void Model::WriteStoredRecord(ByteWriter &out, const StoredNodeForm &form, const SceneNode &node, bool sceneNumbers)
{
    writeStoredRecord(out, form, node, sceneNumbers);
}

// The flag has no effect for actuators, whose records take no scene number from the stored fields.
void Model::WriteStoredRecord(ByteWriter &out, const StoredNodeForm &form, const ActuatorNode &node, bool sceneNumbers)
{
    writeStoredRecord(out, form, node, sceneNumbers);
}

// Replays the renumbering on a scratch copy of the top level, with stored numbers where there are
// any and present ones elsewhere. One result that differs from the present numbers gives false for
// all scenes, since the number a duplicate receives depends on the others.
bool Model::StoredSceneNumbersStand(const Configuration &cfg, const StoredForms &forms)
{
    Configuration stored;
    stored.clearTrees();
    bool any = false;
    for (const auto &n : cfg.scenes.children()) {
        TTreeData d = n->data;
        const auto it = forms.scenes.constFind(n.get());
        if (it != forms.scenes.cend() && it->fields.sceneNumber) {
            d.sceneNumber = *it->fields.sceneNumber;
            any = true;
        }
        stored.scenes.appendChild(std::move(d));
    }
    if (!any)
        return false;
    Model::RenumberDuplicateManualScenes(stored);
    for (int i = 0; i < cfg.scenes.childCount(); ++i)
        if (stored.scenes.child(i)->data.sceneNumber != cfg.scenes.child(i)->data.sceneNumber)
            return false;
    return true;
}

TreeStream::BaseForm Model::EffectiveBaseForm(const StoredNodeForm &form, const SceneNode &node)
{
    const NodeState &s = node.state;
    // For the four check kinds the stored check box stands only while the node has a plain check
    // box that agrees with `active`. Other kinds keep the stored values regardless.
    const bool asLoaded = !isCheckKind(node.data.kind)
        || (s.checkType == ctCheckBox && s.checkState == (node.data.active ? csChecked : csUnchecked));
    return effective(form, s, asLoaded);
}

TreeStream::BaseForm Model::EffectiveBaseForm(const StoredNodeForm &form, const ActuatorNode &node)
{
    return effective(form, node.state, true);
}

bool Model::IsWholeChunk(const QByteArray &chunk)
{
    // The length test has to come first, because the size is read from bytes 4 to 7. A chunk of 13
    // bytes is whole if that field says 5.
    return chunk.size() >= 8 && qFromLittleEndian<quint32>(chunk.constData() + 4) == quint32(chunk.size() - 8);
}

bool Model::StoredHeaderStandsFor(const QByteArray &header, const Configuration &cfg)
{
    Configuration h;
    // The size is checked before loading, as a header of another length would shift the trees that
    // follow it.
    if (header.size() != kHeaderSize || !loadFrame(header, {}, h))
        return false;
    return h.version == kCurrentFileVersion && h.fs20HouseCode == cfg.fs20HouseCode
        && h.shortPressScene == cfg.shortPressScene && h.longPressScene == cfg.longPressScene
        && h.reservedFlag == cfg.reservedFlag;
}

bool Model::StoredTailStandsFor(const QByteArray &tail, const Configuration &cfg, const QString &configName)
{
    ByteWriter header;
    header.int32(kCurrentFileVersion);
    // A version and 13 zero bytes fill the 17-byte header; its other values do not matter because
    // only tail fields are compared below.
    header.raw(QByteArray(kHeaderSize - 4, '\0'));
    Configuration t;
    if (!loadFrame(header.bytes(), tail, t))
        return false;
    for (size_t i = 0; i < cfg.markers.size(); ++i) {
        const MarkerInfo &a = t.markers[i];
        const MarkerInfo &b = cfg.markers[i];
        if (a.markerName != b.markerName || a.markerOnColor != b.markerOnColor || a.markerOffColor != b.markerOffColor
            || a.markerTouchToggle != b.markerTouchToggle || a.markerHidden != b.markerHidden)
            return false;
    }
    // The name is compared with the one passed in, not with cfg's own, because the written file
    // may carry a different name.
    return t.longitude == cfg.longitude && t.latitude == cfg.latitude && t.powerLossScene == cfg.powerLossScene
        && t.hideUnnamedMarkers == cfg.hideUnnamedMarkers && t.configName == configName;
}
