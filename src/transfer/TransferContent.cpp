/*
 * Runs the generator for a transfer and sorts its result into the three outcomes, showing messages
 * before anything is returned.
 */
#include "transfer/TransferContent.h"

#include "base/AppPaths.h"
#include "base/Messages.h"
#include "generate/GenerateContent.h"
#include "model/Configuration.h"
#include "transfer/TransferConstants.h"

const Configuration &TransferContentRequest::configuration() const
{
    // Static, so the returned reference stays valid after the call.
    static const Configuration empty;
    return cfg ? *cfg : empty;
}

TransferContentOutcome Transfer::GenerateTransferImage(const TransferContentRequest &request, qint64 *imageSize)
{
    GenerateOptions g;
    g.baseFolder = request.baseFolder;
    g.programFolder = request.programFolder;
    g.userFolder = AppPaths::userDataFolderOf(request.baseFolder);
    g.clock = request.clock;
    g.pages = request.pages;
    const GenerateResult gen = Generate::GenerateTransferContent(request.configuration(), request.settings, g);
    for (const QString &m : gen.messages)
        ShowMessageBox(m);
    // Set before the checks, so the caller also learns the size of a refused image.
    if (imageSize)
        *imageSize = gen.imageSize;
    if (!gen.ok) {
        ShowMessageBox(gen.error);
        return TransferContentOutcome::GenerationFailed;
    }
    // The limit itself is refused: 2097151 bytes pass, 2097152 do not.
    if (gen.tooLarge || gen.imageSize >= Transfer::kMaxImageSize) {
        ShowMessageBox(QString::fromUtf8(kImageTooLargeMessage));
        return TransferContentOutcome::TooLarge;
    }
    return TransferContentOutcome::Ready;
}
