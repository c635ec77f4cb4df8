/*
 * Adds three entries to the main window's menus and holds the functions behind them. Each function
 * reads the state it needs when it is called, creates a modal child window and shows it without
 * waiting for it to close. The windows work on the main window's own configuration, and callbacks
 * carry a choice back: the history opens a stored file, the preview moves the tree's focus.
 */
#include "app/ui/FeatureMenus.h"

#include "app/ui/DayPreviewWindow.h"
#include "app/ui/SceneRunWindow.h"
#include "app/ui/TForm1.h"
#include "app/ui/TransferHistoryWindow.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "editor/ui/SceneTreeView.h"
#include "generate/DeviceSettings.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"

#include <QAction>
#include <QMenu>

namespace {

QAction *findAction(QMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// Inserts after the named entry (at the end when there is none).
QAction *addAfter(QMenu *menu, const char *after, const char *name, const char *caption)
{
    auto *a = new QAction(QString::fromUtf8(caption), menu);
    a->setObjectName(QString::fromLatin1(name));
    const QList<QAction *> all = menu->actions();
    // A name that is not found gives nullptr and so index -1, which appends. With entries A, B, C
    // and B as the name, at is 1 and the new entry goes before C; C itself has no successor, so
    // the entry is appended.
    const qsizetype at = all.indexOf(findAction(menu, after));
    if (at >= 0 && at + 1 < all.size())
        menu->insertAction(all[at + 1], a);
    else
        menu->addAction(a);
    return a;
}

// Climbs from the focused node to its ancestor directly below the root, so focus on a nested node
// counts as focus on its scene. Null when nothing has the focus.
SceneNode *sceneOfFocus(TForm1 &main)
{
    SceneNode *n = main.tree()->focusedNode();
    while (n && n->parent() && !n->parent()->isRoot())
        n = n->parent();
    return n;
}

} // namespace

namespace FeatureMenus {

void install(TForm1 &main, QMenu *fileMenu, QMenu *viewMenu, QMenu *treeMenu)
{
    QObject::connect(addAfter(fileMenu, "MI_LoadFromDevice", "MI_TransferHistory", "Übertragungsverlauf..."),
                     &QAction::triggered, &main, [&main] { openTransferHistory(main); });
    QObject::connect(addAfter(viewMenu, "MI_MarkerSelection", "MI_DayPreview", "Tagesvorschau..."), &QAction::triggered,
                     &main, [&main] { openDayPreview(main); });
    if (!treeMenu)
        return;
    treeMenu->addSeparator();
    QAction *run = addAfter(treeMenu, "", "mi_RunNow", "Szene jetzt ausführen");
    QObject::connect(run, &QAction::triggered, &main, [&main] { runSceneNow(main); });
    // The focus may move between two openings of the menu, so the state is set each time it is
    // about to show.
    QObject::connect(treeMenu, &QMenu::aboutToShow, run, [run, &main] { run->setEnabled(sceneOfFocus(main) != nullptr); });
}

TransferHistoryWindow *openTransferHistory(TForm1 &main)
{
    Configuration &cfg = main.configuration();
    auto *w = new TransferHistoryWindow(cfg, TransferHistory::folderIn(AppPaths::settingsFolder()),
                                        [&main, &cfg](const QString &path) {
                                            if (!main.OpenConfiguration(path, false))
                                                return false;
                                            // A copy from the history is no document of its own:
                                            // saving asks for a name.
                                            cfg.fileName.clear();
                                            cfg.MarkChanged();
                                            return true;
                                        },
                                        &main);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(true);
    w->show();
    return w;
}

DayPreviewWindow *openDayPreview(TForm1 &main)
{
    const DeviceSettings s = Generate::LoadDeviceSettings(IniFile::harbix());
    auto *w = new DayPreviewWindow(main.configuration(), AstroSettings{s.sunriseMove, s.sunsetMove, s.gmt},
                                   [&main](const SceneNode *scene) {
                                       // The preview reads a const configuration and hands out
                                       // const nodes, while the tree takes non-const ones.
                                       auto *n = const_cast<SceneNode *>(scene);
                                       main.tree()->setFocusedNode(n);
                                       main.tree()->scrollToNode(n);
                                   },
                                   &main);
    // The window deletes itself on closing, so the returned pointer is valid only while it is
    // open.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(true);
    w->show();
    return w;
}

SceneRunWindow *runSceneNow(TForm1 &main)
{
    const SceneNode *scene = sceneOfFocus(main);
    const GatewayTarget gateway = Link::CurrentGatewayTarget();
    // Without a scene RequireDevice() is not called. The same gateway value then serves the check,
    // the encoder settings and the run, so all three mean one device.
    if (!scene || !RequireDevice(gateway))
        return nullptr;
    Configuration &cfg = main.configuration();
    SceneRunOptions o;
    o.daytime = Editor::IsDaytime(cfg, Clock::system().now());
    auto *w = new SceneRunWindow(cfg, *scene, gateway, Actuators::LoadEncoderContext(IniFile::harbix(), gateway.host()), o, &main);
    w->setModal(true); // the tree stays as it is while its scene runs
    w->show();
    w->start();
    return w;
}

} // namespace FeatureMenus
