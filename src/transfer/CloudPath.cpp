/*
 * Runs a complete cloud transfer: it checks the account, asks the service for the gateway's
 * firmware and MAC, lets the user confirm, generates the image, uploads it and sends the update
 * command. The steps run in sequence in a single call, and progress goes out through optional
 * hooks, with events processed in between so that the window stays alive. Early exits return their
 * own outcome; once the uploads begin, the run continues to its end and problems show only in the
 * boxes and the log.
 */
#include "transfer/CloudPath.h"

#include "base/Clock.h"
#include "base/Messages.h"
#include "link/LinkLog.h"
#include "transfer/CloudTransfer.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferHistory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {
// The address the history keeps for a cloud transfer (its MAC tells the gateway).
const QString kCloudAddress = QStringLiteral("Cloud");

// A pause that keeps the window repainting.
void pause(int ms)
{
    // Slices of 1 to 10 ms keep the deadline checked often. User input is processed too, so other
    // handlers can run while the caller waits here.
    QDeadlineTimer t(ms);
    while (!t.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, qMin<qint64>(10, t.remainingTime()))));
}
}

namespace CloudBox {
QString caption(int box)
{
    // Indexed by box number, so the order must match the CloudBox constants.
    static const char *const c[Count] = {"Konfiguration erzeugen", "Konfiguration in die Cloud hochladen",
                                         "Update Befehl senden", "Übertragung beendet"};
    return box >= 0 && box < Count ? QString::fromUtf8(c[box]) : QString();
}
}

CloudPathOutcome Transfer::RunCloudPath(const CloudPathRequest &req, const CloudPathHooks &h)
{
    auto box = [&h](int b, bool on) {
        if (h.box)
            h.box(b, on);
        // Lets the changed box appear before the next step starts.
        QCoreApplication::processEvents();
    };
    CloudAccount account;
    account.baseUrl = req.cloudBaseUrl;
    account.login = req.settings.cloudLogin;
    account.password = req.settings.cloudPassword;
    if (!account.configured()) {
        Base::ShowTranslatedMessage(Transfer::CloudNotConfiguredMessage());
        return CloudPathOutcome::NotConfigured;
    }

    // 1 to 4: the gateway's firmware and MAC as the service knows them.
    const CloudFirmwareAnswer fw = Transfer::CloudFirmwareQuery(account);
    if (fw.accessDenied) {
        ShowMessageBox(QStringLiteral("Der Zugriff wurde verweigert!"));
        return CloudPathOutcome::AccessDenied;
    }
    // Set before any command or upload, since those work from this account.
    account.macLabel = fw.mac;
    if (h.showMac)
        h.showMac(fw.mac, QStringLiteral("http://") + Transfer::CloudMacText(fw.mac) + req.dnsDomain);
    // What the upload changes against the last one to this gateway; only its MAC names it,
    // so without one there is nothing to compare with.
    if (!fw.mac.isEmpty()
        && !Transfer::ConfirmDifferencesBeforeTransfer(req.configuration(), req.baseFolder, kCloudAddress, fw.mac))
        return CloudPathOutcome::Cancelled;
    // Any difference counts, a newer firmware as well. Declining ends the run, but a failed
    // command is only logged.
    if (fw.firmware != Transfer::kFirmwareRelease) {
        if (!Base::AskOkCancel(QStringLiteral("Es ist ein Firmware Update erforderlich. Möchten Sie fortfahren?")))
            return CloudPathOutcome::Cancelled;
        QString error;
        if (Transfer::CloudSendCommand(account, QStringLiteral("firmupd=%1").arg(Transfer::kFirmwareRelease), &error))
            LinkLog::append(QStringLiteral("firmupd set succesfully"));
        else
            LinkLog::append(error);
    }

    // 5 to 7: the window and the content.
    if (h.showWindow)
        h.showWindow(account.login);
    QCoreApplication::processEvents();
    pause(req.pauseMs);
    box(CloudBox::Generate, true);
    // Both failure returns come before the buttons are disabled; from there on no return may skip
    // the call that enables them again.
    switch (Transfer::GenerateTransferImage(req)) {
    case TransferContentOutcome::GenerationFailed: return CloudPathOutcome::GenerationFailed;
    case TransferContentOutcome::TooLarge: return CloudPathOutcome::TooLarge;
    case TransferContentOutcome::Ready: break;
    }

    // 8 to 11: uploads and the update command.
    if (h.buttons)
        h.buttons(false, false);
    box(CloudBox::Upload, true);
    const CloudUploadInputs in = Transfer::CollectCloudInputs(req.configuration(), req.settings, account, req.baseFolder, req.programFolder);
    // A non-empty result clears the box, yet the image upload below is still attempted.
    if (!Transfer::CloudConfigurationUpload(in, true).isEmpty())
        box(CloudBox::Upload, false);
    if (Transfer::CloudImageUpload(in)) {
        // Recorded only after the image upload succeeded, so that the next comparison for this MAC
        // is made against content that was really sent. The time comes from the request's clock if
        // there is one.
        const QString notice = Transfer::RecordTransferInHistory(req.baseFolder, kCloudAddress, fw.mac,
                                                       req.clock ? req.clock->now() : QDateTime::currentDateTime());
        if (!notice.isEmpty() && h.status)
            h.status(notice);
        box(CloudBox::Command, true);
        pause(req.pauseMs);
        QString error;
        if (Transfer::CloudSendCommand(account, QStringLiteral("mpfsupd"), &error)) {
            LinkLog::append(QStringLiteral("mpfsupd set succesfully"));
        } else {
            // The history entry stays even when this command fails.
            box(CloudBox::Command, false);
            LinkLog::append(error);
        }
    } else {
        box(CloudBox::Upload, false);
    }
    box(CloudBox::Finished, true);
    if (h.finished)
        h.finished();
    if (h.buttons)
        h.buttons(true, true);
    // Done means that the sequence reached its end, also after a failed image upload or command.
    return CloudPathOutcome::Done;
}
