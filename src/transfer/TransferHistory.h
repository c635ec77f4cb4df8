#pragma once
// The configurations that reached a gateway: after every successful transfer a copy of the
// image's config.hbc is kept under <settings>/History/<gateway>/ with the time, the
// gateway's address and MAC, the program version and a one-line summary. The newest
// kKeepPerGateway entries of each gateway stay.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

class Configuration;

struct TransferHistoryEntry
{
    QString path;           // the stored configuration (.hbc); its .ini beside it
    QString gateway;        // the folder: the MAC without separators, else the address
    QDateTime time;
    QString address;
    QString mac;
    QString programVersion;
    QString summary;
};

class TransferHistory
{
public:
    static constexpr int kKeepPerGateway = 50;

    // folder: the History folder (settings folder + "/History").
    explicit TransferHistory(QString folder);
    static QString folderIn(const QString &settingsFolder);

    // Keeps a copy; false with *error when the folder cannot be written (the transfer
    // itself stays successful).
    bool record(const QByteArray &configBytes, const QDateTime &time, const QString &address, const QString &mac,
                const QString &programVersion, QString *error = nullptr);
    // Newest first; gateway filters by address (with or without port), MAC or folder name.
    QList<TransferHistoryEntry> entries(const QString &gateway = {}) const;
    // The newest entry of a gateway (matched by MAC when known, else by address).
    std::optional<TransferHistoryEntry> latestFor(const QString &address, const QString &mac) const;
    bool remove(const TransferHistoryEntry &entry);
    // The stored bytes (empty when unreadable).
    static QByteArray bytes(const TransferHistoryEntry &entry);
    // "Szenen, Aktionen, Aktoren" counts of a configuration.
    static QString summary(const Configuration &cfg);
    // One line of the list: time, address, MAC, version, summary.
    static QString listLine(const TransferHistoryEntry &entry);

private:
    QString m_folder;
};

namespace Transfer {
// After a successful transfer: keeps <baseFolder>/html_temp/config.hbc in the history of
// <baseFolder>/History. Returns the status-bar text when that failed, else empty.
QString RecordTransferInHistory(const QString &baseFolder, const QString &address, const QString &mac,
                                const QDateTime &time);

// The lines of what a transfer to this gateway would change, compared with the newest
// history entry of that gateway (by MAC when known, else by address). Empty when there is
// no entry or nothing differs.
QStringList DifferencesToLastTransfer(const Configuration &current, const QString &baseFolder, const QString &address,
                                      const QString &mac);
// Before "Übertragen": shows those lines as the numbered question TransferDifferences
// (OK goes on, Cancel stops; the user can silence it). True when the transfer goes on.
bool ConfirmDifferencesBeforeTransfer(const Configuration &current, const QString &baseFolder, const QString &address,
                                      const QString &mac);
} // namespace Transfer
