#pragma once
// The setup window's worker threads: the status read (TMyThread4), the cloud login-name
// check (TMyThread5) and the WiFi scan (TMyThread6), with the readers of their answers.
// They only make requests and report through queued signals; they never touch a window.
#include "link/GatewayTarget.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>

// /params.json as the status read uses it.
struct GatewayStatus
{
    bool usable = false;      // contains "firmware ver" without "~"
    QString firmware;         // the value when it has exactly three characters, else empty
    QString mac;              // "mac addr"
    std::optional<int> mode433, mode868;
};
Q_DECLARE_METATYPE(GatewayStatus)
namespace Link {
GatewayStatus ReadGatewayStatus(const QString &answer);
} // namespace Link

// One network of /ssid.htm.
struct WifiNetwork
{
    QString name;
    int channel = 0;
    int quality = 100;
    bool operator==(const WifiNetwork &) const = default;
};
Q_DECLARE_METATYPE(WifiNetwork)
namespace Link {
// Pairs of lines (name, then "channel,quality"); the gateway's own "Domora" is skipped.
QList<WifiNetwork> ReadSsidList(const QString &answer);
// The bars drawn for a quality: the first always, the second from 20, third 50, fourth 75.
int SignalBars(int quality);
} // namespace Link

class TMyThread4 : public QThread
{
    Q_OBJECT
public:
    explicit TMyThread4(GatewayTarget target, QObject *parent = nullptr);
signals:
    void statusRead(const QString &address, const GatewayStatus &status);
protected:
    void run() override;
private:
    GatewayTarget m_target;
};

class TMyThread6 : public QThread
{
    Q_OBJECT
public:
    // automatic: started after a selection; the gateway is not told to scan first.
    TMyThread6(GatewayTarget target, bool automatic, QObject *parent = nullptr);
    void setScanWaitMs(int ms) { m_scanWaitMs = ms; }
    void cancel() { m_cancel = true; }
signals:
    void scanned(const QList<WifiNetwork> &networks);
    void failed();
protected:
    void run() override;
private:
    GatewayTarget m_target;
    bool m_automatic;
    int m_scanWaitMs = 5000;
    std::atomic<bool> m_cancel{false};
};

class TMyThread5 : public QThread
{
    Q_OBJECT
public:
    // cloudBase: [Cloud] "Base Address" (scheme and host); mac: lower case, no "-".
    TMyThread5(QString cloudBase, QString login, QString mac, QObject *parent = nullptr);
signals:
    void checked(bool available);
protected:
    void run() override;
private:
    QString m_base, m_login, m_mac;
};

namespace Link {
// The logging button: posts "setpass=" + password to base + "/mylog.php?id=" + MAC; returns
// the page to open afterwards, or empty with the error in *error.
QString PostLoggingPassword(const QString &loggingBase, const QString &mac, const QString &password, QString *error);
} // namespace Link
