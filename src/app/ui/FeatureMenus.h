#pragma once
// The main window's entries for the transfer history ("Datei" -> "Übertragungsverlauf..."),
// the day preview ("Ansicht" -> "Tagesvorschau...") and running a scene now (the tree's
// context menu, "Szene jetzt ausführen").
class TForm1;
class QMenu;
class TransferHistoryWindow;
class DayPreviewWindow;
class SceneRunWindow;

namespace FeatureMenus {
void install(TForm1 &main, QMenu *fileMenu, QMenu *viewMenu, QMenu *treeMenu);

// The menu handlers (tests call them directly). The windows are the main window's
// children; the run window is shown and runs before runSceneNow returns.
TransferHistoryWindow *openTransferHistory(TForm1 &main);
DayPreviewWindow *openDayPreview(TForm1 &main);
SceneRunWindow *runSceneNow(TForm1 &main);
}
