#include "editor/UndoStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include "model/ActuatorOps.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/TreeStream.h"

namespace {
// Undo files are ours; anything larger than this is not one of them.
constexpr qint64 kMaxUndoFileSize = 256ll * 1024 * 1024;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool readFile(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxUndoFileSize)
        return false;
    out = f.readAll();
    return true;
}
}

UndoStore::UndoStore(QString folder) : m_folder(std::move(folder)) {}

QString UndoStore::sceneFile(int n) const
{
    return QDir(m_folder).filePath(QStringLiteral("~%1.tmp").arg(n));
}

QString UndoStore::actuatorFile(int n) const
{
    return QDir(m_folder).filePath(QStringLiteral("~%1a.tmp").arg(n));
}

void UndoStore::deleteFrom(int n)
{
    for (int i = n; i <= MaxPoints && QFile::exists(sceneFile(i)); ++i) {
        QFile::remove(sceneFile(i));
        QFile::remove(actuatorFile(i));
    }
}

bool UndoStore::save(const Configuration &cfg)
{
    if (m_counter >= MaxPoints)
        return false;
    ++m_counter;
    if (m_redo) {
        m_redo = false;
        deleteFrom(m_counter);
    }
    ByteWriter scenes;
    TreeStream::WriteHooks<TTreeData> sh;
    sh.writeUser = [](const SceneNode &n, ByteWriter &w) { WriteSceneRecord(w, n.data); };
    // One registry lookup table for the whole walk, not a registry search per action.
    const auto byIndex = ActuatorsByIndex(cfg.actuators);
    sh.caption = [&cfg, &byIndex](const SceneNode &n) { return SceneColumnText(cfg, n, 0, &byIndex); };
    TreeStream::writeTree(scenes, cfg.scenes, sh);
    ByteWriter acts;
    TreeStream::WriteHooks<TTreeDataAktor> ah;
    ah.writeUser = [](const ActuatorNode &n, ByteWriter &w) { WriteActuatorRecord(w, n.data); };
    TreeStream::writeTree(acts, cfg.actuators, ah);
    const bool ok = writeFile(sceneFile(m_counter), scenes.bytes()) && writeFile(actuatorFile(m_counter), acts.bytes());
    // Points left behind by an earlier run must never be reached by redo.
    if (QFile::exists(sceneFile(m_counter + 1)))
        deleteFrom(m_counter + 1);
    m_undoEnabled = true;
    return ok;
}

bool UndoStore::load(Configuration &cfg, int n)
{
    QByteArray sb, ab;
    if (!readFile(sceneFile(n), sb))
        return false;
    const bool haveActs = readFile(actuatorFile(n), ab);
    RecordReadContext ctx;
    ctx.version = kCurrentFileVersion;
    cfg.scenes.clearChildren();
    ByteReader sr(sb);
    TreeStream::ReadHooks<TTreeData> sh;
    sh.readUser = [&ctx](SceneNode &node, ByteReader &r) { ReadSceneRecord(r, node.data, ctx); };
    TreeStream::readTree(sr, cfg.scenes, sh);
    if (haveActs) {
        cfg.actuators.clearChildren();
        ByteReader ar(ab);
        TreeStream::ReadHooks<TTreeDataAktor> ah;
        ah.readUser = [&ctx](ActuatorNode &node, ByteReader &r) { ReadActuatorRecord(r, node.data, ctx); };
        TreeStream::readTree(ar, cfg.actuators, ah);
    }
    return true;
}

bool UndoStore::undo(Configuration &cfg)
{
    if (!m_redo) {
        save(cfg);
        m_redo = true;
    }
    m_redoEnabled = true;
    if (m_counter > 1) {
        --m_counter;
        if (m_counter == 1)
            m_undoEnabled = false;
    }
    return load(cfg, m_counter);
}

bool UndoStore::redo(Configuration &cfg)
{
    if (m_counter >= MaxPoints)
        return false;
    ++m_counter;
    m_undoEnabled = true;
    if (QFile::exists(sceneFile(m_counter)))
        return load(cfg, m_counter);
    --m_counter;
    m_redoEnabled = false;
    return false;
}

void UndoStore::deleteFiles(const QString &folder)
{
    UndoStore s(folder);
    s.deleteFrom(1);
    QFile::remove(QDir(folder).filePath(QStringLiteral("~actuators.tmp")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("~config.tmp")));
}
