#include "model/StoredForms.h"

#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"

#include <QtEndian>

namespace {

// A node chunk as it stands in the file: the raw pieces the loader reads past.
struct RawNode
{
    bool hasUser = false;
    QByteArray user;
    bool hasCaption = false;
    QByteArray caption; // UTF-16LE body
    QList<QByteArray> others;
    quint32 reserved = 0;
};
using RawTree = TreeNode<RawNode>;

QByteArray bytesOf(const char *data, qsizetype size)
{
    return size > 0 && data ? QByteArray(data, size) : QByteArray();
}

// Both trees of a version-91 file (in memory, so a trailing section never matters).
bool readRawTrees(const QByteArray &bytes, RawTree &scenes, RawTree &actuators)
{
    TreeStream::ReadHooks<RawNode> hooks;
    hooks.readUser = [](RawTree &n, ByteReader &u) {
        n.data.hasUser = true;
        n.data.user = bytesOf(u.peek(u.remaining()), u.remaining());
        u.skip(u.remaining());
    };
    hooks.otherChunk = [](RawTree &n, quint32 type, const char *chunk, qsizetype size) {
        if (type == TreeStream::CaptionChunk && !n.data.hasCaption) {
            n.data.hasCaption = true;
            n.data.caption = bytesOf(chunk + 8, size - 8);
        } else {
            n.data.others.append(bytesOf(chunk, size));
        }
    };
    hooks.baseReserved = [](RawTree &n, quint32 reserved) { n.data.reserved = reserved; };
    ByteReader r(bytes);
    if (r.int32() != kCurrentFileVersion || !r.skip(13))
        return false;
    if (!TreeStream::readTree(r, scenes, hooks))
        return false;
    return r.atEnd() || TreeStream::readTree(r, actuators, hooks);
}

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

QByteArray captionChunk(const QByteArray &body)
{
    ByteWriter w;
    w.uint32(TreeStream::CaptionChunk);
    w.uint32(quint32(body.size()));
    w.raw(body);
    return w.bytes();
}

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
    f.hasBase = base.height || base.states || base.checkState || base.checkType || base.reserved;
    if (stored.data.hasUser != written.data.hasUser || stored.data.user != written.data.user)
        f.record = stored.data.user;
    if (stored.data.hasCaption != written.data.hasCaption || stored.data.caption != written.data.caption) {
        f.hasCaption = true;
        const QByteArray &c = stored.data.caption;
        if (stored.data.hasCaption && c.size() % 2 == 0)
            f.caption = QString::fromUtf16(reinterpret_cast<const char16_t *>(c.constData()), c.size() / 2);
        else if (stored.data.hasCaption)
            f.chunks.append(captionChunk(c)); // not text: kept as it is
    }
    f.chunks += stored.data.others;
    return f;
}

template<class D>
void collect(const TreeNode<D> &loaded, const RawTree &stored, const RawTree &written,
             QHash<const TreeNode<D> *, StoredNodeForm> &out)
{
    for (int i = 0; i < loaded.childCount(); ++i) {
        const TreeNode<D> &n = *loaded.child(i);
        StoredNodeForm f = compare(*stored.child(i), *written.child(i));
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

RecordReadContext version91()
{
    RecordReadContext ctx;
    ctx.version = kCurrentFileVersion;
    return ctx;
}

bool isCheckKind(quint8 kind)
{
    return kind == nkManual || kind == nkTimeTrigger || kind == nkTemperatureTrigger || kind == nkSenderTrigger;
}

TreeStream::BaseForm effective(const StoredNodeForm &form, const NodeState &s, bool checkAsLoaded)
{
    TreeStream::BaseForm f = form.base;
    if (s.height != kDefaultNodeHeight && s.height != 0)
        f.height.reset();
    if (f.states && quint32(*f.states) != s.states)
        f.states.reset();
    if (!checkAsLoaded) {
        f.checkState.reset();
        f.checkType.reset();
    }
    return f;
}

} // namespace

StoredForms Model::ReadStoredForms(const QByteArray &bytes, const QString &fileName, const Configuration &cfg)
{
    StoredForms forms;
    if (fileName.endsWith(QLatin1String(".cbl"), Qt::CaseInsensitive))
        return forms;
    const QByteArray written = Model::SaveConfigurationToBytes(cfg);
    if (written == bytes)
        return forms; // a file this program wrote
    RawTree storedScenes, storedActuators, writtenScenes, writtenActuators;
    if (!readRawTrees(bytes, storedScenes, storedActuators) || !readRawTrees(written, writtenScenes, writtenActuators))
        return forms;
    collectTree(cfg.scenes, storedScenes, writtenScenes, forms.scenes);
    collectTree(cfg.actuators, storedActuators, writtenActuators, forms.actuators);
    return forms;
}

bool Model::StoredRecordStandsFor(const QByteArray &record, const SceneNode &node)
{
    ByteReader r(record);
    TTreeData d;
    Model::ReadSceneRecord(r, d, version91());
    if (r.failed())
        return false;
    if (d.kind != nkManual)
        d.hideWeb = false; // as loading does
    ByteWriter a, b;
    Model::WriteSceneRecord(a, d);
    Model::WriteSceneRecord(b, node.data);
    return a.bytes() == b.bytes();
}

bool Model::StoredRecordStandsFor(const QByteArray &record, const ActuatorNode &node)
{
    ByteReader r(record);
    TTreeDataAktor d;
    Model::ReadActuatorRecord(r, d, version91());
    if (r.failed())
        return false;
    if (d.Protocol == ActProto::IR && !d.isZone())
        d.Code1 = Model::NormaliseCodeList(d.Code1); // as loading does
    ByteWriter a, b;
    Model::WriteActuatorRecord(a, d);
    Model::WriteActuatorRecord(b, node.data);
    return a.bytes() == b.bytes();
}

TreeStream::BaseForm Model::EffectiveBaseForm(const StoredNodeForm &form, const SceneNode &node)
{
    const NodeState &s = node.state;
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
    return chunk.size() >= 8 && qFromLittleEndian<quint32>(chunk.constData() + 4) == quint32(chunk.size() - 8);
}
