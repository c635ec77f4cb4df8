#pragma once
// "Szene jetzt ausführen": a small progress window that runs the scene now, shows the
// action being sent and each step, and can be stopped.
#include "actuators/CommandEncoding.h"
#include "editor/SceneRun.h"
#include "link/GatewayTarget.h"

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

class SceneRunWindow : public QDialog
{
    Q_OBJECT
public:
    SceneRunWindow(const Configuration &cfg, const SceneNode &scene, GatewayTarget gateway, EncoderContext ctx,
                   SceneRunOptions options, QWidget *parent = nullptr);
    ~SceneRunWindow() override;

    // Runs to the end (the event loop keeps running); the window stays open with the record.
    bool start();
    QStringList steps() const;
    bool running() const { return m_running; }
    void BT_StopClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void onStep(const SceneRunEvent &e);

    GatewayTarget m_gateway;
    EncoderContext m_ctx;
    std::unique_ptr<SceneRun> m_run;
    QLabel *m_current = nullptr;
    QListWidget *m_steps = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_running = false;
};
