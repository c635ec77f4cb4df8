#pragma once
// The configuration file (".hbc"): saving writes version 91; loading reads every
// version from 30 on, the header-less early files, versions below 30 and the older
// program's ".cbl" files, then runs the post-load repairs.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class Configuration;
struct StoredForms;
class QIODevice;

// The German texts (shown through Translate()).
inline constexpr const char *kMsgBadFileFormat =
    "Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!";
inline constexpr const char *kMsgFileMissing = "Die Datei existiert nicht!";

// The magic first Int32 of header-less early files (the bytes 45 20 56 00).
constexpr qint32 kHeaderlessMarker = 5644357;
// Anything larger is not a configuration file; refused without reading it into memory.
constexpr qint64 kMaxConfigFileSize = 64 * 1024 * 1024;

using MessageHook = std::function<void(const QString &translatedMessage)>;

struct LoadOptions
{
    // No message goes to the hook (start-up); the result still carries it.
    bool silent = false;
    // Receives each message the load shows (translated), once per failed tree.
    MessageHook onMessage;
    // Copy files of versions 1 to 90 to "<name>_Backup(<version>).hbc" first.
    bool makeBackup = true;
    // Sensor channels for files before version 87 (settings "Wifi"/"Oregon Scientific
    // Channel 1/2"); read from Harbix.ini when not given and a file needs them.
    std::optional<int> oregonChannel1;
    std::optional<int> oregonChannel2;
};

struct LoadResult
{
    bool ok = false;              // the whole file was readable
    QString message;              // the (translated) message of a failure, else empty
    int version = 0;              // the file's version as read (0 when unknown)
    bool fileFound = false;       // false: the file could not be opened (nothing changed)
    bool sceneTreeLoaded = false; // false: the document path is cleared
    bool registryLoaded = false;
    bool markersRead = false;     // a marker section was read (the marker list is refilled)
    bool coordinatesRead = false; // longitude and latitude were read (the astro window)
    bool legacy = false;          // header-less file or version below 30
    bool corbel = false;          // file name ends in ".cbl"
    QString backupPath;           // the backup copy written, if any
};

// Reads the file into cfg, replacing both trees; sets cfg.fileName to the path when the
// scene tree was read and clears it otherwise; clears the changed flag. A file that
// cannot be opened leaves cfg as it was (fileFound false, message kMsgFileMissing).
LoadResult LoadConfiguration(const QString &path, Configuration &cfg, const LoadOptions &options = {});
LoadResult LoadConfiguration(const QString &path, Configuration &cfg, const MessageHook &onMessage);
namespace Model {
// The same from bytes; `fileName` only decides the ".cbl" rule. No backup, cfg.fileName
// is set to fileName when the scene tree was read.
LoadResult LoadConfigurationFromBytes(const QByteArray &bytes, Configuration &cfg,
                                      const LoadOptions &options = {}, const QString &fileName = {});

// Version 91 bytes. configName is the file name of cfg.fileName (the document path).
QByteArray SaveConfigurationToBytes(const Configuration &cfg);
// The same with the stored forms of a file written elsewhere in place of what the
// program writes for those nodes (the JSON form's way back to that file's bytes).
QByteArray SaveConfigurationToBytes(const Configuration &cfg, const StoredForms &forms);
} // namespace Model
// Writes through QSaveFile: on failure the previous file stays, the changed flag stays
// set and *error holds the system's message. On success configName is updated and the
// changed flag cleared.
bool SaveConfiguration(const QString &path, Configuration &cfg, QString *error = nullptr);
namespace Model {
// The copy that travels to the gateway (config.hbc): the same bytes, but the
// configuration (its changed flag included) is left as it is.
bool SaveConfigurationCopy(const QString &path, const Configuration &cfg, QString *error = nullptr);

// The backup name of a file of an older version: path without its last four
// characters + "_Backup(" + version + ").hbc".
QString ConfigurationBackupPath(const QString &path, int version);

// Reads a whole file of at most kMaxConfigFileSize bytes; false when it is larger or
// a read fails (shared with the zone file).
bool ReadFileBounded(QIODevice &in, QByteArray &out);

// Writes bytes through QSaveFile (shared with the zone file).
bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error);
} // namespace Model
