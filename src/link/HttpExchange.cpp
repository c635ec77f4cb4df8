#include "link/HttpExchange.h"

#include "link/NetworkGuard.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

HttpAnswer PerformHttp(const HttpCall &call)
{
    HttpAnswer answer;
    if (!call.url.isValid() || call.url.host().isEmpty()) {
        answer.kind = HttpAnswer::ConnectionFailed;
        answer.error = QStringLiteral("Host not found: %1").arg(call.url.toString());
        return answer;
    }
    GuardedNetworkAccessManager nam;
    QNetworkRequest req(call.url);
    req.setTransferTimeout(call.timeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     call.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                          : QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!call.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
    else if (call.method == "POST" || call.method == "PUT")
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded")); // what Qt sends anyway
    for (const auto &h : call.headers)
        req.setRawHeader(h.first, h.second);
    if (call.basicAuth) {
        const QByteArray cred = (call.access.login + QLatin1Char(':') + call.access.password).toUtf8();
        req.setRawHeader("Authorization", "Basic " + cred.toBase64());
    }

    QNetworkReply *reply = nullptr;
    if (call.method == "GET")
        reply = nam.get(req);
    else if (call.method == "POST")
        reply = nam.post(req, call.body);
    else if (call.method == "PUT")
        reply = nam.put(req, call.body);
    else if (call.method == "DELETE")
        reply = nam.deleteResource(req);
    else
        reply = nam.sendCustomRequest(req, call.method, call.body);

    QEventLoop loop;
    bool tooLarge = false;
    bool cancelled = false;
    QByteArray body;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > call.maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (call.uploadProgress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop,
                         [&](qint64 sent, qint64 total) { call.uploadProgress(sent, total); });
    QTimer cancelPoll;
    if (call.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (call.cancel->load() && !reply->isFinished()) {
                cancelled = true;
                reply->abort();
            }
        });
        cancelPoll.start(50);
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    cancelPoll.stop();
    if (!tooLarge && reply->isOpen())
        body += reply->readAll();

    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = tooLarge ? QByteArray() : body;
    const QNetworkReply::NetworkError err = reply->error();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (tooLarge) {
        answer.kind = HttpAnswer::TooLarge;
        answer.error = QStringLiteral("The answer is too large.");
    } else if (cancelled) {
        answer.kind = HttpAnswer::Cancelled;
        answer.error = QStringLiteral("Operation aborted.");
    } else if (answer.status >= 300 || (answer.status != 0 && answer.status < 200)) {
        answer.kind = HttpAnswer::HttpStatus;
        answer.error = QStringLiteral("HTTP/1.1 %1 %2").arg(answer.status).arg(reason).trimmed();
    } else if (err == QNetworkReply::NoError) {
        answer.kind = HttpAnswer::Ok;
    } else if (err == QNetworkReply::RemoteHostClosedError) {
        answer.kind = HttpAnswer::GracefulClose;
        answer.error = QStringLiteral("Connection Closed Gracefully.");
    } else if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError) {
        answer.kind = HttpAnswer::Timeout;
        answer.error = QStringLiteral("Read timed out.");
    } else if (err == QNetworkReply::ConnectionRefusedError && reply->errorString().startsWith(QLatin1String("NETWORK GUARD"))) {
        answer.kind = HttpAnswer::Refused;
        answer.error = reply->errorString();
    } else {
        answer.kind = HttpAnswer::ConnectionFailed;
        answer.error = reply->errorString();
    }
    delete reply;
    return answer;
}

QString JsonKeyValue(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return {};
    const qsizetype k = text.indexOf(key);
    if (k < 0)
        return {};
    const qsizetype qc = text.indexOf(QLatin1String("\":"), k);
    if (qc < 0)
        return {};
    const qsizetype open = text.indexOf(QLatin1Char('"'), qc + 2);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return {};
    return text.mid(open + 1, close - open - 1);
}
