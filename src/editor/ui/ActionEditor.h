#pragma once
// The action editor "PC_Actions": pages "Aktoren" (actuator commands, with the command
// page control PC_Aktoren), "Pausen - Wdh." and "Marker", and the buttons "Test"
// (bt_sendDirect), "Hinzufügen" (bt_addAction) and "Aktualisieren" (bt_updateAction).
// The rules (availability, record filling, test slots) live in editor/ActionRules.h;
// the tree it edits is reached through the editing context.
#include <QTabWidget>
#include <QHash>
#include <QVector>
#include "editor/ActionRules.h"
#include "model/Tree.h"

class Configuration;
class EditingContext;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QLabel;
class QCheckBox;
class QFrame;
class QTimer;
class QGroupBox;

class ActionEditor : public QTabWidget
{
    Q_OBJECT
public:
    enum Page { PageActuators = 0, PagePause = 1, PageMarker = 2 };

    explicit ActionEditor(EditingContext &ctx, QWidget *parent = nullptr);

    QPushButton *testButton() const { return m_test; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *updateButton() const { return m_update; }

    // Rebuilds CB_Aktor from the registry (after open, "Neu", actuator manager changes).
    // The rebuilt list chooses entry 1 (ChooseFirst), or keeps the chosen actuator while
    // the registry still has it (KeepChoice: language change, undo).
    enum ListRule { KeepChoice, ChooseFirst };
    void rebuildActuatorList(ListRule rule = KeepChoice);
    // Rewrites the 64 marker entries (after open, marker renames); keeps the choice.
    void rebuildMarkerList();
    // Chooses the entry carrying this Index (zones move on to their first actuator).
    void chooseActuator(int index);
    int chosenActuatorIndex() const; // 0: none
    int chosenMarker() const;        // 0..63
    void setChosenMarker(int marker);
    // Loads an action into the pages.
    void loadAction(const TTreeData &d);
    // The command page's current values.
    ActionPageValues values() const;
    // Start state after "Neu": only TS_New, red blinking while the list is empty.
    void resetForNew();
    // Current caption of a command radio button (the tree's column-1 texts follow it).
    QString commandCaption(int protocol, int command) const;

public slots:
    void bt_addActionClick();
    void bt_updateActionClick();
    void bt_sendDirectClick();
    void BT_CreateAktorClick();
    void teachGiraScene(int scene);

signals:
    // The marker "..." button: the main window opens "Marker konfigurieren".
    void configureMarkerRequested(int marker);
    // Status panel 0 text for a loaded actuator command.
    void statusText(const QString &text);

private:
    void buildActuatorPage();
    void buildPausePage();
    void buildMarkerPage();
    QWidget *buildCommandPage(const QString &name, const QString &caption, const QString &prefix,
                              const QStringList &commands, int firstCode);
    void actuatorChosen(int row);
    void applyAvailability();
    void updateLabels();
    void updatePauseLabels();
    void showCommandPage(const QString &name);
    QRadioButton *radio(const QString &prefix, int code) const;
    int checkedCode(const QString &prefix) const;
    const TTreeDataAktor *chosenActuator() const;
    void selectCommand(const QString &prefix, int code);
    void updateHueControls();
    void pauseKindChanged();
    // The chosen actuator or marker changed: the context hears of it ("Gleiche Aktoren
    // hervorheben" follows).
    void choiceChanged();
    // The focused node (nullptr: none); load: an action is loaded into the pages.
    void showNode(SceneNode *node, bool load);
    bool eventFilter(QObject *o, QEvent *e) override;

    EditingContext &m_ctx;
    Configuration &m_cfg;
    QPushButton *m_test = nullptr, *m_add = nullptr, *m_update = nullptr;
    QComboBox *m_aktor = nullptr;
    QFrame *m_red = nullptr;
    QTimer *m_redBlink = nullptr;
    QTabWidget *m_pages = nullptr; // PC_Aktoren
    QHash<QString, QWidget *> m_pageByName;
    QHash<QString, QRadioButton *> m_radios; // "RB_FS1" ...
    QSlider *m_dimFs = nullptr, *m_fsDelay = nullptr, *m_dimIt = nullptr, *m_dimIk = nullptr;
    QSlider *m_sonos = nullptr, *m_hueBright = nullptr, *m_hueMired = nullptr, *m_hueTime = nullptr;
    QLabel *m_lbDimFs = nullptr, *m_lbFsDelay = nullptr, *m_lbDimIt = nullptr, *m_lbDimIk = nullptr;
    QLabel *m_lbSonos = nullptr, *m_lbHueBright = nullptr, *m_lbHueMired = nullptr, *m_lbHueTime = nullptr;
    QFrame *m_hueColor = nullptr, *m_hueBrightSwatch = nullptr, *m_hueMiredSwatch = nullptr;
    quint32 m_hueColorValue = 0x00FFFFFF;
    QCheckBox *m_graduell = nullptr;
    QGroupBox *m_somfySetup = nullptr;
    QPushButton *m_setTimer = nullptr;
    bool m_upArrow = false;
    // Pausen
    QRadioButton *m_short = nullptr, *m_long = nullptr, *m_repeat = nullptr;
    QSlider *m_pause = nullptr;
    QLabel *m_pauseMin = nullptr, *m_pauseMax = nullptr, *m_pauseUnit = nullptr, *m_pauseValue = nullptr;
    QLabel *m_pauseNote = nullptr, *m_pauseWarn = nullptr;
    // Marker
    QTimer *m_hueLabelTimer = nullptr;
    QString m_prefix; // radio prefix of the shown command page
    QComboBox *m_marker = nullptr;
    QRadioButton *m_mkOn = nullptr, *m_mkOff = nullptr, *m_mkToggle = nullptr;
};
