/*
 * Stores each transferred configuration as a time-stamped .hbc file with an .ini of the same name
 * beside it, one folder per gateway. Recording writes the pair and then trims old entries; listing
 * reads the folders afresh, so there is no index to keep in step. The free functions at the end
 * connect this to a transfer: one records the generated config.hbc afterwards, the others compare
 * the current configuration with the newest entry and ask before going on. The placeholder "-/-"
 * for an unknown MAC is turned into an empty string there, so that the address identifies the
 * gateway instead.
 */
#include "transfer/TransferHistory.h"

#include "base/Messages.h"
#include "base/Translate.h"
#include "model/ConfigDiff.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "transfer/TransferConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

QString hostOnly(const QString &address)
{
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    return colon > 0 && address.count(QLatin1Char(':')) == 1 ? address.left(colon) : address;
}

QString macKey(const QString &mac)
{
    // Separators and case are dropped, so "00:1a:2b" and "00-1A-2B" both give "001A2B" and compare
    // equal.
    QString k;
    for (QChar c : mac)
        if (c.isLetterOrNumber())
            k += c.toUpper();
    return k;
}

bool usableMac(const QString &mac)
{
    return macKey(mac).size() >= 6;
}

QString folderKey(const QString &address, const QString &mac)
{
    // The MAC comes first, so a gateway keeps its folder when its address changes. Otherwise the
    // host is used, with characters unfit for a folder name replaced by underscores.
    if (usableMac(mac))
        return macKey(mac);
    QString k;
    for (QChar c : hostOnly(address))
        k += c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return k.isEmpty() ? QStringLiteral("unbekannt") : k;
}

QString metaPath(const QString &hbcPath)
{
    // Cuts exactly four characters, so the path passed in must end in ".hbc".
    return hbcPath.left(hbcPath.size() - 4) + QStringLiteral(".ini");
}

} // namespace

TransferHistory::TransferHistory(QString folder) : m_folder(std::move(folder)) {}

QString TransferHistory::folderIn(const QString &settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("History"));
}

bool TransferHistory::record(const QByteArray &configBytes, const QDateTime &time, const QString &address,
                             const QString &mac, const QString &programVersion, QString *error)
{
    const QString key = folderKey(address, mac);
    const QString dir = QDir(m_folder).filePath(key);
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = dir;
        return false;
    }
    // The first file of a millisecond has the plain stamp, the next ones get "_0002", "_0003" and
    // so on.
    QString stamp = time.toString(kStampFormat);
    // Two transfers within one millisecond keep both.
    // (zero-padded, so that the names sort as they were made)
    for (int n = 2; QFile::exists(QDir(dir).filePath(stamp + QStringLiteral(".hbc"))); ++n)
        stamp = time.toString(kStampFormat) + QLatin1Char('_') + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString path = QDir(dir).filePath(stamp + QStringLiteral(".hbc"));
    // Parsed only for the summary. The load's result is not checked, and the bytes are stored just
    // as they came in.
    Configuration cfg;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    Model::LoadConfigurationFromBytes(configBytes, cfg, o);
    if (!Model::WriteFileSafely(path, configBytes, error))
        return false;
    {
        // The block ends the QSettings object before entries() opens the same file again below. If
        // the .ini cannot be written, the .hbc goes too, so that a failed record leaves no entry
        // without its details.
        QSettings meta(metaPath(path), QSettings::IniFormat);
        meta.setValue(QStringLiteral("time"), time.toString(Qt::ISODateWithMs));
        meta.setValue(QStringLiteral("address"), address);
        meta.setValue(QStringLiteral("mac"), mac);
        meta.setValue(QStringLiteral("version"), programVersion);
        meta.setValue(QStringLiteral("summary"), summary(cfg));
        meta.sync();
        if (meta.status() != QSettings::NoError) {
            QFile::remove(path);
            if (error)
                *error = metaPath(path);
            return false;
        }
    }
    // The oldest beyond the limit go.
    const QList<TransferHistoryEntry> mine = entries(key);
    // The list is newest first, so index 50 is the 51st newest entry. A failed removal does not
    // make the recording fail; the next one tries again.
    for (qsizetype i = kKeepPerGateway; i < mine.size(); ++i)
        remove(mine[i]);
    return true;
}

QList<TransferHistoryEntry> TransferHistory::entries(const QString &gateway) const
{
    QList<TransferHistoryEntry> out;
    const QDir root(m_folder);
    for (const QString &key : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(key));
        for (const QString &file : dir.entryList({QStringLiteral("*.hbc")}, QDir::Files, QDir::Name)) {
            TransferHistoryEntry e;
            e.path = dir.filePath(file);
            e.gateway = key;
            // A missing .ini gives empty values, not an error: the entry is still listed, with the
            // file's modification time in place of the stored one.
            QSettings meta(metaPath(e.path), QSettings::IniFormat);
            e.time = QDateTime::fromString(meta.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
            if (!e.time.isValid())
                e.time = QFileInfo(e.path).lastModified();
            e.address = meta.value(QStringLiteral("address")).toString();
            e.mac = meta.value(QStringLiteral("mac")).toString();
            e.programVersion = meta.value(QStringLiteral("version")).toString();
            e.summary = meta.value(QStringLiteral("summary")).toString();
            // An entry is skipped only when all the tests fail: folder name, host without port,
            // and MAC. An empty filter lets every entry through.
            if (!gateway.isEmpty() && gateway != key && hostOnly(gateway) != hostOnly(e.address)
                && !(usableMac(gateway) && macKey(gateway) == macKey(e.mac)))
                continue;
            out.append(e);
        }
    }
    // With equal times the higher path comes first, which puts "_0002" before the plain stamp of
    // the same millisecond.
    std::stable_sort(out.begin(), out.end(), [](const TransferHistoryEntry &a, const TransferHistoryEntry &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return out;
}

std::optional<TransferHistoryEntry> TransferHistory::latestFor(const QString &address, const QString &mac) const
{
    // A usable MAC decides alone: when it has no entries, there is no second search by address,
    // which may by now belong to another device.
    const QList<TransferHistoryEntry> list = entries(usableMac(mac) ? mac : address);
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

bool TransferHistory::remove(const TransferHistoryEntry &entry)
{
    // The result depends on the .hbc alone, so an entry whose .ini is already gone can still be
    // removed.
    QFile::remove(metaPath(entry.path));
    return QFile::remove(entry.path);
}

QByteArray TransferHistory::bytes(const TransferHistoryEntry &entry)
{
    QFile f(entry.path);
    QByteArray b;
    // An unreadable file and an empty one look the same to the caller.
    if (!f.open(QIODevice::ReadOnly) || !Model::ReadFileBounded(f, b))
        return {};
    return b;
}

QString TransferHistory::summary(const Configuration &cfg)
{
    // Counts the direct children of each scene: two scenes with 3 and 4 of them give 2 and 7. Each
    // arg() fills the lowest marker left, so the calls must keep the order of the text.
    int actions = 0;
    for (const auto &s : cfg.scenes.children())
        actions += s->childCount();
    return QStringLiteral("%1 %2, %3 %4, %5 %6")
        .arg(cfg.scenes.childCount())
        .arg(Translate(QStringLiteral("Szenen")))
        .arg(actions)
        .arg(Translate(QStringLiteral("Aktionen")))
        .arg(Model::ActuatorCount(cfg.actuators))
        .arg(Translate(QStringLiteral("Aktoren")));
}

QString TransferHistory::listLine(const TransferHistoryEntry &e)
{
    QString s = e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t') + e.address;
    s += QLatin1Char('\t') + (e.mac.isEmpty() ? QStringLiteral("-/-") : e.mac);
    s += QLatin1Char('\t') + e.programVersion + QLatin1Char('\t') + e.summary;
    return s;
}

QString Transfer::RecordTransferInHistory(const QString &baseFolder, const QString &address, const QString &mac,
                                const QDateTime &time)
{
    QFile f(QDir(baseFolder).filePath(QStringLiteral("html_temp/config.hbc")));
    QByteArray copy;
    QString error;
    // A missing, unreadable or empty copy ends in the same notice as a failed record(), but
    // without a detail in brackets, because error is then still empty.
    if (f.open(QIODevice::ReadOnly) && Model::ReadFileBounded(f, copy) && !copy.isEmpty()
        && TransferHistory(TransferHistory::folderIn(baseFolder))
               .record(copy, time, address, mac == QLatin1String("-/-") ? QString() : mac, Transfer::kProgramVersion, &error))
        return {};
    return Translate(QStringLiteral("Der Übertragungsverlauf konnte nicht gespeichert werden."))
        + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')'));
}

QStringList Transfer::DifferencesToLastTransfer(const Configuration &current, const QString &baseFolder, const QString &address,
                                      const QString &mac)
{
    const TransferHistory history(TransferHistory::folderIn(baseFolder));
    const auto last = history.latestFor(address, mac == QLatin1String("-/-") ? QString() : mac);
    if (!last)
        return {};
    Configuration before;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    // A stored copy that no longer loads counts as no history. The caller then sees no differences
    // and the transfer goes on without a question.
    if (!Model::LoadConfigurationFromBytes(TransferHistory::bytes(*last), before, o).ok)
        return {};
    return Model::ConfigDiffTexts(Model::CompareConfigurations(before, current));
}

bool Transfer::ConfirmDifferencesBeforeTransfer(const Configuration &current, const QString &baseFolder, const QString &address,
                                      const QString &mac)
{
    const QStringList lines = Transfer::DifferencesToLastTransfer(current, baseFolder, address, mac);
    if (lines.isEmpty())
        return true;
    // A long list stays readable in the message box.
    constexpr qsizetype kShown = 40;
    // With 45 differences the box shows 40 lines and then "... und 5 weitere".
    QStringList shown = lines.mid(0, kShown);
    if (lines.size() > kShown)
        shown << Translate(QStringLiteral("... und %1 weitere")).arg(lines.size() - kShown);
    Messages::Request r;
    r.text = Translate(QStringLiteral("Gegenüber der letzten Übertragung an dieses Gerät ändert sich:")) + QStringLiteral("\r\n\r\n")
        + shown.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")
        + Translate(QStringLiteral("Mit OK übertragen, mit Abbrechen nicht übertragen."));
    r.translated = true;
    r.number = ShowMessages::TransferDifferences;
    r.kind = Messages::Kind::Question;
    r.buttons = Messages::OkButton | Messages::CancelButton;
    r.defaultAnswer = Messages::Answer::Ok; // harbix-cli and scripts go on
    // Any answer other than OK stops the transfer.
    return Messages::show(r) == Messages::Answer::Ok;
}
