#include "base/CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

#ifdef HARBIX_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

CredentialStore *g_testStore = nullptr;

#ifdef HARBIX_HAVE_KEYCHAIN

const QString kService = QStringLiteral("Harbix");

struct JobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// qtkeychain jobs are asynchronous; wait in a local loop so timers and sockets go on.
// A keyring that does not answer in time counts as a failure; the job then cleans up
// after itself when it finishes.
JobResult runJob(QKeychain::Job *job, int timeoutMs)
{
    auto result = std::make_shared<JobResult>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [result, loopGuard](QKeychain::Job *j) {
        result->finished = true;
        result->error = j->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            result->text = read->textData();
        if (loopGuard)
            loopGuard->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!result->finished)
        loop.exec();
    return *result;
}

class KeychainCredentialStore : public CredentialStore
{
public:
    bool write(const QString &key, const QString &secret) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setKey(key);
        job->setTextData(secret);
        return runJob(job, kTimeoutMs).error == QKeychain::NoError;
    }
    std::optional<QString> read(const QString &key) const override
    {
        auto *job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(key);
        const JobResult r = runJob(job, kTimeoutMs);
        if (r.error != QKeychain::NoError)
            return std::nullopt;
        return r.text;
    }
    bool remove(const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(key);
        const JobResult r = runJob(job, kTimeoutMs);
        return r.error == QKeychain::NoError;
    }
    bool persistent() const override { return true; }

    // A keyring answers a read of an unknown entry with "not found"; no answer or
    // "no backend" means there is none.
    static bool available()
    {
        auto *job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(QStringLiteral("Harbix probe"));
        const JobResult r = runJob(job, 3000);
        return r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound);
    }

private:
    // Unlocking a keyring may ask the user, so allow time for that.
    static constexpr int kTimeoutMs = 60000;
};

#endif

CredentialStore *createStore()
{
    if (qEnvironmentVariable("HARBIX_CREDENTIAL_STORE") == QLatin1String("memory"))
        return new MemoryCredentialStore;
#ifdef HARBIX_HAVE_KEYCHAIN
    if (QCoreApplication::instance() && KeychainCredentialStore::available())
        return new KeychainCredentialStore;
#endif
    return new MemoryCredentialStore; // not persistent: see Secrets::migrateFromSettings
}

} // namespace

CredentialStore &CredentialStore::instance()
{
    if (g_testStore)
        return *g_testStore;
    static CredentialStore *store = createStore();
    return *store;
}

void CredentialStore::setInstanceForTesting(CredentialStore *store)
{
    g_testStore = store;
}
