#pragma once
// The transfer button's cloud path ("Cloud Verbindung" selected): firmware query, the
// update question, generation, configuration and image upload and the update command.
// It runs on the user-interface thread; its window (TForm24) follows the hooks.
#include "transfer/TransferContent.h"

#include <QString>
#include <functional>

namespace CloudBox {
enum { Generate = 0, Upload, Command, Finished, Count };
QString caption(int box); // German
}

// The content inputs (settings: cloud login and password, channels, coordinates) and the
// cloud service.
struct CloudPathRequest : TransferContentRequest
{
    QString cloudBaseUrl;
    QString dnsDomain;       // dynamic-DNS domain of the cloud page
    int pauseMs = 500;       // the pauses before the ticks
};

// What the cloud path asks the windows to do. Its messages and the firmware-update
// question ("Es ist ein Firmware Update erforderlich. Möchten Sie fortfahren?") go through
// the message seam.
struct CloudPathHooks
{
    // The setup window's MAC label and dynamic-DNS label.
    std::function<void(const QString &mac, const QString &dnsLabel)> showMac;
    // TForm24: shown (with the login), a box ticked or unticked, the close timer started.
    std::function<void(const QString &login)> showWindow;
    std::function<void(int box, bool ticked)> box;
    std::function<void()> finished;
    std::function<void(bool transferEnabled, bool browserEnabled)> buttons;
    // The status bar: the copy of a successful transfer could not be kept in the history.
    std::function<void(const QString &text)> status;
};

enum class CloudPathOutcome { Done, NotConfigured, AccessDenied, Cancelled, GenerationFailed, TooLarge };

namespace Transfer {
CloudPathOutcome RunCloudPath(const CloudPathRequest &request, const CloudPathHooks &hooks);
} // namespace Transfer
