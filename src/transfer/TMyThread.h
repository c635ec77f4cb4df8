#pragma once
// The LAN transfer's worker: waits for the gateway, pushes the settings, uploads the
// image, points the extenders at their master, uploads the voice-assistant description,
// refreshes the cloud copy and runs the service check. It never touches a window: every
// step is reported through queued signals; the flags it shares are atomics.
#include "generate/DeviceSettings.h"
#include "link/GatewayTarget.h"
#include "link/HttpExchange.h"
#include "transfer/CloudTransfer.h"
#include "transfer/VoiceAssistant.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class Clock;

// The state a transfer shares between the user-interface thread and its worker.
struct TransferShared
{
    std::atomic<bool> cancel{false};  // "Abbrechen" or the close box
    std::atomic<bool> failed{false};  // some step failed
    std::atomic<qint64> bytesSent{0};
    std::atomic<qint64> bytesTotal{0};

    // e: the component's text; shown: what the message says (our own translated text),
    // the component's text when empty.
    void setLastError(const QString &e, const QString &shown = QString())
    {
        QMutexLocker l(&m_mutex);
        m_lastError = e;
        m_lastShown = shown.isEmpty() ? e : shown;
    }
    QString lastError() const { QMutexLocker l(&m_mutex); return m_lastError; }
    QString lastShownError() const { QMutexLocker l(&m_mutex); return m_lastShown; }
    void reset()
    {
        cancel = false;
        failed = false;
        bytesSent = 0;
        bytesTotal = 0;
        setLastError(QString());
    }

private:
    mutable QMutex m_mutex;
    QString m_lastError; // the message of a failed image upload
    QString m_lastShown;
};

// Everything the worker needs, copied in before it starts (the worker reads nothing that
// the user-interface thread may change meanwhile).
struct TransferJob
{
    GatewayTarget gateway;   // where the transfer goes; its access data authenticate steps 3 to 5
    DeviceSettings settings; // parameter string, extenders, e-mails, cloud account
    QString baseFolder;      // mpfs.bin
    QString wlanSelected;    // network chosen in the setup window's WLAN list
    QString serviceNetwork;  // the maker's service network name (empty: never)
    bool cloudConfigured = false; // a usable cloud service address is set
    CloudUploadInputs cloud;
    VoiceAssistantUpload voice;
    const Clock *clock = nullptr; // the system clock when not set
    int connectTimeoutMs = 10000; // until the request has begun to go out
    int timeoutMs = 15000;        // read time-out: longest silence after that
    int pingPauseMs = 100;
    int pingWaitMs = 0; // see TransferRequest
    int stepPauseMs = 200;
    // Whether the gateway (its host without port) answers; PingDevice(gateway) when not set.
    std::function<bool(const QString &host)> ping;
};

namespace Transfer {
// One request of the worker: connectTimeoutMs until the request begins to go out (requests
// with a body), then call.timeoutMs as the longest silence; userCancel aborts it.
// Public for the tests.
HttpAnswer PerformWorkerRequest(HttpCall call, int connectTimeoutMs, const std::atomic<bool> *userCancel = nullptr);
} // namespace Transfer

namespace TransferNotice {
enum Kind { Waiting = 0, Parameters, Extenders, Skill, Cloud, Upload };
}

class TMyThread : public QThread
{
    Q_OBJECT
public:
    TMyThread(TransferJob job, TransferShared *shared, QObject *parent = nullptr);

signals:
    // A step notice (Upload carries the bytes sent).
    void notice(int kind, qint64 value);
    // A step failed: its check box is unticked (Transfer::Box).
    void untick(int box);
    // The upload begins (bytes total): the progress window starts its timer.
    void uploadStarted(qint64 total);
    // The transfer button's hint shows the device address.
    void hint(const QString &address);

protected:
    void run() override;

private:
    bool cancelled() const { return m_shared->cancel.load(); }
    // A POST to /control of hostWithPort with the job's access data and read time-out.
    HttpCall controlRequest(const QString &hostWithPort, const QByteArray &body) const;
    void stepParameters();
    void stepUpload();
    void stepExtenders();
    void stepVoiceAssistant();
    void stepCloud();
    void stepServiceCheck();

    TransferJob m_job;
    TransferShared *m_shared;
};
