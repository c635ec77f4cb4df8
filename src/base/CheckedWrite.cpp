/*
 * Writes bytes straight to the file descriptor, in a loop that goes on until all are accepted or a
 * write fails. WriteOrRemove and WriteFileWhole both build on WriteChecked and differ in what a
 * failure leaves behind: no file, or the previous one. The pointers for the reason or message may
 * be null.
 */
#include "base/CheckedWrite.h"

#include "base/Translate.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
qint64 writeSome(int fd, const char *data, qint64 size)
{
#ifdef Q_OS_WIN
    // _write returns an int, so one call is capped at 1 GiB to keep the count positive; the
    // caller's loop sends the rest.
    return _write(fd, data, unsigned(qMin<qint64>(size, 1 << 30)));
#else
    return ::write(fd, data, size_t(size));
#endif
}
}

bool Base::WriteChecked(QFileDevice &file, const QByteArray &bytes, QString *reason)
{
    // Whatever Qt still buffers goes first, so the order stays.
    if (!file.flush()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    const int fd = file.handle();
    if (fd < 0) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = writeSome(fd, bytes.constData() + done, bytes.size() - done);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero sets no errno and could repeat forever, so it is reported as a full
        // disk.
        if (n <= 0) {
            if (reason)
                *reason = n < 0 ? qt_error_string(errno) : qt_error_string(ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

bool Base::WriteOrRemove(QFile &file, const QByteArray &bytes, QString *message)
{
    QString reason;
    if (Base::WriteChecked(file, bytes, &reason))
        return true;
    // Closed first because Windows does not normally delete an open file.
    file.close();
    QFile::remove(file.fileName());
    if (message)
        *message = Base::WriteFailureMessage(file.fileName(), reason);
    return false;
}

bool Base::WriteFileWhole(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    if (!Base::WriteChecked(f, bytes, reason)) {
        // The bytes went to a temporary file, so the target is still untouched here.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    return true;
}

QString Base::WriteFailureMessage(const QString &path, const QString &reason)
{
    return Translate(QStringLiteral("Die Datei konnte nicht geschrieben werden:")) + QLatin1Char(' ')
        + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + reason;
}
