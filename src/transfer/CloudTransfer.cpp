/*
 * Builds the form and multipart requests to the cloud service, sends them as POSTs and turns the
 * short text answers into results. CollectCloudInputs first copies what the uploads need into one
 * CloudUploadInputs; the upload functions then only read that struct and the files under its
 * folders. Each request passes through CloudPost, which refuses an unusable address before
 * anything is sent. CloudConfigurationUpload sends the page and then the pictures in a second
 * request, while mpfs.bin and the configuration copy travel separately in CloudImageUpload.
 * Failures come back as message text, false or fields of the answer struct.
 */
#include "transfer/CloudTransfer.h"

#include "base/AppPaths.h"
#include "base/Cp1252.h"
#include "base/Translate.h"
#include "generate/DeviceSettings.h"
#include "link/HttpExchange.h"
#include "link/LinkLog.h"
#include "base/UrlEncoding.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "transfer/Multipart.h"
#include "transfer/TransferConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
const QByteArray kFormType = QByteArrayLiteral("application/x-www-form-urlencoded");

QString enc(const QString &v) { return PercentEncode(v); }

QString answerText(const HttpAnswer &a) { return QString::fromUtf8(a.body); }

// The service's answers are small texts; anything larger is not one of them.
constexpr qint64 kMaxCloudAnswer = 1024 * 1024;

// A picture name from the configuration must stay a plain file name inside cloud/pic.
bool plainFileName(const QString &name)
{
    // Both slash kinds are refused because Windows accepts either, and the colon because of drive
    // prefixes such as "C:x.jpg". The dots are compared with the whole name, so "a..b.jpg" passes.
    // An empty name passes too; the caller sorts it out beforehand.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..")
        && name != QLatin1String(".") && !name.contains(QLatin1Char(':'));
}

QString pictureFolder(const QString &programFolder)
{
    // The upper-case folder is taken only when it exists and the lower-case one does not. Where
    // the file system ignores case, both tests see the same folder and the lower-case path is
    // used.
    const QDir p(programFolder);
    const QString lower = p.filePath(QStringLiteral("cloud/pic"));
    const QString upper = p.filePath(QStringLiteral("Cloud/pic"));
    return QFileInfo(upper).isDir() && !QFileInfo(lower).isDir() ? upper : lower;
}

bool readWhole(const QString &path, QByteArray *out)
{
    // readAll() returns whatever it got and gives no error itself, so error() must tell a complete
    // read from a broken one. On false, *out may already hold part of the file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    return f.error() == QFileDevice::NoError;
}
}

bool CloudAccount::configured() const
{
    const QUrl u(baseUrl.trimmed());
    return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

QString Transfer::CloudNotConfiguredMessage()
{
    return Translate(QStringLiteral("Der Cloud-Dienst ist nicht eingerichtet!"));
}

QString Transfer::CloudMacText(const QString &macLabel)
{
    // Only dashes are removed: "AB-CD-EF" becomes "abcdef", while other separators would stay.
    QString m = macLabel;
    m.remove(QLatin1Char('-'));
    return m.toLower();
}

HttpAnswer Transfer::CloudPost(const QString &baseUrl, const QString &pathAndQuery, const QByteArray &body,
                     const QByteArray &contentType, int timeoutMs)
{
    // Borrows the account's own address check, so the rule exists once. A refused address yields
    // an ordinary failed answer, which callers handle like any connection failure.
    CloudAccount probe;
    probe.baseUrl = baseUrl;
    if (!probe.configured()) {
        HttpAnswer a;
        a.kind = HttpAnswer::ConnectionFailed;
        a.error = Transfer::CloudNotConfiguredMessage();
        return a;
    }
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    HttpCall call;
    call.method = "POST";
    // StrictMode makes QUrl reject a malformed address instead of repairing it.
    call.url = QUrl(base + pathAndQuery, QUrl::StrictMode);
    call.body = body;
    call.contentType = contentType;
    call.timeoutMs = timeoutMs;
    call.followRedirects = true;
    call.maxAnswerBytes = kMaxCloudAnswer;
    return Link::PerformHttp(call);
}

CloudUploadInputs Transfer::CollectCloudInputs(const Configuration &cfg, const DeviceSettings &settings,
                                     const CloudAccount &account, const QString &baseFolder,
                                     const QString &programFolder)
{
    // timeoutMs is not set here and keeps the default of the struct.
    CloudUploadInputs in;
    in.account = account;
    in.baseFolder = baseFolder;
    in.programFolder = programFolder;
    in.userFolder = AppPaths::userDataFolderOf(baseFolder);
    // Channels count from 1, the array from 0: channel 10 lands in zoneLabels[9].
    for (int i = 1; i <= 10; ++i)
        in.zoneLabels[size_t(i - 1)] = Model::SensorChannelLabel(cfg.actuators, i);
    in.pictureNames << QStringLiteral("back.jpg");
    // Visits only the direct children of the actuators. The name is stored untrimmed, since the
    // upload trims it, and two zones sharing a background give two entries.
    for (const auto &zone : cfg.actuators.children())
        if (zone->data.isZone() && !zone->data.Background.trimmed().isEmpty())
            in.pictureNames << zone->data.Background;
    in.chartMask = settings.chartMask();
    in.headChannel = settings.headChannel;
    in.longitude = settings.longitude;
    in.latitude = settings.latitude;
    return in;
}

QString Transfer::ReadCloudPage(const QString &path)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return QString();
    // The service stores single-byte text: what Windows-1252 lacks becomes "?".
    const QString page = Cp1252::toUnicode(Cp1252::fromUnicode(QString::fromUtf8(bytes)));
    // Null is reserved for a file that could not be read. An empty page must therefore come back
    // as an empty but non-null string, or the caller would log it as missing.
    return page.isNull() ? QStringLiteral("") : page;
}

QByteArray Transfer::CloudConfigurationBody(const CloudUploadInputs &in, const QString &page, bool cloudOnly)
{
    const CloudAccount &a = in.account;
    QString b = QStringLiteral("login=") + enc(a.login);
    b += QStringLiteral("&password=") + enc(a.password);
    b += QStringLiteral("&version=") + enc(Transfer::kCloudVersion);
    b += QStringLiteral("&hbx=") + enc(Transfer::kProgramVersion);
    b += QStringLiteral("&fwversion=") + QString::number(Transfer::kFirmwareRelease);
    // With cloudOnly the request carries neither MAC nor coordinates, and "cloudsave=1" takes the
    // place of "save=1".
    if (!cloudOnly)
        b += QStringLiteral("&mac=") + enc(Transfer::CloudMacText(a.macLabel));
    b += QStringLiteral("&chenabled=%1").arg(in.chartMask);
    b += QStringLiteral("&chhead=%1").arg(in.headChannel);
    for (int i = 1; i <= 10; ++i)
        b += QStringLiteral("&z%1=").arg(i) + enc(in.zoneLabels[size_t(i - 1)]);
    if (cloudOnly) {
        b += QStringLiteral("&cloudsave=1");
    } else {
        b += QStringLiteral("&lon=") + in.longitude;
        b += QStringLiteral("&lat=") + in.latitude;
        b += QStringLiteral("&save=1");
    }
    b += QStringLiteral("&config=") + enc(page);
    return b.toUtf8();
}

QByteArray Transfer::CloudClearingBody(const CloudUploadInputs &in)
{
    // Carries no password, as this request is used when login or password is empty. The login is
    // lower-cased here, unlike in the configuration body.
    return (QStringLiteral("login=") + enc(in.account.login.toLower()) + QStringLiteral("&mac=")
            + Transfer::CloudMacText(in.account.macLabel) + QStringLiteral("&delete=1"))
        .toUtf8();
}

QString Transfer::CloudConfigurationUpload(const CloudUploadInputs &in, bool cloudOnly)
{
    const CloudAccount &a = in.account;
    // Without credentials the clearing request is the whole job: neither page nor pictures are
    // sent, and cloudOnly has no effect.
    if (!a.hasCredentials()) {
        const HttpAnswer r = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/index.php"), Transfer::CloudClearingBody(in),
                                       kFormType, in.timeoutMs);
        LinkLog::append(QStringLiteral("clear cloud"));
        if (!r.ok()) {
            LinkLog::append(QStringLiteral("Cloud: ") + r.error);
            return r.error;
        }
        return QString();
    }

    QString error;
    QString page = Transfer::ReadCloudPage(QDir(in.baseFolder).filePath(QStringLiteral("cloud/index.htm")));
    // A missing page is logged but does not end the upload: the request still goes out with an
    // empty "config" value, and the returned message stays empty unless a request fails.
    if (page.isNull()) {
        LinkLog::append(QStringLiteral("cloud index.htm missing!"));
        page = QString();
    }
    const QByteArray body = Transfer::CloudConfigurationBody(in, page, cloudOnly);
    // Only the size may be logged, because the body contains the password.
    LinkLog::append(QStringLiteral("Cloud: %1").arg(body.size()));
    const HttpAnswer r = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/index.php"), body, kFormType, in.timeoutMs);
    if (r.ok()) {
        LinkLog::append(answerText(r));
    } else {
        LinkLog::append(QStringLiteral("Cloud: ") + r.error);
        // The failure is remembered, not returned at once, so the pictures are still tried. If
        // their request fails as well, its message replaces this one; if it succeeds, this one
        // remains.
        error = r.error;
    }

    // Pictures of the cloud page.
    const QString picDir = pictureFolder(in.programFolder);
    QByteArray parts;
    // Counts the pictures really added, not the names tried, so the part numbers have no gaps: if
    // back.jpg is not found, the first zone picture found becomes files[0].
    int k = 0;
    for (const QString &raw : in.pictureNames) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        if (!plainFileName(name)) {
            LinkLog::append(name + QStringLiteral(" upload failed"));
            continue;
        }
        // The user's picture first, then the shipped one.
        QString path = QDir(in.userFolder).filePath(QStringLiteral("cloud/pic/") + name);
        // With an empty user folder the path above would be relative to the current directory, so
        // a file lying there by chance could be taken. The test on userFolder prevents that.
        if (in.userFolder.isEmpty() || !QFileInfo(path).isFile())
            path = QDir(picDir).filePath(name);
        // A picture found in neither folder is skipped without a log entry; only a refused name or
        // a failed read is logged.
        if (!QFileInfo(path).isFile())
            continue;
        QByteArray bytes;
        if (!readWhole(path, &bytes)) {
            LinkLog::append(name + QStringLiteral(" upload failed"));
            continue;
        }
        parts += Transfer::CloudPicturePart(k++, name, bytes);
        LinkLog::append(name + QStringLiteral(" uploaded"));
    }
    // Without a single picture there is no second request.
    if (k > 0) {
        const QByteArray form = (QStringLiteral("login=") + enc(a.login) + QStringLiteral("&password=") + enc(a.password)
                                 + QStringLiteral("&version=") + enc(Transfer::kCloudVersion) + QStringLiteral("&mac=")
                                 + enc(Transfer::CloudMacText(a.macLabel)))
                                    .toUtf8();
        const HttpAnswer p = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/upload.php"), Transfer::CloudPictureBody(form, parts),
                                       Transfer::MultipartContentType(), in.timeoutMs);
        if (p.ok()) {
            LinkLog::append(answerText(p));
        } else {
            LinkLog::append(QStringLiteral("Cloud: ") + p.error);
            error = p.error;
        }
    }
    return error;
}

bool Transfer::CloudImageUpload(const CloudUploadInputs &in)
{
    const CloudAccount &a = in.account;
    const QByteArray form = (QStringLiteral("login=") + enc(a.login) + QStringLiteral("&password=") + enc(a.password)).toUtf8();
    QByteArray image, copy;
    // A failed read may leave some bytes behind, so the array is set back to null. CloudImageBody
    // leaves out a null file, and the request is sent with whatever remains.
    if (!readWhole(QDir(in.baseFolder).filePath(QStringLiteral("mpfs.bin")), &image))
        image = QByteArray();
    if (!readWhole(QDir(in.baseFolder).filePath(QStringLiteral("html_temp/config.hbc")), &copy))
        copy = QByteArray();
    const QByteArray body = Transfer::CloudImageBody(form, image, copy);
    const HttpAnswer r = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/uploadmpfs.php"), body, Transfer::MultipartContentType(),
                                   in.timeoutMs);
    if (!r.ok()) {
        LinkLog::append(QStringLiteral("Cloud: ") + r.error);
        return false;
    }
    const QString text = answerText(r);
    LinkLog::append(text);
    // A refused login arrives as a completed request, so r.ok() alone is not enough. The
    // comparison is case-sensitive, and any other answer text counts as success.
    return !text.contains(QLatin1String("login failed"));
}

CloudFirmwareAnswer Transfer::CloudFirmwareQuery(const CloudAccount &a, int timeoutMs)
{
    CloudFirmwareAnswer out;
    const QByteArray body = (QStringLiteral("login=") + enc(a.login) + QStringLiteral("&password=") + enc(a.password)
                             + QStringLiteral("&getfwversion=1"))
                                .toUtf8();
    const HttpAnswer r = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/index.php"), body, kFormType, timeoutMs);
    out.requestOk = r.ok();
    if (r.ok()) {
        out.text = answerText(r);
        LinkLog::append(QStringLiteral("current fwversion ") + out.text);
    } else {
        out.error = r.error;
        LinkLog::append(QStringLiteral("current fwversion ") + r.error);
    }
    // Runs after a failure too: the text is then empty, which gives firmware 0, no MAC and
    // accessDenied false. Callers need requestOk to tell this from a real answer.
    Transfer::ParseCloudFirmwareAnswer(out.text, &out);
    return out;
}

void Transfer::ParseCloudFirmwareAnswer(const QString &text, CloudFirmwareAnswer *out)
{
    // The whole text must match exactly, without trimming. "access denied" has no comma and is no
    // number, so firmware becomes 0 and mac null; "12, abc" gives firmware 12 and mac "abc".
    out->accessDenied = text == QLatin1String("access denied");
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    bool ok = false;
    out->firmware = (comma < 0 ? text : text.left(comma)).trimmed().toInt(&ok);
    if (!ok)
        out->firmware = 0;
    out->mac = comma < 0 ? QString() : text.mid(comma + 1).trimmed();
}

bool Transfer::CloudSendCommand(const CloudAccount &a, const QString &command, QString *error, int timeoutMs)
{
    // The command is inserted without encoding, so it must already be fit for a form body: an "&"
    // in it would start a new field.
    const QByteArray body = (QStringLiteral("login=") + enc(a.login) + QStringLiteral("&password=") + enc(a.password)
                             + QStringLiteral("&cmd=") + command)
                                .toUtf8();
    const HttpAnswer r = Transfer::CloudPost(a.baseUrl, QStringLiteral("/dashboard/") + Transfer::kCloudVersion + QStringLiteral("/setcmd.php"),
                                   body, kFormType, timeoutMs);
    // Success means only that the request completed; the answer text is not looked at. error may
    // be null and is left untouched on success.
    if (!r.ok()) {
        if (error)
            *error = r.error;
        return false;
    }
    return true;
}
