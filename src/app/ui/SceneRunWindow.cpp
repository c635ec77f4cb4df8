/*
 * Runs a scene through SceneRun and lists each reported step. start() returns when the run is
 * over, while clicks and close requests are still handled in between; m_running tells those
 * handlers whether to stop the run or to close the window. The commands go to the gateway target
 * that was given at construction, even if another gateway is selected meanwhile.
 */
#include "app/ui/SceneRunWindow.h"

#include "app/ui/WindowTranslation.h"
#include "base/Translate.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SceneRunWindow::SceneRunWindow(const Configuration &cfg, const SceneNode &scene, GatewayTarget gateway,
                               EncoderContext ctx, SceneRunOptions options, QWidget *parent)
    : QDialog(parent), m_gateway(std::move(gateway)), m_ctx(std::move(ctx))
{
    setObjectName(QStringLiteral("SceneRunWindow"));
    setWindowTitle(QStringLiteral("Szene jetzt ausführen"));
    // The window deletes itself once a close is accepted, so it has to be created with new, and
    // pointers to it end there.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *title = new QLabel(Model::SceneColumnText(cfg, scene, 0) + QStringLiteral(" [") + m_gateway.hostWithPort()
                                 + QLatin1Char(']'),
                             this);
    title->setObjectName(QStringLiteral("LB_Scene"));
    title->setProperty("hxNoTranslate", true);
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("LB_Current"));
    m_current->setProperty("hxNoTranslate", true);
    m_steps = new QListWidget(this);
    m_steps->setObjectName(QStringLiteral("LB_Steps"));
    m_steps->setProperty("hxNoTranslate", true);
    m_stop = new QPushButton(QStringLiteral("Stopp"), this);
    m_stop->setObjectName(QStringLiteral("BT_Stop"));
    connect(m_stop, &QPushButton::clicked, this, &SceneRunWindow::BT_StopClick);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(m_current);
    lay->addWidget(m_steps, 1);
    lay->addWidget(m_stop, 0, Qt::AlignRight);
    resize(480, 300);
    TranslateWindow(this, true);
    // The sender gets its own copy of the target and so does not depend on this window's members.
    const GatewayTarget target = m_gateway;
    m_run = std::make_unique<SceneRun>(cfg, scene, m_ctx, [target](const QString &command) {
        return SendControl(target, command);
    }, options);
    connect(m_run.get(), &SceneRun::stepReported, this, &SceneRunWindow::onStep);
}

SceneRunWindow::~SceneRunWindow() = default;

bool SceneRunWindow::start()
{
    // Set before run(), because a click on the button can arrive while run() is still working and
    // has to mean "stop".
    m_running = true;
    m_stop->setText(Translate(QStringLiteral("Stopp")));
    const bool ok = m_run->run();
    m_running = false;
    m_stop->setText(Translate(QStringLiteral("Schließen")));
    return ok;
}

void SceneRunWindow::BT_StopClick()
{
    // One button with two meanings, in step with the caption that start() sets.
    if (m_running)
        m_run->stop();
    else
        close();
}

void SceneRunWindow::closeEvent(QCloseEvent *e)
{
    // The run ends first; the window goes once it has.
    if (m_running) {
        m_run->stop();
        // Refusing the close also keeps WA_DeleteOnClose from destroying m_run while its run() is
        // still active.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void SceneRunWindow::onStep(const SceneRunEvent &e)
{
    m_current->setText(e.text);
    m_steps->addItem(e.text);
    m_steps->scrollToBottom();
}

QStringList SceneRunWindow::steps() const
{
    QStringList out;
    for (int i = 0; i < m_steps->count(); ++i)
        out << m_steps->item(i)->text();
    return out;
}
