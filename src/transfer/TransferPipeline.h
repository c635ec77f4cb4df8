#pragma once
// The transfer button's logic, shared by the main window and harbix-cli: the checks before
// generation (cloud path, device, saving, master switch, firmware gate), the generation,
// the size refusal, the worker (TMyThread) and the result messages. Windows follow it
// through its signals; it never touches a widget itself.
#include "link/GatewayTarget.h"
#include "transfer/TMyThread.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferContent.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class CredentialStore;
class IniFile;

// What the pipeline takes from the windows, as explicit values (the content inputs:
// configuration, settings, folders, clock, zone counter).
struct TransferRequest : TransferContentRequest
{
    GatewayTarget gateway;     // the device list's text and the current access data
    QString macLabel;          // the setup window's MAC label ("-/-" or empty when unknown)
    QString wlanSelected;      // the network chosen in the setup window's WLAN list
    QString serviceNetwork;    // the maker's service network name ([Config] "Service Network")
    QString cloudBaseUrl;      // [Cloud] "Base Address"
    // Shortens the worker's pauses and time-outs (tests).
    int connectTimeoutMs = 10000;
    int timeoutMs = 15000;
    int pingPauseMs = 100;
    // > 0: the wait for the gateway's ping gives up after this long and the transfer fails
    // (harbix-cli, which has no "Abbrechen"); 0: the window's wait until cancelled.
    int pingWaitMs = 0;
    int stepPauseMs = 200;
    int masterSwitchWaitMs = 1000;
    std::function<bool(const QString &host)> ping;
};

// What the setup window shows that the transfer uses (its MAC and firmware labels, the
// network chosen in its WLAN list); harbix-cli reads the first two from the gateway.
// Unknown: "-/-", and the stored SSID stands for the network.
struct TransferSetupValues
{
    QString macLabel;
    QString firmwareShown = QStringLiteral("-/-");
    QString wlanSelected;
    bool wlanKnown = false; // false: the stored SSID is used
    QString dynDnsAddress;  // the dynamic-DNS address while "DNS Service" is on ("myip" in the pages)
};

namespace Transfer {
// The request of "Übertragen" and of harbix-cli transfer: the device settings from the
// settings file and the credential store (coordinates from cfg), the gateway, the folders,
// and the setup window's values.
TransferRequest BuildTransferRequest(const IniFile &ini, const CredentialStore &store, Configuration &cfg,
                                     const GatewayTarget &gateway, const QString &baseFolder,
                                     const QString &programFolder, const TransferSetupValues &setup);
// The setup window's values in a request (the stored network name when the window has none).
void ApplySetupValues(TransferRequest &req, const TransferSetupValues &setup);
} // namespace Transfer

// What the pipeline asks the windows to do. Its messages go through the message seam.
struct TransferHooks
{
    // "Speichern" of the main window; called for a changed configuration with a file name.
    std::function<bool()> save;
    // Master switch: select the first device-list entry containing the text and run the
    // selection handling; returns the new list text (empty: no such entry).
    std::function<QString(const QString &contains)> selectEntryContaining;
    // The setup window's values as they are now: read again once the master is selected
    // (its MAC and firmware version replace those of the extender).
    std::function<TransferSetupValues()> setupValues;
    // "Übertragen" and "Browser" enabled or disabled.
    std::function<void(bool transferEnabled, bool browserEnabled)> buttons;
};

class TransferPipeline : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Started, CloudPath, NoCloudCredentials, NoDevice, FirmwareMismatch, GenerationFailed, TooLarge, Busy };
    Q_ENUM(Outcome)

    explicit TransferPipeline(TransferHooks hooks, QObject *parent = nullptr);
    ~TransferPipeline() override;

    // BT_UpdateClick up to the start of the worker. CloudPath: the caller runs the cloud
    // transfer (the credentials were checked; their message shown when missing).
    Outcome start(TransferRequest request);

    bool running() const { return m_thread != nullptr; }
    void cancel() { m_shared.cancel = true; }
    bool cancelled() const { return m_shared.cancel.load(); }
    bool failed() const { return m_shared.failed.load(); }
    QString lastError() const { return m_shared.lastError(); }
    int progressTarget() const { return m_target; }
    qint64 bytesSent() const { return m_shared.bytesSent.load(); }
    qint64 bytesTotal() const { return m_shared.bytesTotal.load(); }
    bool boxTicked(int box) const { return m_boxes[box]; }
    QString byteLabel() const { return m_byteLabel; }
    // The generation's result of the last start (paths, size, messages).
    QString deviceAddress() const { return m_address; }
    qint64 imageSize() const { return m_imageSize; }
    // The final message of the last transfer.
    QString resultMessage() const { return m_result; }

    // "Warten" with 0..4 dots: the label of the n-th waiting notice (n from 1).
    static QString waitingLabel(int n);

signals:
    // The progress window: show it with this address label ("[" + host + "]").
    void showProgress(const QString &addressLabel);
    void boxChanged(int box, bool ticked);
    void progressTargetChanged(int target);
    void byteLabelChanged(const QString &text);
    void uploadStarted(qint64 total);
    void hintChanged(const QString &address);
    // The worker ended; the messages have been shown.
    void finished(bool failed);
    // The transfer succeeded but its copy could not be kept in the history (status bar).
    void historyNotice(const QString &statusText);

private:
    void setBox(int box, bool ticked);
    void setTarget(int target);
    void onNotice(int kind, qint64 value);
    void onFinished();

    TransferHooks m_hooks;
    TransferShared m_shared;
    QPointer<TMyThread> m_thread;
    std::array<bool, Transfer::BoxCount> m_boxes{};
    int m_target = 0;
    int m_waitCount = 0;
    QString m_byteLabel;
    QString m_address;      // device address with port
    QString m_finalAddress; // D of the failure message
    QString m_result;
    qint64 m_imageSize = 0;
    bool m_voiceMessage = false;
    std::function<QString()> m_recordHistory;
};
