// harbix-cli mpfs-list IMAGE: the records of an MPFS2 image, one line each:
// name, flags, length, hash, time (TAB-separated; an index record has an empty name).
// Every name hash is checked and every gzip member inflated; a damaged image exits 1.
#include "cli/CliCommand.h"

#include "base/Cp1252.h"
#include "generate/Mpfs.h"
#include "model/ConfigFile.h"

#include <QDateTime>
#include <QFile>

namespace {

int mpfsList(const QStringList &args)
{
    if (args.size() != 1)
        return cli::usageError("mpfs-list IMAGE");
    QFile f(args[0]);
    if (!f.open(QIODevice::ReadOnly)) {
        cli::printError(QStringLiteral("Cannot open file \"%1\". %2").arg(args[0], f.errorString()));
        return 1;
    }
    // Read to the configuration bound, also from pipes and devices (which report no size):
    // far more than the gateway holds, so a larger input is no image of ours.
    QByteArray image;
    if (!Model::ReadFileBounded(f, image)) {
        cli::printError(f.error() != QFileDevice::NoError
                            ? QStringLiteral("Read error in \"%1\". %2").arg(args[0], f.errorString())
                            : QStringLiteral("%1: not an MPFS image (more than %2 bytes)").arg(args[0]).arg(kMaxConfigFileSize));
        return 1;
    }
    QList<MpfsEntry> entries;
    QString error;
    if (!Generate::ReadMpfsImage(image, &entries, &error)) {
        cli::printError(QStringLiteral("%1: %2").arg(args[0], error));
        return 1;
    }
    bool damaged = false;
    QString out;
    for (const MpfsEntry &e : entries) {
        // The stamp is the local wall-clock time counted from 1970.
        const QString time = QDateTime::fromSecsSinceEpoch(e.timestamp, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                   .arg(Cp1252::toUnicode(e.name))
                   .arg(e.flags)
                   .arg(e.length)
                   .arg(QStringLiteral("%1").arg(e.hash, 4, 16, QLatin1Char('0')).toUpper())
                   .arg(time);
        if (e.hash != Generate::MpfsNameHash(e.name)) {
            cli::printError(QStringLiteral("%1: the name hash does not match").arg(Cp1252::toUnicode(e.name)));
            damaged = true;
        }
        if (e.flags & Mpfs::FlagGzip) {
            QByteArray plain;
            if (!Generate::MpfsGunzip(e.data, &plain, &error)) {
                cli::printError(QStringLiteral("%1: %2").arg(Cp1252::toUnicode(e.name), error));
                damaged = true;
            }
        }
    }
    cli::printOut(out);
    return damaged ? 1 : 0;
}

cli::Registrar reg("mpfs-list", "mpfs-list IMAGE", mpfsList);

} // namespace
