/*
 * Exports one zone with its actuators to bytes or a file, reads it back and adds it to an actuator
 * tree. Both directions put the file version before the tree stream, because the record reader
 * needs that version to interpret each record. A zone that was read stands alone, without a
 * parent, until AppendImportedZone renumbers it and hands it to the tree.
 */
#include "model/ZoneFile.h"

#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/TreeStream.h"

#include <QFile>

QString Model::ZoneFilePathFor(const QString &chosen)
{
    const QString ext = QString::fromLatin1(kZoneFileExtension);
    // "a.HBZ" becomes "a.HBZ.hbz".
    return chosen.endsWith(ext, Qt::CaseSensitive) ? chosen : chosen + ext;
}

QByteArray Model::ZoneFileBytes(const Configuration &cfg, const ActuatorNode &zone)
{
    ByteWriter w;
    w.int32(kCurrentFileVersion);
    w.raw(TreeStream::magic());
    // The header is written by hand because writeTree would emit only the children of the node it
    // is given; here the zone itself is the single top-level node.
    w.uint32(1);
    TreeStream::WriteHooks<TTreeDataAktor> hooks;
    hooks.writeUser = [](const ActuatorNode &n, ByteWriter &out) { Model::WriteActuatorRecord(out, n.data); };
    hooks.caption = [&cfg](const ActuatorNode &n) { return Model::ActuatorColumnText(cfg, n, 0); };
    TreeStream::detail::writeNode(w, zone, hooks);
    return w.bytes();
}

bool Model::SaveZoneFile(const QString &path, const Configuration &cfg, const ActuatorNode &zone, QString *error)
{
    return Model::WriteFileSafely(path, Model::ZoneFileBytes(cfg, zone), error);
}

std::unique_ptr<ActuatorNode> Model::ReadZoneFileBytes(const QByteArray &bytes, QString *error, qint32 fs20HouseCode)
{
    ByteReader r(bytes);
    RecordReadContext ctx;
    ctx.version = r.int32();
    ctx.fs20HouseCode = fs20HouseCode;
    TreeStream::ReadHooks<TTreeDataAktor> hooks;
    hooks.readUser = [&ctx](ActuatorNode &n, ByteReader &u) { Model::ReadActuatorRecord(u, n.data, ctx); };
    // Runs after the base chunk has set the height, so the stored value is replaced by the
    // default.
    hooks.finishNode = [](ActuatorNode &n) { n.state.height = kDefaultNodeHeight; };
    ActuatorNode root;
    if (r.ranShort() || !TreeStream::readTree(r, root, hooks) || root.childCount() == 0) {
        if (error)
            *error = Translate(QString::fromUtf8(kMsgBadFileFormat));
        return nullptr;
    }
    // Further top-level nodes are dropped with the local root, as are partly read ones on the
    // failure path above.
    return root.takeChild(0);
}

std::unique_ptr<ActuatorNode> Model::ReadZoneFile(const QString &path, QString *error, qint32 fs20HouseCode)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return nullptr;
    }
    QByteArray bytes;
    if (!Model::ReadFileBounded(f, bytes)) {
        if (error)
            *error = Translate(QString::fromUtf8(kMsgBadFileFormat));
        return nullptr;
    }
    return Model::ReadZoneFileBytes(bytes, error, fs20HouseCode);
}

ActuatorNode *Model::AppendImportedZone(ActuatorNode &root, std::unique_ptr<ActuatorNode> zone)
{
    if (!zone)
        return nullptr;
    // Determined before the zone joins the tree, so Index values from the file play no part. With
    // a highest of 7 the zone gets 8 and its children 9, 10 and so on.
    qint32 next = Model::HighestActuatorIndex(root);
    zone->data.Index = ++next;
    for (const auto &ch : zone->children())
        ch->data.Index = ++next;
    return root.appendChild(std::move(zone));
}
