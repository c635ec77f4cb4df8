/*
 * Turns one source picture into two JPEG files of different widths under the user's folder, one
 * for the local pages and one for the cloud. The target name is checked first, then the size, then
 * the picture is decoded once and both copies are scaled from that image. Failures come back as
 * text in the result, and the configuration is marked changed only after both files are written.
 */
#include "generate/ZonePictures.h"

#include "base/CheckedWrite.h"
#include "model/Configuration.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace {

// Pictures are photos of rooms; anything beyond this is not worth decoding.
constexpr qint64 kMaxPicturePixels = 100LL * 1000 * 1000;

bool saveScaled(const QImage &src, int width, const QString &path, QString *error)
{
    // Keeps the aspect ratio: 4000x3000 at width 400 gives 300. A very flat 4000x2 would round to
    // 0, which yields a null image, hence the minimum of 1.
    const int height = std::max(1, int(std::lround(double(src.height()) * width / src.width())));
    const QImage scaled = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    // Encoding into memory first means a failed encode never touches the target file.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QString reason;
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "JPG", kPictureQuality)) {
        *error = Base::WriteFailureMessage(path, QStringLiteral("The picture could not be encoded as JPEG."));
        return false;
    }
    if (!Base::WriteFileWhole(path, jpeg, &reason)) {
        *error = Base::WriteFailureMessage(path, reason);
        return false;
    }
    return true;
}

} // namespace

ZonePictureResult Generate::PrepareZonePicture(const QString &sourcePath, const QString &targetName,
                                     const QString &userFolder, Configuration *cfg)
{
    ZonePictureResult r;
    const QString name = targetName.isEmpty() ? QFileInfo(sourcePath).fileName() : targetName;
    // The name ends up in a path under the user's folder: it must not lead anywhere else.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))) {
        r.error = QStringLiteral("Invalid picture name \"%1\"").arg(name);
        return r;
    }
    QImageReader reader(sourcePath);
    const QSize size = reader.size();
    // The size is queried before decoding; 12000x9000 is 108 million pixels and is refused. The
    // qint64 cast keeps the product from overflowing int.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        r.error = QStringLiteral("The picture \"%1\" is too large").arg(QDir::toNativeSeparators(sourcePath));
        return r;
    }
    const QImage src = reader.read();
    if (src.isNull() || src.width() <= 0) {
        r.error = QStringLiteral("Cannot read the picture \"%1\". %2")
                      .arg(QDir::toNativeSeparators(sourcePath), reader.errorString());
        return r;
    }
    const QDir user(userFolder);
    r.localPath = user.filePath(QStringLiteral("Theme 2/pic/") + name);
    r.cloudPath = user.filePath(QStringLiteral("cloud/pic/") + name);
    // If the local copy fails, the cloud copy is not attempted; if only the cloud copy fails, the
    // new local file stays.
    if (!saveScaled(src, kLocalPictureWidth, r.localPath, &r.error)
        || !saveScaled(src, kCloudPictureWidth, r.cloudPath, &r.error))
        return r;
    r.ok = true;
    if (cfg)
        cfg->MarkChanged();
    return r;
}
