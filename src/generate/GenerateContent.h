#pragma once
// Everything a transfer sends to the gateway, generated from a configuration: the working
// folder html_temp (theme files, pictures, description files, filled pages, the
// configuration copy), the cloud page folder and the image mpfs.bin. One function shared
// by the LAN transfer, the cloud transfer and harbix-cli export.
#include <QString>
#include <QStringList>

class Clock;
class Configuration;
struct DeviceSettings;
struct PageRunState;

// The refusal of an image the gateway cannot hold.
inline const char *const kImageTooLargeMessage =
    "Die Daten übersteigen die Speicherkapazität. Bitte reduzieren Sie die Größe!";

struct GenerateOptions
{
    // Working base folder (the settings folder): html_temp, cloud, mpfs.bin and
    // HTTPPrint.idx are created here.
    QString baseFolder;
    // The shipped data: "Theme N", MPFS/HTTPPrint.idx, cloud/index.htm, mk3.json, mk4.json.
    QString programFolder;
    // The user's copies of shipped files (pictures), read before the shipped ones.
    QString userFolder;
    // Time stamps of the image; the system clock when not set.
    const Clock *clock = nullptr;
    // The program run's zone counter (the page ids keep counting from transfer to
    // transfer); a fresh counter when not set.
    PageRunState *pages = nullptr;
};

struct GenerateResult
{
    bool ok = false;        // every file was generated and the image written
    bool tooLarge = false;  // the image has 2 MiB or more: the gateway cannot take it
    QString error;          // why !ok (a file error), or kImageTooLargeMessage
    QStringList messages;   // German messages for the user (e.g. an invalid zone file)
    QString workFolder;     // base + html_temp
    QString cloudFolder;    // base + cloud
    QString imagePath;      // base + mpfs.bin
    qint64 imageSize = 0;
    int imageFiles = 0;

    // The image may be sent.
    bool canTransfer() const { return ok && !tooLarge; }
};

namespace Generate {
// Runs the generation steps in order: recreate html_temp and copy the theme
// (settings.theme) into it; back.jpg, fuel.jpg and HTTPPrint.idx; config.xml, scenes.inc,
// codes.inc, astro.inc; remove *.bak; recreate the cloud folder with cloud/index.htm;
// fill index.htm, marker.htm, chart.htm (theme n) and cloud/index.htm (theme 2); write
// config.hbc (the configuration's changed state is left alone); build mpfs.bin. A file
// error ends the run with ok false; files written before stay.
GenerateResult GenerateTransferContent(const Configuration &cfg, const DeviceSettings &settings,
                                       const GenerateOptions &options);
} // namespace Generate
