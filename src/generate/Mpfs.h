#pragma once
// The gateway's read-only file-system image (MPFS2, version 2.1): building it from the
// working folder and reading it back (for harbix-cli mpfs-list).
#include <QByteArray>
#include <QList>
#include <QString>

class Clock;

namespace Mpfs {
constexpr quint8 FlagGzip = 1;     // data is a gzip member
constexpr quint8 FlagHasIndex = 2; // a variable index record follows
// The gateway's image store holds less than this; callers refuse larger images.
constexpr qint64 kMaxImageSize = 2097152;
// Whatever a reader inflates from one gzip member is cut off here.
constexpr qint64 kMaxInflatedSize = 64 * 1024 * 1024;
}

namespace Generate {
// 16-bit name hash the gateway uses to find a file (0xFFFF for an empty name).
quint16 MpfsNameHash(const QByteArray &name);

// A gzip member as the gateway reads it: fixed 10-byte header (no name, no time, OS 0),
// raw deflate at zlib's default level, CRC-32 and length.
QByteArray MpfsGzip(const QByteArray &data);
// Inflates one gzip member (any valid header); false on bad data or when the result
// would exceed maxSize.
bool MpfsGunzip(const QByteArray &member, QByteArray *out, QString *error,
                qint64 maxSize = Mpfs::kMaxInflatedSize);

// The dynamic variables of HTTPPrint.idx: one name per line, every "+" removed; a
// variable's index is its line number.
QList<QByteArray> ParseHttpPrintIdx(const QByteArray &text);
bool ReadHttpPrintIdx(const QString &path, QList<QByteArray> *names, QString *error);

// The variable index of a page: 8 bytes per "~name~" occurrence (offset of the opening
// "~", variable index), little-endian, in the order found. Empty when none occurs.
QByteArray MpfsVariableIndex(const QByteArray &data, const QList<QByteArray> &names);

// The files the image is built from, in record order: the files of the folder first,
// then each subfolder not starting with "." (recursively). Paths relative to the folder,
// "/"-separated.
QStringList MpfsCollectFiles(const QString &sourceFolder);
} // namespace Generate

struct MpfsBuildResult
{
    bool ok = false;
    QString error;      // file error that ended the build
    QByteArray image;   // the image bytes (also written to the image path)
    int fileCount = 0;
};

namespace Generate {
// Packs every file of sourceFolder into one image. The time stamps are the clock's local
// time counted as seconds since 1970-01-01 00:00. When imagePath is not empty the image
// is written there. The size limit is the caller's business.
MpfsBuildResult BuildMpfsImage(const QString &sourceFolder, const QList<QByteArray> &variables,
                               const Clock &clock, const QString &imagePath = {});
} // namespace Generate

struct MpfsEntry
{
    QByteArray name;    // empty for an index record
    quint16 hash = 0;
    quint32 nameOffset = 0;
    quint32 dataOffset = 0;
    quint32 length = 0;
    quint32 timestamp = 0;
    quint32 microseconds = 0;
    quint16 flags = 0;
    QByteArray data;    // the stored bytes (still compressed)
};

namespace Generate {
// Reads an image; every offset and length is checked against the image size. False
// with a message for anything that is not a well-formed MPFS2 image.
bool ReadMpfsImage(const QByteArray &image, QList<MpfsEntry> *entries, QString *error);
} // namespace Generate
