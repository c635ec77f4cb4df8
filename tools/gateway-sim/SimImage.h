#pragma once
// The simulated gateway's check of an uploaded MPFS2 image (version 2.1), independent of
// the program's own builder so that a test catches faults on either side.
#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

struct ImageFile
{
    QString name;
    quint16 flags = 0;
    quint32 storedLength = 0;
    quint32 timestamp = 0;
    QByteArray content;  // unpacked (gunzipped when flag bit 0)
    int variables = 0;   // entries of the following index record
    QList<quint32> variableOffsets; // where each "~name~" starts
    bool gzip() const { return flags & 1; }
};

struct ImageCheck
{
    bool accepted = false;
    QString reason; // why it was refused
    QList<ImageFile> files;
};

// Checks layout, name hashes, offsets, index records and gzip members (header, CRC-32,
// length); unpacked sizes are limited to 64 MiB in total.
ImageCheck CheckImage(const QByteArray &image);

// The image part of an upload: a "multipart/form-data" body with a boundary, opened by it,
// closed by "--" boundary "--", its part a form field named "file". Each have* tells how
// far the reading came (what the record shows).
struct UploadPart
{
    bool ok = false;
    QString reason;
    bool haveBoundary = false;
    QByteArray boundary;
    bool havePartHeaders = false;
    QByteArray partHeaders;
    bool haveImage = false;
    QByteArray image;
};
UploadPart ReadUploadPart(const QByteArray &contentType, const QByteArray &body);
quint16 NameHash(const QByteArray &name);
// gzip reading with a limit; false on any fault.
bool Gunzip(const QByteArray &member, QByteArray *out, qint64 limit, QString *why);
QByteArray Gzip(const QByteArray &data);

}
