#pragma once
// "Szene jetzt ausführen": a scene's actions sent to a gateway now, in order, as the
// gateway would run them: pauses waited, a repetition repeated, marker commands sent and
// followed, actions whose marker condition (or [A]/[T] time of day) does not hold skipped.
// Every actuator command is encoded as "Test" encodes it. The wait keeps the event loop
// running; stop() ends the run at the next step.
#include "model/Tree.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class Configuration;
struct EncoderContext;

struct SceneRunEvent
{
    enum Kind { Sent, SendFailed, Pause, Skipped, Repeat, Aborted, Stopped, Finished };
    Kind kind;
    int action = -1; // 0-based position in the scene, -1 for the scene itself
    QString text;    // one readable line
    QString command; // Sent/SendFailed: the control text
};

struct SceneRunOptions
{
    // The marker states the gateway starts from (false: off); marker commands change them.
    std::array<bool, 64> markers{};
    // Whether it is daytime now ([T] actions run, [A] actions are skipped); see IsDaytime.
    bool daytime = true;
    // How often a "Szene wiederholen" starts the scene again; -1 until stopped.
    int repeats = -1;
    // Pauses are scaled by this factor (tests keep long pauses short).
    double pauseScale = 1.0;
};

class SceneRun : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<bool(const QString &command)>;

    SceneRun(const Configuration &cfg, const SceneNode &scene, const EncoderContext &ctx, Sender send,
             SceneRunOptions options = {}, QObject *parent = nullptr);

    // Runs to the end (or until stopped); returns false when stopped or a command failed.
    bool run();
    void stop() { m_stop = true; }
    bool stopped() const { return m_stop; }
    const QList<SceneRunEvent> &events() const { return m_events; }

    // The control text of one actuator or marker command, or empty when nothing is sent.
    static QString commandText(const Configuration &cfg, const TTreeData &action, const EncoderContext &ctx);
    // Whether a node's marker condition holds for these marker states.
    static bool markerConditionHolds(const TTreeData &d, const std::array<bool, 64> &markers);

signals:
    void stepReported(const SceneRunEvent &e);

private:
    void report(SceneRunEvent e);
    bool waitMs(qint64 ms);
    QString label(int index) const;

    const Configuration &m_cfg;
    const SceneNode &m_scene;
    const EncoderContext &m_ctx;
    Sender m_send;
    SceneRunOptions m_options;
    bool m_stop = false;
    QList<SceneRunEvent> m_events;
};

namespace Editor {
// The first top-level node whose column-0 text or manual scene number matches `which`
// ("4", "Szene 4", a time trigger's text); nullptr when none.
const SceneNode *FindSceneForRun(const Configuration &cfg, const QString &which);
// Daytime by the configuration's coordinates: between the morning and the evening twilight
// of that date (summer time by the program's rule).
bool IsDaytime(const Configuration &cfg, const QDateTime &localNow);
} // namespace Editor
