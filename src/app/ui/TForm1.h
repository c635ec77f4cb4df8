#pragma once
// The main window: scene tree, trigger and action editors, transfer buttons, menus, status
// bar and progress bar; "Neu", open/save, print, themes, the update notice, geometry and
// closing. It owns the program's other small windows.
#include <QMainWindow>
#include <functional>

#include "app/CommandLine.h"
#include "model/Tree.h"

#include <memory>
#include <optional>

class Configuration;
struct LoadOptions;
class EditingContext;
class EventChannel;
class SceneTreeView;
class TriggerEditor;
class ActionEditor;
class TForm2;
class TForm12;
class TForm9;
class TForm13;
class TForm16;
class TForm17;
class TForm19;
class TForm20;
class MarkerStrip;
class StatusTextPanel;
class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class UpdateNotice;
class QPrinter;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(Configuration &cfg, QWidget *parent = nullptr);
    ~TForm1() override;

    Configuration &configuration() const { return m_cfg; }
    // What the tree, the editors and the marker windows share (and the actuator manager uses).
    EditingContext *editingContext() const { return m_ctx; }
    SceneTreeView *tree() const { return m_tree; }
    TriggerEditor *triggerEditor() const { return m_triggers; }
    ActionEditor *actionEditor() const { return m_actions; }
    TForm12 *messageBox() const { return m_form12; }
    TForm13 *markerConfig() const { return m_form13; }
    TForm20 *markerWindow() const { return m_form20; }
    TForm2 *systemInfo() const { return m_form2; }
    TForm16 *logScreen() const { return m_form16; }
    TForm17 *accessData() const { return m_form17; }
    TForm19 *portWindow() const { return m_form19; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *transferButton() const { return m_btUpdate; }
    QPushButton *browserButton() const { return m_btBrowser; }
    // The setup window: "Domora Setup" and "Firmware Update" open it.
    void attachSetup(std::function<void()> openSetup, std::function<void()> openFirmware);
    // A menu item made before its window exists (menu bar, "Optionen", "Ansicht", "Hilfe"):
    // enables it and lets it run `open`, with `context` ending the connection. Returns the
    // item, or nullptr when there is none of that name.
    QAction *joinMenuItem(const char *name, QObject *context, std::function<void()> open);
    TForm9 *actuatorManager() const { return m_form9; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // The start-up sequence (runs once): hidden start, translation, fonts, "Neu", the
    // file to open, a "/request:", geometry, tray icon. Shows the window unless hidden.
    void startUp(const CommandLine &commandLine);
    bool startsHidden() const { return m_hidden; }

    // The saved window states after the splash's first tick (Config/"Window State").
    void applySavedWindowState();

    // File dialogs: returns the chosen path or an empty text. save: a save dialog.
    using FileChooser = std::function<QString(bool save, const QString &filter, const QString &initial)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Asks to save a changed configuration. false: the user cancelled (or saving failed).
    bool querySaveChanges();

    // The caption for the configuration's state ("Harbix", "Harbix - name", " *" when changed).
    QString captionText() const;

    // Status panel 0.
    void setStatusText(const QString &text);
    QString statusText() const;

    // The UDP event channel of the run: received sender codes go to the trigger editor,
    // the selected gateway's self-description to the system information, and access data
    // taken from its reply to the access-data and port windows.
    void attachEventChannel(EventChannel *events);
    // The gateway's own radio modes select the two mode lists (not sent back; stored at close).
    void applyReceiverModes(std::optional<int> mode433, std::optional<int> mode868);

    // A later copy of the program was started with these arguments.
    void handleForwardedCommandLine(const QStringList &arguments);
    // Sends the text after "/request:" of a command line (result not shown).
    void sendRequestOf(const QString &commandLineText);

    // The web interface counts as changed (background picture) until the next transfer.
    bool webContentChanged() const { return m_webChanged; }
    void setWebContentChanged(bool on) { m_webChanged = on; }

    // Both trees were replaced (opened, downloaded, built): the views follow.
    void configurationReplaced() { afterLoad(); }

    // The program went to the notification area: true when the balloon is shown this time.
    bool noteMinimised();

    // What "Browser" opens: the cloud start page with cloud access data, else the selected
    // gateway's start page; empty when there is neither.
    QString browserUrl() const;

    // Renders the scene tree onto a printer (or any paint device of that size).
    bool printTree(QPrinter &printer);

public slots:
    void MI_NeuClick();
    bool OpenConfiguration(const QString &path, bool addToRecent);
    void MI_OpenClick();
    bool MI_SaveClick();
    bool MI_SaveAsClick();
    void MI_PrintClick();
    // "Von Domora laden": the gateway's copy becomes the configuration and is saved at once.
    bool MI_LoadFromDeviceClick();
    void BT_UpdateClick();
    void BT_BrowserClick();
    void MI_SysInfoClick();
    void MI_MarkerSelectionClick();
    void MI_HideUnnamedMarkersClick();
    void MI_DefaultMarkerColoursClick();
    void chooseTheme(int theme);
    void MI_ChooseBackgroundClick();
    void MI_RemoveBackgroundClick();
    bool setBackgroundPicture(const QString &jpegPath);
    void chooseLanguage(const QString &language);
    void openMarkerConfig(int marker);
    // Brings a hidden or minimised program back to the front.
    void bringBack();
    // Runs the update decision with the newest version text (tests call it directly).
    void updateCheckFinished(const QString &newest);

signals:
    void transferRequested();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void installActuatorManager();
    void buildLayout();
    void buildMenus();
    void buildThemeMenu();
    void buildLanguageMenu();
    void rebuildRecentMenu();
    void updateCaption();
    void restoreGeometry();
    void storeSettingsAtClose();
    void addRecent(const QString &path);
    void afterLoad();
    bool openAsked(const QString &path, bool addToRecent);
    bool loadWhole(const QString &path, const LoadOptions &opts);
    bool saveTo(const QString &path);
    void installHooks();
    void fitEditorWidths(bool growOnly = false);
    void refreshMarkerViews();
    void startHttpProgress(bool busy);
    QString chooseFile(bool save, const QString &filter, const QString &initial);

    Configuration &m_cfg;
    EditingContext *m_ctx = nullptr;
    SceneTreeView *m_tree = nullptr;
    TriggerEditor *m_triggers = nullptr;
    ActionEditor *m_actions = nullptr;
    QGroupBox *m_gbTransfer = nullptr;
    QPushButton *m_btUpdate = nullptr, *m_btBrowser = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
    StatusTextPanel *m_panel0 = nullptr;
    MarkerStrip *m_panel1 = nullptr;
    StatusTextPanel *m_panel2 = nullptr;
    TForm2 *m_form2 = nullptr;
    TForm12 *m_form12 = nullptr;
    TForm13 *m_form13 = nullptr;
    TForm16 *m_form16 = nullptr;
    TForm17 *m_form17 = nullptr;
    TForm19 *m_form19 = nullptr;
    TForm20 *m_form20 = nullptr;
    TForm9 *m_form9 = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    UpdateNotice *m_update = nullptr;
    QMenu *m_fileMenu = nullptr, *m_editMenu = nullptr, *m_optionsMenu = nullptr, *m_viewMenu = nullptr,
          *m_helpMenu = nullptr, *m_languageMenu = nullptr, *m_themeMenu = nullptr;
    QAction *m_recent[4] = {};
    QActionGroup *m_themeGroup = nullptr, *m_languageGroup = nullptr;
    QAction *m_hideUnnamed = nullptr, *m_markerSelection = nullptr, *m_checkSupport = nullptr, *m_markSame = nullptr;
    FileChooser m_chooser;
    CommandLine m_commandLine;
    bool m_started = false;
    bool m_hidden = false;
    bool m_updateShown = false;
    bool m_webChanged = false;
    bool m_closing = false;
    int m_balloonCount = 0;
    int m_mode433 = 0, m_mode868 = 0;
    int m_translationHook = 0;
};
