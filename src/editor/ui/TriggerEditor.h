#pragma once
// The trigger editor "PC_Event": four pages (manual scene, time, thermo/hygro, radio
// sender) and the buttons "Hinzufügen" (BT_AddButton) and "Aktualisieren"
// (bt_updateButton). The logic of what a page produces lives in editor/TriggerRules.h;
// the tree it edits is reached through the editing context.
#include <QTabWidget>
#include "editor/TriggerRules.h"
#include "model/Tree.h"

class Configuration;
class EditingContext;
class QLineEdit;
class QSpinBox;
class QRadioButton;
class QSlider;
class QLabel;
class QCheckBox;
class QComboBox;
class QPushButton;
class QFrame;
class QTimer;
class QWidget;
class EventChannel;

class TriggerEditor : public QTabWidget
{
    Q_OBJECT
public:
    enum Page { PageButton = 0, PageTime = 1, PageTemp = 2, PageTransmitter = 3 };

    explicit TriggerEditor(EditingContext &ctx, QWidget *parent = nullptr);

    // Received sender codes fill the sender page; paused while an "Aktualisieren" runs.
    void attachEventChannel(EventChannel *channel);
    // The two buttons live beside the page control in the main window's layout.
    QPushButton *addButton() const { return m_add; }
    QPushButton *updateButton() const { return m_update; }

    // The page's current values as the logic sees them.
    TriggerPageValues values() const;
    // Loads a trigger's fields into the page controls (the active page stays).
    void loadTrigger(const TTreeData &d);
    // Rebuilds the channel list from the registry's zones and chooses channel 0 (start,
    // open, language change).
    void rebuildChannelList();
    // The same after an edit of the registry: the zone names change, the chosen channel stays.
    void refreshChannelNames();
    // Latitude/longitude texts as the astro window holds them, for today's astro time.
    void setCoordinates(const QString &latitude, const QString &longitude);
    // A received sender code (from the UDP channel): fills the sender page and blinks.
    void receiveSenderCode(qint64 code, int senderType);
    // Resets to the start state of "Neu" (correction 0, "Manuell", 12:30, number 1).
    void resetForNew();
    // The headers the tree shows for the active page.
    void applyPageHeaders();

    // The receiver mode lists ("Mode 433", "Mode 868"): restored at start without sending.
    void setReceiverModes(int mode433, int mode868);
    int mode433() const;
    int mode868() const;

public slots:
    void BT_AddButtonClick();
    void bt_updateButtonClick();
    void bt_teachIRClick();
    void PC_EventChange(int page);

signals:
    // The user chose a receiver mode: the main window stores it at close.
    void receiverModeChanged(int mode433, int mode868);

private:
    void buildButtonPage();
    void buildTimePage();
    void buildTempPage();
    void buildTransmitterPage();
    void updateTimeLabels();
    void updateTempLabel();
    void refreshAstroLabel();
    void numberEdited();
    void timeModeChanged();
    void channelChanged(int channel);
    void quantityChanged();
    // The focused node (nullptr: none); load: its trigger is loaded into the pages.
    void showNode(SceneNode *node, bool load);

    EditingContext &m_ctx;
    Configuration &m_cfg;
    QPushButton *m_add = nullptr;
    QPushButton *m_update = nullptr;
    // Manuelle Szene
    QLineEdit *m_nummer = nullptr;
    QSpinBox *m_ud = nullptr;
    QPushButton *m_teach = nullptr;
    // Zeitsteuerung
    QRadioButton *m_manuell = nullptr, *m_sunset = nullptr, *m_sunrise = nullptr;
    QSlider *m_hour = nullptr, *m_minute = nullptr, *m_adjust = nullptr;
    QLabel *m_hourCaption = nullptr, *m_minuteCaption = nullptr;
    QLabel *m_time = nullptr, *m_sunriseLabel = nullptr;
    QCheckBox *m_days[7] = {};
    QCheckBox *m_rnd = nullptr;
    // Thermo - Hygro
    QComboBox *m_channel = nullptr;
    QRadioButton *m_temp = nullptr, *m_hum = nullptr, *m_rise = nullptr, *m_fall = nullptr;
    QSlider *m_tbTemp = nullptr;
    QLabel *m_lbTemp = nullptr;
    int m_lastTemp = 250;
    int m_lastHum = 50;
    // Funkbus Sender
    QLineEdit *m_senderId = nullptr;
    QLineEdit *m_senderType = nullptr;
    QFrame *m_receiver = nullptr;
    QTimer *m_blink = nullptr;
    int m_blinkCount = 0;
    QComboBox *m_mode433 = nullptr, *m_mode868 = nullptr;
    QString m_latitude, m_longitude;
    EventChannel *m_channelLink = nullptr;
};
