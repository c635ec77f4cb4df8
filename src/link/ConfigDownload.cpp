/*
 * Fetches the configuration from the gateway or the cloud service and stores it as a local file.
 * DownloadConfiguration collects the connection data, lets DownloadConfigurationTo make the
 * request and write the target, and shows the message if that fails. The gateway's answer is gzip
 * data and is unpacked in memory before the target is touched. The cloud's answer is written as
 * received and read back, because a refusal arrives there as plain text in the body.
 */
#include "link/ConfigDownload.h"

#include "base/AppPaths.h"
#include "base/CheckedWrite.h"
#include "base/CredentialStore.h"
#include "base/Inflate.h"
#include "base/IniFile.h"
#include "base/Secrets.h"
#include "base/Translate.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"
#include "base/UrlEncoding.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <zlib.h>

namespace {
const char *const kMsgNotFound = "Die Datei wurde nicht gefunden!";
const char *const kMsgDenied = "Der Zugriff wurde verweigert!";

// Four bytes from index at must exist; callers check that. The casts to quint8 keep bytes above 7F
// from being sign-extended into the higher bits.
quint32 le32(const QByteArray &d, qsizetype at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 | quint32(quint8(d[at + 2])) << 16
        | quint32(quint8(d[at + 3])) << 24;
}

// The whole file or the previous one; *error is the user's message with the system's reason.
bool writeInPieces(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    QString reason;
    bool ok = f.open(QIODevice::WriteOnly);
    if (!ok)
        reason = f.errorString();
    // The loop ends at the first failed piece, so reason keeps that piece's error. Empty data
    // skips the loop and is committed as an empty file.
    for (qsizetype at = 0; ok && at < bytes.size(); at += 4096)
        ok = Base::WriteChecked(f, bytes.mid(at, 4096), &reason);
    if (ok && !f.commit()) {
        ok = false;
        reason = f.errorString();
    }
    if (!ok) {
        f.cancelWriting();
        *error = Base::WriteFailureMessage(path, reason);
    }
    return ok;
}
}

// Walks the gzip header by hand, inflates the data behind it and compares the result with the
// trailer. After a failure *out is empty; error may be null. Since out is cleared first, it must
// not be the same array as d.
bool Link::GunzipConfigurationCopy(const QByteArray &d, QByteArray *out, QString *error, qint64 maxSize)
{
    out->clear();
    auto fail = [error](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    // 18 bytes are the 10 of the fixed header plus the 8 of the trailer; the third byte must name
    // deflate (8), the only method handled here.
    if (d.size() < 18 || quint8(d[0]) != 0x1F || quint8(d[1]) != 0x8B || quint8(d[2]) != 8)
        return fail(QStringLiteral("The data is not a gzip file."));
    const quint8 flags = quint8(d[3]);
    if (flags >= 32)
        return fail(QStringLiteral("The gzip header has unknown flags."));
    // The optional parts follow the fixed header in a set order: extra field, name, comment,
    // header CRC. Each moves pos on, so the blocks below cannot be swapped.
    qsizetype pos = 10;
    if (flags & 4) { // extra field
        if (d.size() - pos < 2)
            return fail(QStringLiteral("The gzip header is cut off."));
        // The length is stored low byte first: the bytes 05 01 mean 5 + 256 = 261.
        const qsizetype xlen = quint8(d[pos]) | qsizetype(quint8(d[pos + 1])) << 8;
        pos += 2;
        if (d.size() - pos < xlen)
            return fail(QStringLiteral("The gzip header is cut off."));
        pos += xlen;
    }
    for (int bit : {8, 16}) { // name, comment: zero-terminated
        if (!(flags & bit))
            continue;
        const qsizetype end = d.indexOf('\0', pos);
        if (end < 0)
            return fail(QStringLiteral("The gzip header is cut off."));
        pos = end + 1;
    }
    if (flags & 2)
        pos += 2; // header CRC
    // Also catches a header CRC that was skipped past the end: the difference is signed and simply
    // turns negative.
    if (d.size() - pos < 8)
        return fail(QStringLiteral("The gzip data is cut off."));

    // Negative window bits tell zlib to expect raw deflate data, as the gzip header has already
    // been consumed above. maxSize bounds the output, so a small input cannot unpack without
    // limit.
    const InflateResult r = Base::InflateBounded(d.constData() + pos, d.size() - pos, -MAX_WBITS, maxSize, out);
    if (!r.ok()) {
        out->clear();
        switch (r.status) {
        case InflateStatus::InitFailed: return fail(QStringLiteral("zlib error"));
        case InflateStatus::TooLarge: return fail(QStringLiteral("The decompressed data is too large."));
        case InflateStatus::Truncated: return fail(QStringLiteral("The gzip data is cut off."));
        default: return fail(QStringLiteral("The gzip data is damaged."));
        }
    }
    // The trailer begins where the deflate stream ended, not at the end of the input, so bytes
    // after the trailer are ignored.
    const qsizetype trailer = pos + r.consumed;
    if (d.size() - trailer < 8) {
        out->clear();
        return fail(QStringLiteral("The gzip data is cut off."));
    }
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(out->constData()), uInt(out->size())));
    // The trailer holds the CRC first and then the unpacked length modulo 2^32, both low byte
    // first.
    if (le32(d, trailer) != crc || le32(d, trailer + 4) != quint32(out->size())) {
        out->clear();
        return fail(QStringLiteral("The gzip checksum does not match."));
    }
    return true;
}

DownloadResult Link::DownloadConfigurationTo(const DownloadSource &src, const QString &targetPath)
{
    DownloadResult res;
    HttpCall call;
    call.method = "GET";
    // The gateway's access data go to the gateway only: the cloud service has no use for
    // them, its own account data travel in the query.
    call.basicAuth = !src.cloud;
    call.access = src.cloud ? AccessData{} : src.access;
    call.timeoutMs = src.timeoutMs;
    call.followRedirects = true;
    // Bounds the body as it is received; the unpacked size has its own limit in
    // GunzipConfigurationCopy.
    call.maxAnswerBytes = kMaxDownloadedConfiguration;
    if (src.cloud) {
        QString base = src.cloudBaseUrl.trimmed();
        // A base address that ends in "/" would otherwise give "//dashboard" in the joined
        // address.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QUrl u(base);
        // The account's password travels in the query: only ever over TLS.
        if (!u.isValid() || u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || u.host().isEmpty()) {
            res.message = QStringLiteral("Der Cloud-Dienst ist nicht eingerichtet!");
            return res;
        }
        // Login and password are encoded one by one, because a raw "&" or "#" in them would end
        // the value early.
        call.url = QUrl(base + QStringLiteral("/dashboard/gethbc.php?login=") + PercentEncode(src.cloudLogin)
                            + QStringLiteral("&password=") + PercentEncode(src.cloudPassword),
                        QUrl::StrictMode);
    } else {
        call.url = QUrl(QStringLiteral("http://") + src.hostWithPort + QStringLiteral("/config.hbc"));
    }

    const HttpAnswer answer = Link::PerformHttpOnWorker(call);
    // A graceful close counts as success; any other error, an HTTP error status included,
    // is a failure.
    if (!answer.ok() && answer.kind != HttpAnswer::GracefulClose) {
        LinkLog::append(call.url.toString() + QStringLiteral(": ") + answer.error);
        res.message = QString::fromUtf8(kMsgNotFound);
        return res;
    }
    const QByteArray &buffer = answer.body;
    QString error;
    if (!src.cloud) {
        LinkLog::append(QStringLiteral("Start decompress"));
        if (const auto &debugLine = Link::linkHooks().debugWindowLine)
            debugLine(QStringLiteral("Start decompress"));
        QByteArray plain;
        // Unpacking comes before writing, so a damaged answer leaves the existing target file as
        // it was.
        if (!Link::GunzipConfigurationCopy(buffer, &plain, &error)) {
            // The German sentence passes the language table on its own; the reader's detail
            // is technical and stays as it is.
            res.message = Translate(QStringLiteral("Die Konfiguration des Domoras konnte nicht entpackt werden:"))
                + QLatin1Char(' ') + error;
            return res;
        }
        if (!writeInPieces(targetPath, plain, &error)) {
            res.message = error;
            return res;
        }
        res.ok = true;
        return res;
    }
    if (!writeInPieces(targetPath, buffer, &error)) {
        res.message = error;
        return res;
    }
    QFile back(targetPath);
    const QByteArray text = back.open(QIODevice::ReadOnly) ? back.readAll() : QByteArray();
    // The whole content is compared, so a configuration that merely contains these words still
    // counts as one.
    if (text == "access denied") {
        res.message = QString::fromUtf8(kMsgDenied);
        return res;
    }
    if (text == "file not found") {
        res.message = QString::fromUtf8(kMsgNotFound);
        return res;
    }
    res.ok = true;
    return res;
}

QString Link::DownloadedConfigurationPath()
{
    return AppPaths::inSettings(QStringLiteral("config.hbc"));
}

bool DownloadConfiguration(const GatewayTarget &gateway)
{
    // A plain flag without a lock, so it only serves calls from one thread, where it stops the
    // function from being entered again during a download.
    static bool running = false;
    if (running)
        return false; // one download at a time
    // Checked before the flag is set; returning after that point without a reset would block later
    // downloads.
    if (!RequireDevice(gateway))
        return false;
    running = true;
    DownloadSource src;
    src.access = gateway.access;
    src.cloud = gateway.isCloud();
    if (src.cloud) {
        const IniFile ini = IniFile::harbix();
        src.cloudBaseUrl = ini.readString(QStringLiteral("Cloud"), QStringLiteral("Base Address"));
        src.cloudLogin = ini.readString(QStringLiteral("Cloud"), QStringLiteral("Login"));
        src.cloudPassword = CredentialStore::instance().read(Secrets::kCloudPassword).value_or(QString());
    } else {
        src.hostWithPort = gateway.hostWithPort();
    }
    const DownloadResult r = Link::DownloadConfigurationTo(src, Link::DownloadedConfigurationPath());
    // Cleared before the message is shown, so a new download is not refused while the user is
    // still reading it.
    running = false;
    if (!r.ok)
        Link::ShowLinkMessage(Translate(r.message));
    return r.ok;
}
