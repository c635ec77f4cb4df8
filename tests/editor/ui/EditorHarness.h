#pragma once
// The scene tree and both editors in one window, with recorders for messages,
// questions and gateway commands, and a settings folder of the test's own.
#include <QHBoxLayout>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include "base/AppPaths.h"
#include "editor/ui/ActionEditor.h"
#include "editor/ui/EditorHooks.h"
#include "editor/ui/SceneTreeModel.h"
#include "editor/ui/SceneTreeView.h"
#include "editor/ui/TriggerEditor.h"
#include "model/Configuration.h"

struct Recorded
{
    QStringList messages;   // German texts
    QList<int> numbers;     // their message numbers
    QStringList sent;       // SendControl texts
    int questions = 0;
    bool answer = true;
    bool device = true;
};

class EditorHarness
{
public:
    explicit EditorHarness(bool show = true)
    {
        AppPaths::setSettingsFolderForTesting(m_dir.path());
        EditorHooks::setMessageBox([this](const QString &t, int n) {
            rec.messages << t;
            rec.numbers << n;
        });
        EditorHooks::setConfirm([this](const QString &) {
            ++rec.questions;
            return rec.answer;
        });
        EditorHooks::setRequireDevice([this] { return rec.device; });
        EditorHooks::setSendControl([this](const QString &t) {
            rec.sent << t;
            return true;
        });
        EditorHooks::setActuatorManager([](int) {});
        cfg.clearTrees();
        TTreeDataAktor z;
        z.Index = 1;
        z.SwitchType = kZoneSwitchType;
        z.Name = QStringLiteral("%zone%1");
        cfg.actuators.appendChild(z);
        window.resize(1400, 740);
        auto *split = new QHBoxLayout(&window);
        tree = new SceneTreeView(cfg, &window);
        triggers = new TriggerEditor(cfg, &window);
        actions = new ActionEditor(cfg, &window);
        auto *right = new QVBoxLayout;
        right->addWidget(triggers);
        right->addWidget(actions);
        split->addWidget(tree, 1);
        split->addLayout(right, 1);
        LinkSceneEditors(tree, triggers, actions);
        if (show) {
            window.show();
            window.activateWindow();
        }
    }
    ~EditorHarness()
    {
        EditorHooks::resetAll();
    }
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
        tree->reload();
        actions->rebuildActuatorList();
        actions->rebuildMarkerList();
        triggers->rebuildChannelList();
    }

    Recorded rec;
    Configuration cfg;
    QWidget window;
    SceneTreeView *tree = nullptr;
    TriggerEditor *triggers = nullptr;
    ActionEditor *actions = nullptr;

private:
    QTemporaryDir m_dir;
};
