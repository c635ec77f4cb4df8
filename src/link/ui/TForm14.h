#pragma once
// "Domora Setup": the device list (the way to choose a gateway) and the gateway's own
// settings on their pages, sent as one command text on "OK" and "Übernehmen"; it also hosts
// the "Firmware Update" page. Created once at start with the event channel; hidden and
// shown as needed. The window reads its controls into a SetupFields value and leaves the
// rest to the setup logic.
#include "link/SetupCommand.h"
#include "link/SetupFields.h"
#include "link/SetupWorkers.h"
#include "link/WhoAmI.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class DeviceListModel;
class EventChannel;
class FirmwareUpdate;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;

class TForm14 : public QDialog
{
    Q_OBJECT
public:
    // events may be null (tests of the pages alone); the list is the run's device list.
    TForm14(EventChannel *events, DeviceListModel &list, QWidget *parent = nullptr);
    ~TForm14() override;

    // Shows the window centred on its parent (the main window), as the menu items do.
    void open() override;

    // --- What the shell and the transfer take from here -------------------------------
    QString macLabel() const;      // LB_MAC: "-/-" until known
    QString firmwareShown() const; // LB_FWVersion: "-/-" until known
    QString hardwareShown() const; // LB_HWVersion
    QString wlanSelected() const;  // the network chosen in CB_SSID
    bool wlanKnown() const { return m_wlanListed; } // the list came from a scan
    QString dynDnsAddress() const; // the dynamic-DNS label while "DNS Service" is on
    // The cloud path reports the gateway's MAC and DNS name.
    void setMacAndDns(const QString &mac, const QString &dnsLabel);

    // --- What the window needs of the others (the shell fills them) -------------------
    // Latitude and longitude as typed in the astro window ("." as separator).
    std::function<QPair<QString, QString>()> coordinates;
    // The name of a temperature sensor of the actuator registry on channel n (registry
    // numbering 0..12), empty for none.
    std::function<QString(int channel)> sensorName;
    // The two receiver mode selectors of the main window (status read).
    std::function<void(int mode433, int mode868)> modesRead;
    // Step 10: the caption of the main window's browser button.
    std::function<void(const QString &caption)> browserCaption;
    // Typing an extender name marks the configuration changed.
    std::function<void()> markChanged;
    // Closing the window: the main window's status bar and the transfer button's hint.
    std::function<void(const QString &hint)> closed;
    // "Von Datei laden" without the shipped files: the user picks image and checksum
    // (default: two file dialogs). Empty paths cancel.
    std::function<QPair<QString, QString>()> chooseFirmwareFiles;
    // Opens an address in the browser (default: QDesktopServices).
    std::function<void(const QString &url)> openUrl;

    // --- State (the handlers below read and write the controls) -----------------------
    SetupFields fields() const;
    void setFields(const SetupFields &fields); // a program change: marks no group
    const SetupMarks &marks() const { return m_marks; }
    FirmwareUpdate &firmwareUpdate() { return *m_firmware; }
    // The page a failed check moved to, and the current page.
    SetupPage currentPage() const;
    void showPage(SetupPage page);
    // Worker timing for tests (the WiFi scan's wait after "wfscan=1").
    void setScanWaitForTesting(int ms) { m_scanWaitMs = ms; }

    // --- Handlers ----------------------------------------------------------------------
    void BT_OKClick();
    void bt_applyClick();
    void BT_ScanSSIDClick();
    void bt_sendTestMailClick();
    void bt_logURLClick();
    void BT_FWUpdateClick();
    // The extender menu: entry 0 "Master", 1..8 "Extender n".
    void assignExtender(int slot);
    void removeExtender(int slot); // the "X" buttons
    QMenu *extenderMenu() const { return m_extMenu; }
    // Loads the fields from Harbix.ini and the credential store (at creation).
    void loadFromSettings();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildWlanPage();
    QWidget *buildMorePage();
    QWidget *buildTempPage();
    QWidget *buildEmailPage();
    QWidget *buildExtenderPage();
    QWidget *buildCloudPage();
    QWidget *buildWebPage();
    QWidget *buildFirmwarePage();
    void connectEvents();
    void runApply(bool closeOnSuccess);
    void applyReply(const WhoAmIReply &reply);
    void applyStatus(const QString &address, const GatewayStatus &status);
    void startStatusRead(const QString &address, bool withWifiList);
    void startWifiScan(bool automatic);
    void fillNetworks(const QList<WifiNetwork> &networks);
    void updateDnsLabel();
    void updateFirmwarePage();
    void updateTempLabel(int channel);
    void updateSensorNames();
    void updateExtenderMarks();
    void cloudLoginLeft();
    void beginManualEntry();
    void confirmManualEntry();
    void showCloudPages(bool cloud);
    QString selectedAddress() const;

    EventChannel *m_events = nullptr;
    DeviceListModel &m_list;
    SetupMarks m_marks;
    QString m_mac;
    QString m_hardware = QStringLiteral("-/-");
    bool m_wlanListed = false;
    bool m_loading = false;
    int m_scanWaitMs = 5000;
    FirmwareUpdate *m_firmware = nullptr;
    QPointer<TMyThread6> m_scan;

    QTabWidget *m_pages = nullptr;
    QComboBox *m_devices = nullptr;
    QPushButton *m_search = nullptr;
    // WLAN
    QComboBox *m_ssid = nullptr;
    QPushButton *m_scanButton = nullptr;
    QLabel *m_scanBusy = nullptr;
    QLineEdit *m_pass = nullptr;
    QCheckBox *m_manualIp = nullptr;
    std::array<QLineEdit *, 4> m_ip{}, m_sub{}, m_gate{}, m_dns{};
    QList<QWidget *> m_addressWidgets;
    // Weiteres
    QComboBox *m_gmt = nullptr;
    QCheckBox *m_useDns = nullptr;
    QLabel *m_dnsLabel = nullptr;
    QLabel *m_dnsNote = nullptr;
    QCheckBox *m_logging = nullptr;
    QLineEdit *m_logPass = nullptr;
    QPushButton *m_logButton = nullptr;
    QCheckBox *m_ledsOff = nullptr;
    QLineEdit *m_loginName = nullptr;
    QLineEdit *m_loginPass = nullptr;
    QLineEdit *m_port = nullptr;
    QLabel *m_macLink = nullptr;
    // Temperature
    std::array<QSlider *, 11> m_offset{};
    std::array<QLabel *, 11> m_offsetLabel{};
    std::array<QCheckBox *, 12> m_chart{};
    std::array<QRadioButton *, 12> m_head{};
    std::array<QLabel *, 12> m_rowName{};
    // E-mail
    QLineEdit *m_email1 = nullptr, *m_email2 = nullptr, *m_from = nullptr;
    // Extender
    std::array<QLineEdit *, 9> m_extIP{};
    std::array<QLineEdit *, 9> m_extName{}; // [0] unused
    QMenu *m_extMenu = nullptr;
    // Cloud
    QLineEdit *m_amzEmail = nullptr, *m_cloudLogin = nullptr, *m_cloudPwd = nullptr;
    QLabel *m_cloudBusy = nullptr;
    QLabel *m_cloudLink = nullptr;
    // Web
    QCheckBox *m_showFuel = nullptr, *m_noAnimations = nullptr;
    // Firmware
    QPushButton *m_fwButton = nullptr;
    QProgressBar *m_fwBar = nullptr;
    QListWidget *m_fwStatus = nullptr;
    QRadioButton *m_fwServer = nullptr, *m_fwLocal = nullptr;
    QLabel *m_fwVersion = nullptr, *m_hwVersion = nullptr, *m_fwMac = nullptr;
    // Buttons
    QPushButton *m_ok = nullptr, *m_apply = nullptr, *m_cancel = nullptr;
    // Kept while a value is not known yet (setFields/fields round trip).
    SetupFields m_hidden;
};
