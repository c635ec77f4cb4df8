#pragma once
// Writing saved and generated files so that a full disk or another output error is never
// taken for success. Every byte goes through the file's descriptor and is checked, and the
// system's reason is kept: QFile and QSaveFile can report a short write on a full disk as
// success and leave a cut file behind (or name no reason but "Unknown error").
#include <QByteArray>
#include <QString>

class QFile;
class QFileDevice;

namespace Base {
// Writes bytes to a file opened for writing (QFile or QSaveFile) that nothing else writes
// to; false with the system's reason.
bool WriteChecked(QFileDevice &file, const QByteArray &bytes, QString *reason);

// For files written in place (working copies rebuilt on every run): writes bytes to the
// open file; on failure the cut file is closed and removed, and *message is the user's
// message (WriteFailureMessage).
bool WriteOrRemove(QFile &file, const QByteArray &bytes, QString *message);

// The whole file through QSaveFile: afterwards it holds exactly the bytes, or the previous
// file stays as it was and *reason says why.
bool WriteFileWhole(const QString &path, const QByteArray &bytes, QString *reason);

// The user's message for a failed write: the translated "Die Datei konnte nicht
// geschrieben werden:", the file (native separators), then the system's reason.
QString WriteFailureMessage(const QString &path, const QString &reason);
} // namespace Base
