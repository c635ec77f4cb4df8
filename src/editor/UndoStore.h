#pragma once
// Undo points: "~n.tmp" (scene tree) and "~na.tmp" (actuator tree) in the settings
// folder, each one tree stream as the configuration file writes it. n runs from 1 up to
// 32768; a redo flag tells whether an undo happened since the last new point.
#include <QString>

class Configuration;

class UndoStore
{
public:
    static constexpr int MaxPoints = 32768;

    explicit UndoStore(QString folder);
    const QString &folder() const { return m_folder; }
    int counter() const { return m_counter; }
    bool redoFlag() const { return m_redo; }
    bool canUndo() const { return m_undoEnabled; }
    bool canRedo() const { return m_redoEnabled; }

    QString sceneFile(int n) const;
    QString actuatorFile(int n) const;

    // SaveUndoPoint: false when a file could not be written.
    bool save(const Configuration &cfg);
    // Undo / redo: replace both trees from the point's files. false when nothing was
    // loaded (a failed read leaves what was loaded).
    bool undo(Configuration &cfg);
    bool redo(Configuration &cfg);
    // Closing: deletes the point files 1, 2, ... up to the first missing scene file and
    // "~actuators.tmp" / "~config.tmp".
    static void deleteFiles(const QString &folder);

private:
    bool load(Configuration &cfg, int n);
    void deleteFrom(int n);

    QString m_folder;
    int m_counter = 0;
    bool m_redo = false;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};
