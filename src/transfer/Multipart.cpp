/*
 * Assembles multipart/form-data bodies as plain byte arrays. filePart returns a complete part,
 * from its delimiter to its final line break, so parts can simply be joined; closing() must then
 * follow once at the end. Content type and bodies take the boundary from the same constant,
 * without which a receiver could not split the body.
 */
#include "transfer/Multipart.h"

#include "transfer/TransferConstants.h"

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QByteArray delimiter() { return "--" + Transfer::kBoundary + kCrLf; }
QByteArray closing() { return "--" + Transfer::kBoundary + "--" + kCrLf; }

QByteArray filePart(const QByteArray &name, const QByteArray &fileName, const QByteArray &type, const QByteArray &bytes)
{
    QByteArray p = delimiter();
    p += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName + "\"" + kCrLf;
    // The second line break makes the empty line that ends the part's headers; the bytes follow
    // unchanged.
    p += "Content-Type: " + type + kCrLf + kCrLf;
    p += bytes;
    // This line break belongs to the next delimiter, not to the file's contents.
    p += kCrLf;
    return p;
}
}

QByteArray Transfer::MultipartContentType()
{
    return "multipart/form-data; boundary=" + Transfer::kBoundary;
}

QByteArray Transfer::MpfsUploadBody(const QByteArray &image)
{
    return filePart("file", "mpfs.bin", "application/octet-stream", image) + closing();
}

QByteArray Transfer::CloudPicturePart(int k, const QString &fileName, const QByteArray &bytes)
{
    // A quote or line break in a zone's picture name would end the header early.
    QByteArray name = fileName.toUtf8();
    name.replace('"', "").replace('\r', "").replace('\n', "");
    return filePart("files[" + QByteArray::number(k) + "]", name, "image/jpg", bytes);
}

QByteArray Transfer::CloudPictureBody(const QByteArray &formText, const QByteArray &pictureParts)
{
    QByteArray b = delimiter();
    b += "Content-Disposition: form-data; name=\"parameter\";" + kCrLf;
    b += "Content-Type: application/x-www-form-urlencoded" + kCrLf + kCrLf;
    b += formText + kCrLf;
    // Added as they are, so each must come complete from CloudPicturePart; an empty array leaves
    // just the form part.
    b += pictureParts;
    b += closing();
    return b;
}

QByteArray Transfer::CloudImageBody(const QByteArray &formText, const QByteArray &image, const QByteArray &configCopy)
{
    QByteArray b = delimiter();
    b += "Content-Disposition: form-data; name=\"parameter\"" + kCrLf;
    b += "Content-Type: application/x-www-form-urlencoded" + kCrLf + kCrLf;
    b += formText + kCrLf;
    // Tests for null, not for empty: a zero-length but non-null array still gets its part. The
    // indexes are fixed, so config.hbc stays files[1] even without an image.
    if (!image.isNull())
        b += filePart("files[0]", "mpfs.bin", "application/octet-stream", image);
    if (!configCopy.isNull())
        b += filePart("files[1]", "config.hbc", "application/octet-stream", configCopy);
    b += closing();
    return b;
}
