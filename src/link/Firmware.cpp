/*
 * Names and loads the image and checksum pair for an update, picks the PC address it is fetched
 * from, and turns the gateway's progress texts into changes of the page state. Nothing is
 * remembered between calls: loading fills the caller's struct, and the message step edits the
 * state passed in. What that step cannot do itself, such as stopping the server, showing a box or
 * searching again, it returns as flags for the caller to carry out.
 */
#include "link/Firmware.h"

#include "base/AppPaths.h"
#include "base/Translate.h"

#include <QFile>

namespace Firmware {
QString imageName() { return QStringLiteral("firmware%1.bin").arg(Release); }
QString checksumName() { return QStringLiteral("checksum%1.md5").arg(Release); }
QString shippedImagePath() { return AppPaths::inProgram(QStringLiteral("Firmware/") + imageName()); }
QString shippedChecksumPath() { return AppPaths::inProgram(QStringLiteral("Firmware/") + checksumName()); }
}

namespace {
// The whole file when it has exactly `size` bytes (read no further than that).
bool readExact(const QString &path, qint64 size, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != size)
        return false;
    *out = f.read(size + 1);
    // Asking for one byte more than allowed makes a file that grew after the size check fail here,
    // as does a short read.
    return out->size() == size;
}
}

bool Link::LoadFirmwareFiles(const QString &imagePath, const QString &checksumPath, FirmwareFiles *out)
{
    // Filled locally first, so *out keeps its old content when either file fails.
    FirmwareFiles f;
    if (!readExact(imagePath, Firmware::ImageSize, &f.image) || !readExact(checksumPath, Firmware::ChecksumSize, &f.checksum))
        return false;
    *out = f;
    return true;
}

bool Link::IsFourPartAddress(const QString &host)
{
    return host.split(QLatin1Char('.')).size() == 4;
}

QString Link::ChoosePcAddress(const QList<NetworkGuard::Adapter> &adapters, const QString &gatewayAddress)
{
    if (adapters.isEmpty())
        return {};
    const QStringList g = gatewayAddress.split(QLatin1Char('.'));
    for (const NetworkGuard::Adapter &a : adapters) {
        const QStringList p = a.address.toString().split(QLatin1Char('.'));
        if (g.size() >= 2 && p.size() >= 2 && p[0] == g[0] && p[1] == g[1])
            return a.address.toString();
    }
    return adapters.first().address.toString();
}

FirmwareReaction Link::ApplyFirmwareMessage(FirmwarePageState &s, const QString &m)
{
    FirmwareReaction r;
    r.handled = true;
    auto add = [&s](const QString &german) { s.status << Translate(german); };
    auto ended = [&](bool success) {
        s.buttonEnabled = true;
        s.timerRunning = false;
        r.stopServer = true;
        r.finished = true;
        r.success = success;
    };
    // Both percent prefixes are six characters long; a rest that is not a number counts as 0.
    auto percent = [&m] {
        bool ok = false;
        const int p = m.mid(6).trimmed().toInt(&ok);
        return ok ? p : 0;
    };
    if (m == QLatin1String("FW FTPStart")) {
        s.buttonEnabled = false;
        add(QStringLiteral("Starte FTP Verbindung..."));
    } else if (m == QLatin1String("FW MD5")) {
        add(QStringLiteral("Prüfe Checksumme..."));
    } else if (m == QLatin1String("FW FTPError")) {
        ended(false);
        add(QStringLiteral("Übertragung fehlgeschlagen!"));
        s.bar = 0;
        r.message = QStringLiteral("Die Datei konnte nicht übermittelt werden!");
    } else if (m == QLatin1String("FW Invalid")) {
        ended(false);
        add(QStringLiteral("Firmware ungültig!"));
        s.bar = 0;
        r.message = QStringLiteral("Die Firmware Datei ist ungültig!");
    } else if (m == QLatin1String("FW FTPSuccess")) {
        ended(true);
        add(QStringLiteral("Übertragung erfolgreich!"));
        s.bar = 100;
        s.succeeded = true;
    } else if (m.startsWith(QLatin1String("FW DL:"))) {
        const int p = percent();
        // The value 10 opens a new line in the list; other values replace the last line, so one
        // line counts upwards.
        if (m.mid(6) != QLatin1String("10") && !s.status.isEmpty())
            s.status.removeLast();
        s.status << QStringLiteral("Download: %1%").arg(p);
        // The download fills the lower half of the bar: 50% gives 25.
        s.bar = qBound(0, p / 2, 100);
    } else if (m.startsWith(QLatin1String("FW CC:"))) {
        const int p = percent();
        if (m.mid(6) != QLatin1String("5") && !s.status.isEmpty())
            s.status.removeLast();
        s.status << QStringLiteral("Checksum: %1%").arg(p);
        // The checksum pass fills the upper half: 50% gives 75.
        s.bar = qBound(0, p / 2 + 50, 100);
    } else if (m == QLatin1String("FW Reset")) {
        add(QStringLiteral("Neustart"));
        s.bar = 0;
        r.message = QStringLiteral("Die Firmware wird nun verarbeitet und neu gestartet.");
        r.newSearch = true;
    } else {
        // An unknown text leaves the page state untouched.
        r.handled = false;
    }
    return r;
}
