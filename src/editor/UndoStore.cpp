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

// Only the states a stream keeps, the stored row height.
template<class D>
void copyState(const TreeNode<D> &from, TreeNode<D> &to)
{
    to.state = from.state;
    to.state.states = TreeStream::persistentStates(from.state.states);
    if (!to.state.height)
        to.state.height = kDefaultNodeHeight;
}

// A copy as the files hold it.
template<class D>
void copyChildren(const TreeNode<D> &from, TreeNode<D> &to)
{
    to.reserveChildren(from.childCount());
    for (const auto &c : from.children()) {
        TreeNode<D> *n = to.appendChild(c->data);
        copyState(*c, *n);
        copyChildren(*c, *n);
    }
}

// The same, into the nodes already there: trees that differ from the point in a few nodes
// come back without a fresh node for every row (allocating a large tree anew costs more
// than the copy itself).
template<class D>
void assignChildren(const TreeNode<D> &from, TreeNode<D> &to)
{
    const int n = from.childCount();
    while (to.childCount() > n)
        to.takeChild(to.childCount() - 1);
    to.reserveChildren(n);
    for (int i = 0; i < n; ++i) {
        const TreeNode<D> &c = *from.child(i);
        if (i == to.childCount()) {
            TreeNode<D> *t = to.appendChild(c.data);
            copyState(c, *t);
            copyChildren(c, *t);
            continue;
        }
        TreeNode<D> &t = *to.child(i);
        t.data = c.data;
        copyState(c, t);
        assignChildren(c, t);
    }
}

void deleteFilesFrom(const QString &folder, int n)
{
    const QDir d(folder);
    for (int i = n; i <= UndoStore::MaxPoints && QFile::exists(d.filePath(QStringLiteral("~%1.tmp").arg(i))); ++i) {
        QFile::remove(d.filePath(QStringLiteral("~%1.tmp").arg(i)));
        QFile::remove(d.filePath(QStringLiteral("~%1a.tmp").arg(i)));
    }
}
}

// Both trees and what their captions are made of (the registry and the marker names).
struct UndoStore::Snapshot
{
    Configuration cfg;
};

UndoStore::UndoStore(QString folder) : m_folder(std::move(folder)), m_writer([this] { writerLoop(); }) {}

UndoStore::~UndoStore()
{
    flush();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

QString UndoStore::sceneFile(int n) const
{
    return QDir(m_folder).filePath(QStringLiteral("~%1.tmp").arg(n));
}

QString UndoStore::actuatorFile(int n) const
{
    return QDir(m_folder).filePath(QStringLiteral("~%1a.tmp").arg(n));
}

void UndoStore::enqueue(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void UndoStore::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, nothing left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        job();
        job = nullptr; // what it held (a whole tree, perhaps) goes here, not under the lock
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void UndoStore::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool UndoStore::writeFailed() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_writeFailed;
}

void UndoStore::discardBehind(std::shared_ptr<const Snapshot> point)
{
    // Freeing a large tree takes as long as copying it: the writer does it.
    enqueue([point = std::move(point)]() mutable { point.reset(); });
}

void UndoStore::forgetFrom(int n)
{
    for (auto it = m_memory.lower_bound(n); it != m_memory.end();) {
        discardBehind(std::move(it->second));
        it = m_memory.erase(it);
    }
    enqueue([folder = m_folder, n] { deleteFilesFrom(folder, n); });
}

bool UndoStore::pointExists(int n)
{
    if (m_memory.count(n))
        return true;
    flush();
    return QFile::exists(sceneFile(n));
}

bool UndoStore::save(const Configuration &cfg)
{
    return savePoint(const_cast<Configuration &>(cfg), false);
}

bool UndoStore::savePoint(Configuration &cfg, bool takeTrees)
{
    if (m_counter >= MaxPoints)
        return false;
    ++m_counter;
    if (m_redo) {
        m_redo = false;
        forgetFrom(m_counter);
    }
    auto snap = std::make_shared<Snapshot>();
    if (takeTrees) {
        // The trees are replaced right after: the point takes them as they are (its
        // readers keep only what a stream keeps, as from a copy).
        snap->cfg.scenes.swapChildren(cfg.scenes);
        snap->cfg.actuators.swapChildren(cfg.actuators);
    } else {
        copyChildren(cfg.scenes, snap->cfg.scenes);
        copyChildren(cfg.actuators, snap->cfg.actuators);
    }
    snap->cfg.markers = cfg.markers;
    std::shared_ptr<const Snapshot> point = snap;
    m_memory[m_counter] = point;
    while (int(m_memory.size()) > MemoryPoints) {
        discardBehind(std::move(m_memory.begin()->second)); // its files are written (or being written)
        m_memory.erase(m_memory.begin());
    }
    // The files are written behind, from the copy.
    enqueue([this, point, scenePath = sceneFile(m_counter), actPath = actuatorFile(m_counter)] {
        const Configuration &c = point->cfg;
        ByteWriter scenes;
        TreeStream::WriteHooks<TTreeData> sh;
        sh.writeUser = [](const SceneNode &n, ByteWriter &w) { Model::WriteSceneRecord(w, n.data); };
        // One registry lookup table for the whole walk, not a registry search per action.
        const auto byIndex = Model::ActuatorsByIndex(c.actuators);
        sh.caption = [&c, &byIndex](const SceneNode &n) { return Model::SceneColumnText(c, n, 0, &byIndex); };
        TreeStream::writeTree(scenes, c.scenes, sh);
        ByteWriter acts;
        TreeStream::WriteHooks<TTreeDataAktor> ah;
        ah.writeUser = [](const ActuatorNode &n, ByteWriter &w) { Model::WriteActuatorRecord(w, n.data); };
        TreeStream::writeTree(acts, c.actuators, ah);
        const bool ok = writeFile(scenePath, scenes.bytes()) && writeFile(actPath, acts.bytes());
        if (!ok) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_writeFailed = true;
        }
    });
    // Points left behind by an earlier run must never be reached by redo.
    enqueue([folder = m_folder, next = m_counter + 1] { deleteFilesFrom(folder, next); });
    m_undoEnabled = true;
    return true;
}

bool UndoStore::load(Configuration &cfg, int n)
{
    const auto it = m_memory.find(n);
    if (it == m_memory.end()) {
        flush();
        return loadFiles(cfg, n);
    }
    const Configuration &c = it->second->cfg;
    assignChildren(c.scenes, cfg.scenes);
    assignChildren(c.actuators, cfg.actuators);
    return true;
}

bool UndoStore::loadFiles(Configuration &cfg, int n)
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
    sh.readUser = [&ctx](SceneNode &node, ByteReader &r) { Model::ReadSceneRecord(r, node.data, ctx); };
    TreeStream::readTree(sr, cfg.scenes, sh);
    if (haveActs) {
        cfg.actuators.clearChildren();
        ByteReader ar(ab);
        TreeStream::ReadHooks<TTreeDataAktor> ah;
        ah.readUser = [&ctx](ActuatorNode &node, ByteReader &r) { Model::ReadActuatorRecord(r, node.data, ctx); };
        TreeStream::readTree(ar, cfg.actuators, ah);
    }
    return true;
}

bool UndoStore::undo(Configuration &cfg)
{
    if (!m_redo) {
        // When the point to go back to is in memory, the trees are replaced from it
        // whatever happens: the new point takes the current trees instead of a copy.
        // (The point loaded below is the current one; with none yet, the one saved here.)
        const bool replacedFromMemory = m_counter == 0 || m_memory.count(m_counter) > 0;
        savePoint(cfg, replacedFromMemory);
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
    if (pointExists(m_counter))
        return load(cfg, m_counter);
    --m_counter;
    m_redoEnabled = false;
    return false;
}

void UndoStore::deleteFiles(const QString &folder)
{
    deleteFilesFrom(folder, 1);
    QFile::remove(QDir(folder).filePath(QStringLiteral("~actuators.tmp")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("~config.tmp")));
}
