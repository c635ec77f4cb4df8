#pragma once
// The scene tree and both editors in one window around one editing context, with a
// recorder for gateway commands and a settings folder of the test's own. Messages and
// questions are read from the message seam's history; questions are answered from its
// queue (unanswered ones get Cancel).
#include <QHBoxLayout>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include "base/AppPaths.h"
#include "base/Messages.h"
#include "editor/EditingContext.h"
#include "editor/ui/ActionEditor.h"
#include "editor/ui/SceneTreeModel.h"
#include "editor/ui/SceneTreeView.h"
#include "editor/ui/TriggerEditor.h"
#include "model/Configuration.h"

struct Recorded
{
    QStringList sent;       // SendControl texts
    bool device = true;     // RequireDevice's answer
};

class EditorHarness
{
public:
    explicit EditorHarness(bool show = true) : ctx(cfg, m_dir.path())
    {
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        Messages::clearHistory();
        Messages::clearAnswers();
        EditingContext::GatewayLink link;
        link.requireDevice = [this] { return rec.device; };
        link.sendControl = [this](const QString &t) {
            rec.sent << t;
            return true;
        };
        ctx.setLink(std::move(link));
        // An actuator manager is attached: opening it shows nothing here.
        QObject::connect(&ctx, &EditingContext::actuatorManagerRequested, &ctx, [](int) {});
        cfg.clearTrees();
        TTreeDataAktor z;
        z.Index = 1;
        z.SwitchType = kZoneSwitchType;
        z.Name = QStringLiteral("%zone%1");
        cfg.actuators.appendChild(z);
        window.resize(1400, 740);
        auto *split = new QHBoxLayout(&window);
        tree = new SceneTreeView(ctx, &window);
        triggers = new TriggerEditor(ctx, &window);
        actions = new ActionEditor(ctx, &window);
        auto *right = new QVBoxLayout;
        right->addWidget(triggers);
        right->addWidget(actions);
        split->addWidget(tree, 1);
        split->addLayout(right, 1);
        if (show) {
            window.show();
            window.activateWindow();
        }
    }
    ~EditorHarness() { Messages::clearAnswers(); }
    template<class T>
    T *find(const char *name) const
    {
        T *w = window.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString settingsFolder() const { return m_dir.path(); }
    // After changing cfg directly.
    void reload()
    {
        ctx.treesWereReplaced();
        actions->rebuildActuatorList();
        actions->rebuildMarkerList();
        triggers->rebuildChannelList();
    }

    // The messages shown so far (German texts) and their numbers.
    static QStringList messages()
    {
        QStringList out;
        for (const Messages::Request &r : Messages::history())
            if (r.buttons == Messages::OkButton)
                out << r.text;
        return out;
    }
    static QList<int> numbers()
    {
        QList<int> out;
        for (const Messages::Request &r : Messages::history())
            if (r.buttons == Messages::OkButton)
                out << int(r.number);
        return out;
    }
    // How many questions were asked.
    static int questions()
    {
        int n = 0;
        for (const Messages::Request &r : Messages::history())
            n += r.buttons != Messages::OkButton;
        return n;
    }
    // The next question is answered with OK (true) or Cancel.
    static void answerNext(bool ok) { Messages::setNextAnswer(ok ? Messages::Answer::Ok : Messages::Answer::Cancel); }

private:
    QTemporaryDir m_dir;

public:
    Recorded rec;
    Configuration cfg;
    EditingContext ctx;
    QWidget window;
    SceneTreeView *tree = nullptr;
    TriggerEditor *triggers = nullptr;
    ActionEditor *actions = nullptr;
};
