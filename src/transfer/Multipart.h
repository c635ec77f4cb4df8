#pragma once
// The multipart/form-data bodies of the uploads, byte for byte as the gateway and the
// cloud service parse them (all use Transfer::kBoundary).
#include <QByteArray>
#include <QList>
#include <QString>

namespace Transfer {
// "multipart/form-data; boundary=" + the boundary.
QByteArray MultipartContentType();

// The image upload to the gateway: one part "file" named mpfs.bin.
QByteArray MpfsUploadBody(const QByteArray &image);

// One picture of the cloud picture upload: part files[k] with content type image/jpg.
QByteArray CloudPicturePart(int k, const QString &fileName, const QByteArray &bytes);
// The cloud picture upload: the form part "parameter"; (with the semicolon the service
// expects there) holding formText, then the picture parts, then the closing boundary.
QByteArray CloudPictureBody(const QByteArray &formText, const QByteArray &pictureParts);

// The cloud image upload: the form part "parameter" (no semicolon) holding formText, then
// files[0] mpfs.bin and files[1] config.hbc when given (a null array leaves a part out).
QByteArray CloudImageBody(const QByteArray &formText, const QByteArray &image, const QByteArray &configCopy);
} // namespace Transfer
