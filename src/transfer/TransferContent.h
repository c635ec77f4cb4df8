#pragma once
// What the LAN transfer and the cloud path both do before anything is sent: generate the
// gateway's content into the working folder, show the generator's messages, and refuse an
// image the gateway cannot hold. Their requests share these inputs.
#include "generate/DeviceSettings.h"

#include <QString>

class Clock;
class Configuration;
struct PageRunState;

struct TransferContentRequest
{
    Configuration *cfg = nullptr;
    DeviceSettings settings;   // setup, astro, main window values
    QString baseFolder;        // the settings folder (html_temp, cloud, mpfs.bin)
    QString programFolder;     // the shipped data
    const Clock *clock = nullptr;
    PageRunState *pages = nullptr;

    // *cfg, or an empty configuration when none is given.
    const Configuration &configuration() const;
};

enum class TransferContentOutcome { Ready, GenerationFailed, TooLarge };

namespace Transfer {
// Generates; the generator's messages, its file error or the size refusal are shown
// through the message seam. imageSize receives the size of the image written.
TransferContentOutcome GenerateTransferImage(const TransferContentRequest &request, qint64 *imageSize = nullptr);
} // namespace Transfer
