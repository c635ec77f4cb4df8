/*
 * Performs one HTTP request and turns whatever came back into an HttpAnswer. Plain http without
 * redirects takes a hand-written path: performPlainHttp builds the request text, gathers raw bytes
 * in a local event loop and has JudgeHttpAnswer classify them. Other requests go through Qt's
 * network access manager and are classified from the reply's state. The raw reader keeps no parse
 * state between reads: the completeness test and the final judgement both parse the whole buffer
 * again. Both paths share RequestDeadline as the overall limit and poll the cancel flag with a
 * timer, since an atomic sends no signal.
 */
#include "link/HttpExchange.h"

#include "base/Inflate.h"
#include "base/Translate.h"
#include "link/NetworkGuard.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <limits>

namespace {

// The parts of an answer's head that the reader acts on. A complete head with status 0 means that
// the data did not start with a usable HTTP status line.
struct ParsedHead
{
    bool complete = false; // "\r\n\r\n" seen
    qsizetype bodyStart = 0;
    int status = 0;
    QByteArray reason;
    // -1 means no usable length was given; unless the body is chunked, it then runs until the peer
    // closes.
    qint64 contentLength = -1;
    bool chunked = false;
    bool gzip = false;
};

// An unfinished head comes back with the default values, so callers test complete before they
// trust the other fields.
ParsedHead parseHead(const QByteArray &in)
{
    ParsedHead h;
    qsizetype start = 0;
    // Interim answers (100 Continue) come before the real one.
    for (int guard = 0; guard < 8; ++guard) {
        // start moves past each interim answer. "HTTP/1.1 100 Continue" is 21 bytes, so end is 21
        // and the next search begins at 25.
        const qsizetype end = in.indexOf("\r\n\r\n", start);
        if (end < 0)
            return h;
        // Splitting at the line feed leaves a carriage return on the lines; the trimmed() calls
        // below take it off.
        const QList<QByteArray> lines = in.mid(start, end - start).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        bool ok = false;
        // value() yields an empty array for a missing field, so a one-word first line fails the
        // conversion instead of reading out of range.
        const int status = first.value(1).toInt(&ok);
        if (!ok || !first.value(0).startsWith("HTTP/")) {
            // Marked complete so that JudgeHttpAnswer can tell foreign data from a head that never
            // arrived, which it reports differently.
            h.complete = true;
            h.bodyStart = end + 4;
            return h; // status 0: not an HTTP answer
        }
        if (status >= 100 && status < 200) {
            start = end + 4;
            continue;
        }
        h.complete = true;
        h.bodyStart = end + 4;
        h.status = status;
        // The reason may contain spaces: "HTTP/1.1 404 Not Found" splits into four parts, and
        // joining from the third restores "Not Found".
        h.reason = lines.value(0).trimmed().split(' ').mid(2).join(' ');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed().toLower();
            if (key == "content-length") {
                // A length that is negative or not a number is ignored and leaves the earlier
                // value in place.
                const qint64 n = value.toLongLong(&ok);
                if (ok && n >= 0)
                    h.contentLength = n;
            } else if (key == "transfer-encoding") {
                h.chunked = value.contains("chunked");
            } else if (key == "content-encoding") {
                h.gzip = value.contains("gzip");
            }
        }
        return h;
    }
    // Eight interim answers in a row end the search with an incomplete head, which bounds the work
    // for one call.
    return h;
}

// Decodes a chunked body as far as it goes; false on malformed input.
bool decodeChunked(const QByteArray &data, QByteArray *out, bool *complete)
{
    *complete = false;
    out->clear();
    // Returning true without setting complete means the data is well formed but ends early; out
    // then holds the chunks decoded so far. For "5\r\nhello\r\n0\r\n\r\n" the first eol is 1, the
    // data starts at 3 and pos becomes 10, where the closing zero chunk is found.
    qsizetype pos = 0;
    while (true) {
        const qsizetype eol = data.indexOf("\r\n", pos);
        if (eol < 0)
            return true;
        QByteArray sizeText = data.mid(pos, eol - pos);
        // A chunk extension after the semicolon is not part of the size.
        const qsizetype semi = sizeText.indexOf(';');
        if (semi >= 0)
            sizeText.truncate(semi);
        sizeText = sizeText.trimmed();
        bool ok = false;
        // Fifteen hex digits fill at most 60 bits, so the number fits a qint64.
        const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : -1;
        if (!ok || size < 0)
            return false;
        if (size == 0) {
            *complete = true; // trailers are not read
            return true;
        }
        // The two subtractions stand for the line ends after the size and after the data.
        // Subtracting from the buffer size, rather than adding to the chunk size, keeps a huge
        // size from overflowing.
        if (size > data.size() - (eol + 2) - 2)
            return true; // not all there yet
        out->append(data.constData() + eol + 2, qsizetype(size));
        pos = eol + 2 + qsizetype(size) + 2;
    }
}

// gzip-encoded answers, bounded by the answer limit.
bool gunzip(const QByteArray &in, qint64 limit, QByteArray *out)
{
    // 16 + MAX_WBITS is zlib's setting for data in a gzip wrapper with the largest window.
    return Base::InflateBounded(in.constData(), in.size(), 16 + MAX_WBITS, limit, out).ok();
}

// The overall deadline of one request: twice the stall time-out, plus the time the bytes
// that go out and come in take at the slowest rate accepted. A peer that sends a byte now
// and then keeps resetting the stall time-out, but not this.
class RequestDeadline
{
public:
    // The request body counts from the start, while received bytes are added as they arrive.
    explicit RequestDeadline(const HttpCall &call) : m_baseMs(2 * qint64(call.timeoutMs)), m_bytes(call.body.size())
    {
        m_clock.start();
    }
    void add(qint64 bytes) { m_bytes += bytes; }
    int remainingMs() const
    {
        // With a time-out of 5000 ms and a body of 40960 bytes this allows 10000 + 10000 = 20000
        // ms; each further 4096 bytes received add a second.
        const qint64 allowed = m_baseMs + m_bytes * 1000 / kHttpMinBytesPerSecond;
        // Clamped because QTimer takes an int; 0 means that the allowance is used up.
        return int(qBound(qint64(0), allowed - m_clock.elapsed(), qint64(std::numeric_limits<int>::max())));
    }
    // Fires `expired` once the allowance is used up; re-arms itself while bytes came in.
    void watch(QTimer &timer, const std::function<void()> &expired) const
    {
        timer.setSingleShot(true);
        // The lambda keeps pointers to this object and to the timer, so the deadline must outlive
        // the timer. Both users declare the deadline first and stop the timer once their loop has
        // ended.
        QObject::connect(&timer, &QTimer::timeout, [this, &timer, expired] {
            const int left = remainingMs();
            if (left == 0)
                expired();
            else
                timer.start(left);
        });
        timer.start(remainingMs());
    }

private:
    QElapsedTimer m_clock;
    qint64 m_baseMs;
    qint64 m_bytes;
};

// Relies on PerformHttp having checked the address. It runs until finish() records why the
// exchange ended, then maps that reason to a kind or has the received bytes judged.
HttpAnswer performPlainHttp(const HttpCall &call)
{
    HttpAnswer answer;
    const QString host = call.url.host();
    const int port = call.url.port(80);
    QString why;
    if (!NetworkGuard::allowHost(host, &why)) {
        answer.kind = HttpAnswer::Refused;
        answer.error = why.isEmpty() ? NetworkGuard::refusalText(host) : why;
        return answer;
    }

    // The encoded form is needed because the target goes into the request line as it stands, where
    // a raw space would split it.
    QByteArray target = call.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (call.url.hasQuery())
        target += '?' + call.url.query(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets to keep its colons apart from the port: "fe80::1" with port
    // 8080 becomes "[fe80::1]:8080". Names are converted to their ASCII form.
    const bool hostIsV6 = host.contains(QLatin1Char(':'));
    QByteArray hostHeader = (hostIsV6 ? '[' + host.toLatin1() + ']' : QUrl::toAce(host));
    if (port != 80)
        hostHeader += ':' + QByteArray::number(port);
    QByteArray head = call.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\nConnection: close\r\n";
    // A POST or PUT with an empty body still announces a length of 0, so the peer need not wait
    // for one.
    const bool hasBody = call.method == "POST" || call.method == "PUT" || !call.body.isEmpty();
    // No content type unless the caller sets one (the status reads post without one).
    if (!call.contentType.isEmpty())
        head += "Content-Type: " + call.contentType + "\r\n";
    if (hasBody)
        head += "Content-Length: " + QByteArray::number(call.body.size()) + "\r\n";
    if (call.basicAuth) {
        const QByteArray cred = (call.access.login + QLatin1Char(':') + call.access.password).toUtf8();
        head += "Authorization: Basic " + cred.toBase64() + "\r\n";
    }
    for (const auto &h : call.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    const qint64 bodySize = call.body.size();
    // bytesWritten reports head and body together, so the full size includes both.
    const qint64 requestSize = head.size() + bodySize;

    enum End { Running, Done, Closed, Failed, TimedOut, Cancelled, TooLarge };
    End end = Running;
    QTcpSocket sock;
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(call.timeoutMs);
    QByteArray in;
    qint64 written = 0;
    bool connected = false;
    // The first reason wins, so a disconnect that follows Done does not change the result.
    auto finish = [&](End e) {
        if (end == Running)
            end = e;
        loop.quit();
    };
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] { finish(TimedOut); });
    QObject::connect(&sock, &QTcpSocket::connected, &loop, [&] {
        connected = true;
        // Restarted here so that the exchange gets a full stall interval, not what connecting left
        // over.
        stall.start();
        sock.write(head);
        if (!call.body.isEmpty())
            sock.write(call.body);
    });
    QObject::connect(&sock, &QTcpSocket::bytesWritten, &loop, [&](qint64 n) {
        // The head is taken off for the progress: with a head of 200 bytes and a body of 1000, 500
        // written bytes report 300. The clamp reports 0 while the head is still going out.
        written += n;
        stall.start();
        if (call.uploadProgress && bodySize > 0)
            call.uploadProgress(qBound<qint64>(0, written - head.size(), bodySize), bodySize);
    });
    RequestDeadline deadline(call);
    QObject::connect(&sock, &QTcpSocket::readyRead, &loop, [&] {
        const QByteArray got = sock.readAll();
        in += got;
        deadline.add(got.size());
        stall.start();
        // The extra 65536 bytes leave room for the head and the chunk framing; JudgeHttpAnswer
        // applies the exact limit to the body.
        if (in.size() > call.maxAnswerBytes + 65536) {
            finish(TooLarge);
            return;
        }
        if (Link::HttpAnswerComplete(in, call.method == "HEAD"))
            finish(Done);
    });
    // This is also the normal end of a body sent without length or chunking.
    QObject::connect(&sock, &QTcpSocket::disconnected, &loop, [&] { finish(Closed); });
    QObject::connect(&sock, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        // A reset looks the same as an orderly close here.
        finish(e == QAbstractSocket::RemoteHostClosedError ? Closed : Failed);
    });
    QTimer cancelPoll;
    if (call.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (call.cancel->load())
                finish(Cancelled);
        });
        cancelPoll.start(50);
    }
    // Called after all socket signals are connected, so that nothing reported while connecting is
    // missed.
    if (!NetworkGuard::connectToHost(sock, host, quint16(port))) {
        answer.kind = HttpAnswer::Refused;
        answer.error = NetworkGuard::refusalText(host);
        return answer;
    }
    stall.start();
    QTimer overall;
    deadline.watch(overall, [&] { finish(TimedOut); });
    // finish() may already have run by now, and its quit() would have no effect on a loop started
    // later.
    if (end == Running)
        loop.exec();
    stall.stop();
    overall.stop();
    cancelPoll.stop();
    // Collects what is still buffered, since abort() throws it away.
    if (sock.bytesAvailable() > 0 && end != TooLarge)
        in += sock.readAll();
    const QString socketError = sock.errorString();
    sock.abort();

    switch (end) {
    case TimedOut:
        answer.kind = HttpAnswer::Timeout;
        // The same timers cover connecting and reading; the flag tells which phase ran out.
        answer.error = connected ? QStringLiteral("Read timed out.") : QStringLiteral("Connect timed out.");
        return answer;
    case Cancelled:
        answer.kind = HttpAnswer::Cancelled;
        answer.error = QStringLiteral("Operation aborted.");
        return answer;
    case TooLarge:
        answer.kind = HttpAnswer::TooLarge;
        answer.error = QStringLiteral("The answer is too large.");
        return answer;
    case Failed:
        if (!connected) {
            answer.kind = HttpAnswer::ConnectionFailed;
            answer.error = socketError;
            return answer;
        }
        break; // an error after connecting: judged like a close below
    default:
        break;
    }

    // An error after connecting passes false even if every byte was written, so an answer without
    // a head becomes ConnectionFailed and not a graceful close.
    return Link::JudgeHttpAnswer(in, call.maxAnswerBytes, written >= requestSize && end != Failed);
}
}

// Lets the reader stop before the peer closes. A body with neither length nor chunking does not
// count as complete here, so the close has to end it.
bool Link::HttpAnswerComplete(const QByteArray &in, bool headRequest)
{
    const ParsedHead h = parseHead(in);
    if (!h.complete)
        return false;
    // These answers carry no body even when they announce a length; waiting for one would run into
    // the time-out.
    if (headRequest || h.status == 204 || h.status == 304)
        return true;
    if (h.chunked) {
        QByteArray body;
        bool complete = false;
        // Malformed chunks also end the wait, as further bytes cannot repair them.
        return !decodeChunked(in.mid(h.bodyStart), &body, &complete) || complete;
    }
    return h.contentLength >= 0 && in.size() - h.bodyStart >= h.contentLength;
}

// The status is set before the early returns, so a too large or undecodable answer still carries
// it, but without a body. The body is stored before the status is judged, so error answers keep
// theirs.
HttpAnswer Link::JudgeHttpAnswer(const QByteArray &in, qint64 maxAnswerBytes, bool wholeRequestSent)
{
    HttpAnswer answer;
    const ParsedHead h = parseHead(in);
    if (!h.complete) {
        if (!wholeRequestSent) {
            // Cut before the whole request reached the gateway: not delivered.
            answer.kind = HttpAnswer::ConnectionFailed;
            answer.error = QStringLiteral("Connection closed before the request was sent completely.");
        } else {
            answer.kind = HttpAnswer::GracefulClose;
            answer.error = QStringLiteral("Connection Closed Gracefully.");
        }
        return answer;
    }
    answer.status = h.status;
    QByteArray body = in.mid(h.bodyStart);
    bool bodyComplete = true;
    if (h.chunked) {
        QByteArray decoded;
        // The result can be ignored: malformed input leaves bodyComplete false, and the chunks
        // decoded before it are kept.
        decodeChunked(body, &decoded, &bodyComplete);
        body = decoded;
    } else if (h.contentLength >= 0) {
        bodyComplete = body.size() >= h.contentLength;
        // Bytes beyond the announced length are dropped: 12 received for a length of 10 leave 10.
        body.truncate(qsizetype(qMin<qint64>(body.size(), h.contentLength)));
    }
    // Checks the size as transferred; gunzip gets the same limit for the unpacked size.
    if (body.size() > maxAnswerBytes) {
        answer.kind = HttpAnswer::TooLarge;
        answer.error = QStringLiteral("The answer is too large.");
        return answer;
    }
    // Only a whole body is unpacked; one cut short is passed on as received.
    if (h.gzip && bodyComplete && !body.isEmpty()) {
        QByteArray plain;
        if (!gunzip(body, maxAnswerBytes, &plain)) {
            answer.kind = HttpAnswer::ConnectionFailed;
            answer.error = QStringLiteral("The answer could not be decompressed.");
            return answer;
        }
        body = plain;
    }
    answer.body = body;
    // Tested before the range below, which would otherwise report status 0 as an HTTP error.
    if (h.status == 0) {
        answer.kind = HttpAnswer::ConnectionFailed;
        answer.error = QStringLiteral("The answer is not HTTP.");
    } else if (h.status >= 300 || h.status < 200) {
        answer.kind = HttpAnswer::HttpStatus;
        // Trimming removes the space left by an empty reason. deliveredToGateway() looks for "404"
        // in this text.
        answer.error = QStringLiteral("HTTP/1.1 %1 %2").arg(h.status).arg(QString::fromLatin1(h.reason)).trimmed();
    } else if (!bodyComplete) {
        // The gateway closed in the middle of its answer.
        answer.kind = HttpAnswer::GracefulClose;
        answer.error = QStringLiteral("Connection Closed Gracefully.");
    } else {
        answer.kind = HttpAnswer::Ok;
    }
    return answer;
}

HttpAnswer Link::PerformHttp(const HttpCall &call)
{
    HttpAnswer answer;
    if (!call.url.isValid() || call.url.host().isEmpty()) {
        answer.kind = HttpAnswer::ConnectionFailed;
        answer.error = QStringLiteral("Host not found: %1").arg(call.url.toString());
        return answer;
    }
    if (call.url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !call.followRedirects)
        return performPlainHttp(call);
    GuardedNetworkAccessManager nam;
    QNetworkRequest req(call.url);
    // Plays the part of the stall timer on this path; when it strikes, the reply ends with one of
    // the two errors mapped to Timeout below.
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
    // Aborting a reply gives the same Qt error whatever the cause, so these flags remember who
    // called abort().
    bool tooLarge = false;
    bool cancelled = false;
    bool timedOut = false;
    QByteArray body;
    RequestDeadline deadline(call);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray got = reply->readAll();
        body += got;
        deadline.add(got.size());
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
            // The test for a finished reply keeps a late cancel from overriding an answer that is
            // already there.
            if (call.cancel->load() && !reply->isFinished()) {
                cancelled = true;
                reply->abort();
            }
        });
        cancelPoll.start(50);
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer overall;
    deadline.watch(overall, [&] {
        if (!reply->isFinished()) {
            timedOut = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not signal again, and the loop would wait in vain.
    if (!reply->isFinished())
        loop.exec();
    overall.stop();
    cancelPoll.stop();
    // Picks up data not yet read; an aborted reply may already be closed.
    if (!tooLarge && reply->isOpen())
        body += reply->readAll();

    // Without a status line the attribute is empty and converts to 0, which the range test below
    // leaves to the error codes.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = tooLarge ? QByteArray() : body;
    const QNetworkReply::NetworkError err = reply->error();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The order matters: our own reasons for aborting come first, then the HTTP status, then Qt's
    // error. An error status also sets a Qt error, which would otherwise hide it.
    if (tooLarge) {
        answer.kind = HttpAnswer::TooLarge;
        answer.error = QStringLiteral("The answer is too large.");
    } else if (cancelled) {
        answer.kind = HttpAnswer::Cancelled;
        answer.error = QStringLiteral("Operation aborted.");
    } else if (timedOut) {
        answer.kind = HttpAnswer::Timeout;
        answer.error = QStringLiteral("Read timed out.");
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
        // Only a text with the guard's marker counts as Refused; a peer that refuses the
        // connection itself ends up in the last branch.
        answer.kind = HttpAnswer::Refused;
        answer.error = reply->errorString();
    } else {
        answer.kind = HttpAnswer::ConnectionFailed;
        answer.error = reply->errorString();
    }
    // Deleted last because the error, its text and the attributes are read from it above.
    delete reply;
    return answer;
}

// An empty result means there is nothing to report. A 404 still gets a text here although
// deliveredToGateway() accepts it.
QString Link::NetworkFailureText(const HttpAnswer &answer)
{
    // The general text, which ConnectionFailed keeps and other failures replace.
    const char *own = "Die Verbindung konnte nicht hergestellt werden";
    switch (answer.kind) {
    case HttpAnswer::Ok:
    case HttpAnswer::GracefulClose:
        return {};
    case HttpAnswer::HttpStatus:
        own = "Der Domora hat die Anfrage mit einem Fehler beantwortet";
        break;
    case HttpAnswer::Timeout:
        own = "Der Domora antwortet nicht (Zeitüberschreitung)";
        break;
    case HttpAnswer::ConnectionFailed:
        break;
    case HttpAnswer::Refused:
        own = "Die Verbindung wurde abgelehnt";
        break;
    case HttpAnswer::Cancelled:
        own = "Der Vorgang wurde abgebrochen";
        break;
    case HttpAnswer::TooLarge:
        own = "Die Antwort ist zu groß";
        break;
    }
    const QString text = Translate(QString::fromUtf8(own));
    return answer.error.isEmpty() ? text : text + QStringLiteral(" (") + answer.error + QLatin1Char(')');
}

// Meant for quoted values without escaped quotes, since the next quote ends the value. The key is
// given without its own quotes.
QString Link::JsonKeyValue(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return {};
    // For {"name":"abc"} and the key name, k is 2, qc is 6, open is 8 and close is 12, so three
    // characters from 9 give abc.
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
