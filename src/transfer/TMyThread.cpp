/*
 * Carries out a transfer on its own thread: it waits until the gateway answers a ping, then runs
 * the steps for parameters, image, extenders, voice assistant, cloud and service check in that
 * order. The steps work from the job given at construction and report through signals and the
 * TransferShared object. A failed step does not hold back the following ones; only an expired ping
 * wait ends the run early. PerformWorkerRequest adds a connect time-out and an optional user
 * cancel to the plain HTTP exchange, and the image upload is the step that passes the cancel flag.
 */
#include "transfer/TMyThread.h"

#include "base/Clock.h"
#include "link/GatewayClient.h"
#include "link/HttpExchange.h"
#include "link/LinkLog.h"
#include "transfer/Multipart.h"
#include "transfer/ParameterString.h"
#include "transfer/TransferConstants.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {
// Orderly closes by the gateway (after the whole request went out) count as success, 404
// answers as delivered: older gateways answer some accepted requests so.
bool tolerated(const HttpAnswer &a)
{
    return a.deliveredToGateway();
}
}

HttpAnswer Transfer::PerformWorkerRequest(HttpCall call, int connectTimeoutMs, const std::atomic<bool> *userCancel)
{
    // The exchange knows one stall time-out (call.timeoutMs, the read time-out here). The
    // connect time-out is a watchdog: the first bytes written (reported as progress of a
    // request with a body) show that the connection stands.
    std::atomic<bool> abort{false};
    bool connected = false;
    bool connectExpired = false;
    // The caller's callback is kept because the wrapper below takes its place and must pass the
    // progress on.
    const auto progress = call.uploadProgress;
    // Without a body there is no upload progress, so a standing connection could not be recognised
    // and the watchdog would abort a healthy request. Such a call has only its read time-out.
    const bool watch = connectTimeoutMs > 0 && !call.body.isEmpty();
    call.uploadProgress = [&](qint64 sent, qint64 total) {
        connected = true;
        if (progress)
            progress(sent, total);
    };
    call.cancel = &abort;
    // Timers fire only from an event loop of this thread, so this one and the watchdog depend on
    // one running during PerformHttp. They refer to local variables, which live until the call has
    // returned.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (userCancel && userCancel->load())
            abort = true;
    });
    // A user's cancel is noticed after about 20 ms.
    poll.start(20);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (!connected) {
            connectExpired = true;
            abort = true;
        }
    });
    if (watch)
        watchdog.start(connectTimeoutMs);
    if (userCancel && userCancel->load()) {
        // Cancelled before the first byte: nothing goes out (the abort of the first
        // progress event, without the race of the cancel watch).
        HttpAnswer a;
        a.kind = HttpAnswer::Cancelled;
        a.error = QStringLiteral("Operation aborted.");
        return a;
    }
    HttpAnswer a = Link::PerformHttp(call);
    // User and watchdog raise the same abort flag, so both end as Cancelled; connectExpired tells
    // them apart. An exchange that ended in another way keeps its own result.
    if (connectExpired && a.kind == HttpAnswer::Cancelled) {
        a.kind = HttpAnswer::Timeout;
        a.error = QStringLiteral("Connect timed out.");
    }
    return a;
}

// The shared object is only pointed to, so it must outlive the running thread.
TMyThread::TMyThread(TransferJob job, TransferShared *shared, QObject *parent)
    : QThread(parent), m_job(std::move(job)), m_shared(shared)
{
}

void TMyThread::run()
{
    m_shared->failed = false;
    emit hint(m_job.gateway.hostWithPort());

    // Wait until the gateway answers (or the user gives up).
    const GatewayTarget gateway = m_job.gateway;
    // The job can bring its own ping function; otherwise the lambda uses its copy of the gateway
    // and ignores the host argument.
    const auto ping = m_job.ping ? m_job.ping : [gateway](const QString &) { return PingDevice(gateway); };
    QElapsedTimer waited;
    waited.start();
    while (!cancelled() && !ping(gateway.host())) {
        // Checked after a failed ping, so at least one attempt is made unless the user cancelled
        // before. A wait of 0 or less means no limit. The message rounds up to whole seconds: 1500
        // ms gives (1500 + 999) / 1000 = 2.
        if (m_job.pingWaitMs > 0 && waited.elapsed() >= m_job.pingWaitMs) {
            m_shared->setLastError(QStringLiteral("No answer to ping from %1 within %2 s")
                                       .arg(gateway.host())
                                       .arg((m_job.pingWaitMs + 999) / 1000));
            m_shared->failed = true;
            return;
        }
        emit notice(TransferNotice::Waiting, 0);
        QThread::msleep(ulong(m_job.pingPauseMs));
    }

    stepParameters();
    stepUpload();
    stepExtenders();
    stepVoiceAssistant();
    stepCloud();
    stepServiceCheck();
}

HttpCall TMyThread::controlRequest(const QString &hostWithPort, const QByteArray &body) const
{
    HttpCall call = Link::ControlRequest(hostWithPort, body, m_job.gateway.access, m_job.timeoutMs);
    // The worker authenticates only with a login name.
    call.basicAuth = !m_job.gateway.access.login.isEmpty();
    return call;
}

void TMyThread::stepParameters()
{
    emit notice(TransferNotice::Parameters, 0);
    QThread::msleep(ulong(m_job.stepPauseMs));
    const Clock &clock = m_job.clock ? *m_job.clock : Clock::system();
    const QString a = QStringLiteral("http://") + m_job.gateway.hostWithPort();
    // The clock is read after the pause, while the body is built, so the gateway receives the time
    // of sending rather than that of the start. No cancel flag is passed, so a cancel does not
    // interrupt this request.
    const HttpAnswer r = Transfer::PerformWorkerRequest(
        controlRequest(m_job.gateway.hostWithPort(), Transfer::BuildParameterString(m_job.settings, clock.now()).toUtf8()),
        m_job.connectTimeoutMs);
    if (r.ok()) {
        LinkLog::append(a + QStringLiteral(": ") + QString::fromLatin1(r.body));
        return;
    }
    LinkLog::append(a + QStringLiteral(": ") + r.error);
    // A tolerated error is logged, but the box stays ticked and the transfer does not count as
    // failed.
    if (!tolerated(r)) {
        emit untick(Transfer::BoxParameters);
        m_shared->failed = true;
    }
}

void TMyThread::stepUpload()
{
    const QString a = QStringLiteral("http://") + m_job.gateway.hostWithPort();
    QFile f(QDir(m_job.baseFolder).filePath(QStringLiteral("mpfs.bin")));
    QByteArray image;
    // The comma expression reads the file and then tests for a read error; if open() fails, the
    // read is skipped. Both cases end the step before any request is made.
    if (!f.open(QIODevice::ReadOnly) || (image = f.readAll(), f.error() != QFileDevice::NoError)) {
        const QString e = f.errorString();
        LinkLog::append(a + QStringLiteral(": ") + e);
        emit untick(Transfer::BoxConfiguration);
        m_shared->setLastError(e);
        m_shared->failed = true;
        return;
    }
    HttpCall call;
    call.method = "POST";
    call.url = QUrl(a + QStringLiteral("/mpfsupload"));
    call.body = Transfer::MpfsUploadBody(image);
    call.contentType = Transfer::MultipartContentType();
    call.basicAuth = !m_job.gateway.access.login.isEmpty();
    call.access = m_job.gateway.access;
    call.timeoutMs = m_job.timeoutMs;
    call.maxAnswerBytes = 1024 * 1024;
    // The total is the size of the whole multipart body, slightly more than mpfs.bin, because the
    // progress counts these bytes too. It is stored before uploadStarted, so a receiver finds it
    // already set.
    const qint64 total = call.body.size();
    m_shared->bytesTotal = total;
    m_shared->bytesSent = 0;
    LinkLog::append(QStringLiteral("Upload: %1 bytes").arg(total));
    emit uploadStarted(total);
    call.uploadProgress = [this](qint64 sent, qint64) {
        if (cancelled())
            return; // the request's cancel watch aborts it
        LinkLog::append(QString::number(sent));
        m_shared->bytesSent = sent;
        emit notice(TransferNotice::Upload, sent);
    };
    const HttpAnswer r = Transfer::PerformWorkerRequest(call, m_job.connectTimeoutMs, &m_shared->cancel);
    if (r.ok()) {
        LinkLog::append(a + QStringLiteral(": ") + QString::fromLatin1(r.body));
        return;
    }
    // A cut before the whole image went out is no close after an answer: the exchange
    // reports it as a failed connection.
    const QString error = r.error;
    LinkLog::append(a + QStringLiteral(": ") + error);
    if (!tolerated(r)) {
        emit untick(Transfer::BoxConfiguration);
        // Unlike the parameter and extender steps, this one also leaves an error text in the
        // shared object.
        m_shared->setLastError(error, Link::NetworkFailureText(r));
        m_shared->failed = true;
    }
}

void TMyThread::stepExtenders()
{
    // Entry 0 holds the master address sent to the extenders, entries 1 to 8 the extenders
    // themselves.
    const auto &ext = m_job.settings.extenderIP;
    bool any = false;
    for (int i = 1; i <= 8; ++i)
        any = any || !ext[size_t(i)].isEmpty();
    if (!any)
        return;
    emit notice(TransferNotice::Extenders, 0);
    QThread::msleep(ulong(m_job.stepPauseMs));
    // Without a master address there is nothing to tell the extenders, so the step ends after its
    // notice and pause without a request.
    if (ext[0].isEmpty())
        return;
    for (int i = 1; i <= 8; ++i) {
        const QString &host = ext[size_t(i)];
        if (host.isEmpty())
            continue;
        const HttpAnswer r = Transfer::PerformWorkerRequest(
            controlRequest(host, (QStringLiteral("master=") + ext[0] + QStringLiteral("&SAVECONF")).toUtf8()),
            m_job.connectTimeoutMs);
        LinkLog::append(QStringLiteral("http://") + host + QStringLiteral(": ")
                        + (r.ok() ? QString::fromLatin1(r.body) : r.error));
        // An extender that fails does not stop the loop; the remaining ones still get their
        // request.
        if (!tolerated(r)) {
            emit untick(Transfer::BoxExtenders);
            m_shared->failed = true;
        }
    }
}

void TMyThread::stepVoiceAssistant()
{
    if (m_job.settings.amzEmail.isEmpty())
        return;
    emit notice(TransferNotice::Skill, 0);
    // A missing cloud service only unticks the box. This step never sets the failed flag, so the
    // transfer as a whole can still succeed.
    if (!m_job.cloudConfigured) {
        LinkLog::append(QStringLiteral("Skill: ") + Transfer::CloudNotConfiguredMessage());
        emit untick(Transfer::BoxSkill);
        return;
    }
    if (!Transfer::UploadVoiceAssistantDescription(m_job.voice).isEmpty())
        emit untick(Transfer::BoxSkill);
}

void TMyThread::stepCloud()
{
    // Without a cloud service there is nothing to refresh or clear.
    if (!m_job.cloudConfigured)
        return;
    // The notice depends on the credentials, the calls below do not: without them
    // CloudConfigurationUpload sends the clearing request instead.
    if (m_job.settings.hasCloudCredentials())
        emit notice(TransferNotice::Cloud, 0);
    if (!Transfer::CloudConfigurationUpload(m_job.cloud, false).isEmpty())
        emit untick(Transfer::BoxCloud);
    // Runs even when the configuration upload failed. Either failure unticks the same box, and
    // neither sets the failed flag.
    if (!Transfer::CloudImageUpload(m_job.cloud))
        emit untick(Transfer::BoxCloud);
}

void TMyThread::stepServiceCheck()
{
    // The test for empty comes first because two empty names would otherwise count as a match.
    if (m_job.serviceNetwork.isEmpty() || m_job.wlanSelected != m_job.serviceNetwork)
        return;
    // This request has no body, so the connect watchdog stays off and timeoutMs alone limits the
    // wait.
    HttpCall call;
    call.url = QUrl(QStringLiteral("http://") + m_job.gateway.hostWithPort() + QStringLiteral("/control?checktrans=1"));
    call.timeoutMs = m_job.timeoutMs;
    call.maxAnswerBytes = 64 * 1024;
    Transfer::PerformWorkerRequest(call, m_job.connectTimeoutMs); // the answer and any error are of no interest
}
