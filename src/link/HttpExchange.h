#pragma once
// One HTTP request through the network guard, performed synchronously in the calling
// thread (a local event loop runs while it waits, so it works on QThread workers too;
// the calling thread needs a Qt event dispatcher, which every QThread has).
// The gateway helpers, the transfer, the firmware, download and Hue code build on it.
#include "link/AccessData.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

// The slowest transfer rate the overall deadline of a request allows for its bytes.
constexpr qint64 kHttpMinBytesPerSecond = 4096;

struct HttpCall
{
    QByteArray method = "GET"; // GET, POST, PUT, DELETE
    QUrl url;
    QByteArray body;
    QByteArray contentType; // empty: none set (plain http; Qt's layer sets a form type itself)
    QList<QPair<QByteArray, QByteArray>> headers;
    // Basic authentication with these credentials, sent with the first request (also
    // when the login name is empty).
    bool basicAuth = false;
    AccessData access;
    // Stall time-out (connect and read). Each request also has an overall deadline of twice
    // this plus the time its bytes (sent and received) take at kHttpMinBytesPerSecond;
    // after it the request fails as timed out.
    int timeoutMs = 5000;
    bool followRedirects = false;
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
    // Optional: called on the calling thread with (sent, total) while the body goes out.
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Optional: set from any thread to abort the request.
    const std::atomic<bool> *cancel = nullptr;
};

struct HttpAnswer
{
    enum Kind { Ok, GracefulClose, HttpStatus, Timeout, ConnectionFailed, Refused, Cancelled, TooLarge };
    Kind kind = ConnectionFailed;
    int status = 0;      // HTTP status when one was received
    QByteArray body;     // the answer body (also of error statuses)
    QString error;       // the error message ("HTTP/1.1 404 Not Found", "Read timed out.", ...)

    bool ok() const { return kind == Ok; }
    // The gateway's judgement: success, a graceful close, or an error status whose message
    // contains "404" (the gateway answers some accepted commands with 404). Refused
    // connections and time-outs are failures whatever their text holds.
    bool deliveredToGateway() const
    {
        return kind == Ok || kind == GracefulClose || (kind == HttpStatus && error.contains(QLatin1String("404")));
    }
};

namespace Link {
// Plain "http" requests without redirects (everything the gateway gets) run over our own
// socket: each request is sent exactly once, also when the peer closes without an answer
// (Qt's HTTP layer would send it again). A close counts as GracefulClose only after the
// whole request went out; a close before that is a ConnectionFailed. HTTPS and requests
// that follow redirects go through the guarded QNetworkAccessManager.
HttpAnswer PerformHttp(const HttpCall &call);

// What a failed answer tells the user: our own text for its kind, in the language in use,
// with the component's detail in brackets ("Zeitüberschreitung (Read timed out.)").
QString NetworkFailureText(const HttpAnswer &answer);

// The pieces of the plain HTTP reader, public for the fuzz target. Whether the bytes
// received so far hold a whole answer (a sized or chunked body, or one without a body).
bool HttpAnswerComplete(const QByteArray &received, bool headRequest);
// The judged answer of the bytes received when the connection ended: head, sized or
// chunked body, gzip encoding, the status. wholeRequestSent: the request went out in full
// before the end (otherwise an answer without head is a failed connection, not a close).
HttpAnswer JudgeHttpAnswer(const QByteArray &received, qint64 maxAnswerBytes, bool wholeRequestSent);

// The value of a key in a gateway's JSON answer, found by scanning rather than parsing:
// the first occurrence of the key; from there the first quote-colon pair; from there the
// next quote; the value runs from after it to the following quote. Empty when missing.
QString JsonKeyValue(const QString &text, const QString &key);
} // namespace Link
