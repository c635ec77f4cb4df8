#pragma once
// Undo points: "~n.tmp" (scene tree) and "~na.tmp" (actuator tree) in the settings
// folder, each one tree stream as the configuration file writes it. n runs from 1 up to
// 32768; a redo flag tells whether an undo happened since the last new point.
//
// A point is taken as a copy of both trees in memory; the files are written behind on a
// writer thread, in order, so a tree action of a large configuration does not wait for
// the disk. The latest points stay in memory for undo and redo; older ones are read back
// from their files.
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class Configuration;

class UndoStore
{
public:
    static constexpr int MaxPoints = 32768;
    static constexpr int MemoryPoints = 6; // points kept in memory besides their files

    explicit UndoStore(QString folder);
    ~UndoStore();
    UndoStore(const UndoStore &) = delete;
    UndoStore &operator=(const UndoStore &) = delete;

    const QString &folder() const { return m_folder; }
    int counter() const { return m_counter; }
    bool redoFlag() const { return m_redo; }
    bool canUndo() const { return m_undoEnabled; }
    bool canRedo() const { return m_redoEnabled; }

    QString sceneFile(int n) const;
    QString actuatorFile(int n) const;

    // SaveUndoPoint: false when the point could not be taken (a file that cannot be
    // written shows in writeFailed()).
    bool save(const Configuration &cfg);
    // Undo / redo: replace both trees from the point. false when nothing was loaded (a
    // failed read leaves what was loaded).
    bool undo(Configuration &cfg);
    bool redo(Configuration &cfg);
    // Waits until every point taken so far is in its files (and deletions are done).
    void flush();
    // A point file could not be written since the start.
    bool writeFailed() const;
    // Closing: deletes the point files 1, 2, ... up to the first missing scene file and
    // "~actuators.tmp" / "~config.tmp".
    static void deleteFiles(const QString &folder);

private:
    struct Snapshot;
    bool savePoint(Configuration &cfg, bool takeTrees);
    bool load(Configuration &cfg, int n);
    // Frees a point on the writer thread.
    void discardBehind(std::shared_ptr<const Snapshot> point);
    bool loadFiles(Configuration &cfg, int n);
    bool pointExists(int n);
    void forgetFrom(int n);
    void enqueue(std::function<void()> job);
    void writerLoop();

    QString m_folder;
    int m_counter = 0;
    bool m_redo = false;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
    std::map<int, std::shared_ptr<const Snapshot>> m_memory;

    // The writer: jobs in order, on one thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    bool m_writeFailed = false;
    std::thread m_writer;
};
