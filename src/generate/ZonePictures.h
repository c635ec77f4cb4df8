#pragma once
// Zone pictures (and the page background): the picture the user picks is scaled once for
// the local web interface and once for the cloud page and stored among the user's copies
// of the shipped data (AppPaths::userDataFolder; the program folder stays read-only).
#include <QString>

class Configuration;

constexpr int kLocalPictureWidth = 540;
constexpr int kCloudPictureWidth = 1280;
constexpr int kPictureQuality = 60;

struct ZonePictureResult
{
    bool ok = false;
    QString error;
    QString localPath; // userFolder/Theme 2/pic/<name>
    QString cloudPath; // userFolder/cloud/pic/<name>
};

namespace Generate {
// Loads sourcePath, scales it to 540 and to 1280 pixels wide (height by the aspect ratio,
// rounded; smooth scaling) and saves both as JPEG of quality 60 under targetName (the
// source's file name when empty). targetName must be a plain file name. On success the
// configuration, when given, is marked changed.
ZonePictureResult PrepareZonePicture(const QString &sourcePath, const QString &targetName,
                                     const QString &userFolder, Configuration *cfg = nullptr);
} // namespace Generate
