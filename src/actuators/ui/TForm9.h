#pragma once
// "Aktorenverwaltung": the actuator registry as a multi-column tree and, below it, one
// page per protocol with the fields of a new or focused actuator. Opened modally; "OK"
// (and the window's close box) keep the changes, "Abbrechen" restores the snapshot taken
// on opening. Teach-in, learning and the Hue and Sonos functions are reached from here.
#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>
#include <vector>

#include "actuators/HueSonos.h"
#include "actuators/ManagerOps.h"
#include "actuators/TeachIn.h"
#include "model/Tree.h"

class Configuration;
class EventChannel;
class ActuatorTreeModel;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeView;
struct SenderCode;

class TForm9 : public QDialog
{
    Q_OBJECT
public:
    // What the window needs from the rest of the program. Unset entries have defaults
    // (plain dialogs, the program's gateway link, nothing for the windows of other parts).
    struct Hooks
    {
        std::function<void()> saveUndoPoint;                  // before add, delete, move, ...
        std::function<void()> undo, redo;                     // "Rückgängig", "Wiederherstellen"
        std::function<int()> receiverMode433;                 // the main window's 433 MHz mode
        std::function<bool()> mainUpdateMode;                 // the main window's "Aktualisieren" runs
        std::function<bool()> codeLearningRunning;            // code learning of the learning window
        std::function<void()> codeLearningStopped;            // "stoplearn" was sent
        // "Lernen"/"Konfigurieren" of key 1 or 2: opens the learning, LAN or PC command
        // window for the option; writes into the key's fields; false when cancelled.
        std::function<bool(int key, int option, KeyFields &fields)> configureKey;
        // One toggle of "Toggeln 10x" (the main window selects the actuator, chooses
        // "Toggeln" and presses "Test"); default: the encoder's toggle command is sent.
        std::function<void(int index)> toggleOnce;
        // A chosen zone background goes to the web-picture import.
        std::function<void(const QString &path)> importWebPicture;
        // File dialogs: save true for "Zone exportieren"; returns the chosen path or empty.
        std::function<QString(bool save, const QString &filter, const QString &proposed)> chooseFile;
        // The print dialog; false when cancelled.
        std::function<bool(QPrinter &printer)> printDialog;
        // Opens a URL in the default browser (camera "Test").
        std::function<void(const QString &url)> openUrl;
        // The gateway's dynamic-DNS name shown by the setup window (camera "myip").
        std::function<QString()> dynamicDnsName;
        // The maker's support address in the "?" notes.
        QString supportMail;
    };

    TForm9(Configuration &cfg, QWidget *parent = nullptr);
    ~TForm9() override;

    void setHooks(Hooks hooks);
    Hooks &hooks() { return m_hooks; }
    // Received codes and search answers; "..." starts its search.
    void setEventChannel(EventChannel *channel);
    // The HTTP helpers of the Hue and Sonos readers (tests pass fakes' addresses through the
    // ordinary ones; only the time-outs differ).
    void setLanHttp(const LanHttp &http) { m_http = http; }
    LanDeviceLists &lanDevices() { return m_lan; }

    // Shows the window modally, the actuator with this Index focused (0: as last time,
    // or the first node the first time). Returns the dialog's result.
    int open(int focusIndex);
    // Whether the last open() ended with the changes kept and the tree changed.
    bool treeChanged() const { return m_treeChanged; }
    // The node focused when the window closed (the main window selects it).
    int focusedIndex() const { return m_closedFocusIndex; }

    // --- actions (the buttons and menu items call these; public for tests) ---
    void BT_AddClick();
    void BT_UpdateClick();
    void deleteSelected();
    void newZone();
    void renameFocused();
    void exportZone();
    void importZone();
    bool importZoneFile(const QString &path);
    void chooseBackground();
    void removeBackground();
    void teachIn(TeachKind kind);
    void toggle10x();
    void cancelTeachIn();
    bool teachInRunning() const;
    void moveNode(ActuatorNode *dragged, ActuatorNode *target, RegistryDrop pos);
    void setSensor(int sensor);
    void setExtender(int n);
    void toggleHideWeb();
    void toggleAlexaLight();
    void toggleHideAlexa();
    void toggleAlexaZoneName();
    void printTree(QPrinter &printer);
    // The rows as printed (indent, then the column texts joined by tabs).
    QStringList printedRows() const { return m_printedRows; }
    void learnSiren();
    void learnSiro();
    void authoriseBridge();
    void searchLanDevices();
    void handleSenderCode(const SenderCode &code);
    void handleSearchAnswer(const QString &address, const QString &text);
    void testKey(int key);
    // "Test" of the learning, LAN and PC command windows: a learned code (learnedCode true)
    // is the code of both keys; otherwise the fields replace those of the key being edited.
    // Sends the slot of that key like the page's own "Test".
    void testFromKeyWindow(int key, const KeyFields &fields, bool learnedCode);
    // The key whose "Lernen"/"Konfigurieren" opened a window (1 or 2; 1 before the first).
    int editedKey() const { return m_editedKey; }
    // The hidden fields of key 1 or 2 as the page holds them.
    const KeyFields &keyFields(int key) const { return key == 2 ? m_key2 : m_key1; }
    void testCamera();
    void newSomfyId();
    // Every page's editing controls back to their defaults, as the window starts ("Neu").
    // The tree, the open page and the program-wide camera option stay as they are.
    void resetControls();

    // --- state ---
    ActuatorTreeModel *treeModel() const { return m_model; }
    QTreeView *tree() const { return m_tree; }
    QMenu *contextMenu() const { return m_menu; }
    ActuatorNode *focusedNode() const;
    std::vector<ActuatorNode *> selectedNodes() const;
    void focusNode(const ActuatorNode *node, bool onlySelected = true);
    void selectNodes(const std::vector<ActuatorNode *> &nodes);
    bool updateMode() const { return m_updateNode != nullptr; }
    int openPage() const;
    void setOpenPage(int page);
    PageValues readPage() const;
    void writePage(const PageValues &v);
    // Context-menu entries for the current focus and selection.
    void updateMenuState(bool fromMenuBar = false);
    // "Rückgängig", "Wiederherstellen" and "Drucken": in the menu-bar menu, not in the tree's.
    void menuBarOnlyItems(bool visible);
    // The random numbers of "Neuer Aktor" and the Olympia remote (tests fix them).
    void setRandom(RandomFn random) { m_random = std::move(random); }

signals:
    // "Hinzufügen", deleting, moving, importing ...: the main window's actuator list follows.
    void registryEdited();
    // "Hinzufügen" stored an actuator (updated: on behalf of "Aktualisieren"; the main
    // window's list then selects it and its action page follows).
    void actuatorStored(int index, bool updated);
    // The window closed with its changes kept (the main window rebuilds its list, marks
    // the configuration changed when changed is set, and selects the focused actuator).
    void registryAccepted(bool changed, int focusIndex);
    // "Abbrechen": both trees (the scene tree too) are replaced by the snapshot taken on
    // opening. Views holding nodes let go of them before and rebuild after.
    void treesAboutToBeRestored();
    void treesRestored();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendKeyTest(int key, const KeyFields &k1, const KeyFields &k2);
    void buildTree();
    void buildPages();
    void buildButtons();
    void buildMenus();
    QWidget *buildTrustPage();
    QWidget *buildFs20Page();
    QWidget *buildUnirollPage();
    QWidget *buildSonosPage();
    QWidget *buildGiraPage();
    QWidget *buildRomotecPage();
    QWidget *buildSiroPage();
    QWidget *buildSomfyPage();
    QWidget *buildOlympiaPage();
    QWidget *buildCameraPage();
    QWidget *buildAlexaBellPage();
    QWidget *buildIrPage();
    QWidget *buildHuePage();
    QComboBox *markerList(const char *name);
    QComboBox *typeList(const char *name, int page);
    QWidget *brandsGroup(const char *name, const QStringList &brands);

    void fillMarkerLists();
    void onFocusChanged();
    void pageChanged(int tab);
    void endLearningStates();
    void afterEdit(bool structural);
    void markTreeChanged();
    void onCellCommitted(ActuatorNode *node, int column, const RenameOutcome &outcome);
    void runAdd(ActuatorNode *updateNode);
    void importFromHue();
    void showWarning(const QString &german);
    void blinkReceived(int page);
    void trustListsChanged();
    void trustIdEdited();
    void fs20PartsChanged();
    void fs20FieldEdited();
    void irOptionChanged();
    int irOption() const;
    void updateTestButtons();
    void refreshLanList(QComboBox *list, const QStringList &addresses);
    void saveGeometryToSettings();
    void restoreGeometryFromSettings();
    void applyColumnRatios();
    void takeColumnRatios();
    QStringList extenderShownNames() const;
    bool sendToGateway(const QString &text);
    bool sendToGatewayQuietly(const QString &text);
    bool requireGateway();
    QString selectedGatewayHost() const;

    Configuration &m_cfg;
    Hooks m_hooks;
    LanHttp m_http;
    LanDeviceLists m_lan;
    QPointer<EventChannel> m_channel;
    RandomFn m_random;

    ActuatorTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QTabWidget *m_pages = nullptr;
    QMenu *m_menu = nullptr;
    QPushButton *m_add = nullptr, *m_update = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_toggleTimer = nullptr;
    QTimer *m_blinkTimer = nullptr;
    QTimer *m_scrollBarTimer = nullptr;
    int m_toggleTicks = 0;
    int m_blinkCount = 0;
    QLabel *m_blinkLabel = nullptr;

    // Trust
    QComboBox *m_itHouse = nullptr, *m_itChannel = nullptr, *m_itType = nullptr, *m_itMarker = nullptr;
    QLineEdit *m_itId = nullptr;
    QCheckBox *m_itSwitches = nullptr, *m_itExtraLong = nullptr;
    // FS20
    QLineEdit *m_fsHouse = nullptr, *m_fsCode = nullptr;
    QComboBox *m_fsGroup = nullptr, *m_fsSub = nullptr, *m_fsType = nullptr, *m_fsMarker = nullptr;
    QCheckBox *m_fsExtraLong = nullptr;
    // Uniroll
    QComboBox *m_uniBlind = nullptr, *m_uniMarker = nullptr;
    QCheckBox *m_uniExtraLong = nullptr;
    // Sonos
    QComboBox *m_sonosIp = nullptr;
    // GIRA
    QLineEdit *m_giraId = nullptr;
    QComboBox *m_giraGroup = nullptr, *m_giraChannel = nullptr, *m_giraType = nullptr, *m_giraMarker = nullptr;
    // Romotec
    QLineEdit *m_romId = nullptr;
    QComboBox *m_romChannel = nullptr, *m_romMarker = nullptr;
    QCheckBox *m_romExtraLong = nullptr, *m_romHideLong = nullptr, *m_romHideCenter = nullptr;
    // SIRO
    QLineEdit *m_siroUp = nullptr, *m_siroStop = nullptr, *m_siroDown = nullptr;
    QComboBox *m_siroMarker = nullptr;
    // Somfy
    QLineEdit *m_somfyId = nullptr;
    QComboBox *m_somfyType = nullptr, *m_somfyMarker = nullptr;
    // Olympia
    QRadioButton *m_olySiren = nullptr, *m_olyRemote = nullptr;
    QPushButton *m_learnSiren = nullptr;
    QLineEdit *m_sirenId = nullptr;
    QComboBox *m_olyMarker = nullptr;
    // Camera
    QLineEdit *m_cameraUrl = nullptr;
    QCheckBox *m_cameraTiles = nullptr;
    // IR - Funk - LAN
    std::vector<QRadioButton *> m_irOptions;
    QLineEdit *m_button1 = nullptr, *m_button2 = nullptr;
    QPushButton *m_learn1 = nullptr, *m_learn2 = nullptr, *m_test1 = nullptr, *m_test2 = nullptr;
    QComboBox *m_irMarker = nullptr, *m_duration = nullptr;
    QCheckBox *m_battery = nullptr;
    KeyFields m_key1, m_key2;
    int m_editedKey = 1;
    // Hue
    QComboBox *m_hueBridge = nullptr;
    QPushButton *m_hueAuth = nullptr;

    QAction *m_showIndex = nullptr;

    bool m_firstShow = true;
    bool m_menuFromTree = false;
    bool m_markersFilled = false;
    bool m_treeChanged = false;
    bool m_accept = false;
    int m_closedFocusIndex = 0;
    ActuatorNode *m_updateNode = nullptr;
    std::atomic<bool> m_teachCancel{false};
    bool m_teachRunning = false;
    bool m_sirenLearning = false;
    bool m_siroSwitched = false;
    std::vector<double> m_columnRatios;
    QString m_snapshotFolder;
    QStringList m_printedRows;
};
