#pragma once
// Secrets (gateway, WiFi, cloud and logging passwords) live in the platform's per-user
// credential store, never in Harbix.ini. Where no platform store exists the program runs
// on an in-memory store that forgets at the end of the run; persistent() tells the two
// apart, so that nothing is moved into it and no secret is reported as remembered.
#include <QHash>
#include <QString>
#include <optional>

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // false when the platform store refuses the secret (the caller tells the user that it
    // is not remembered; there is no clear-text fallback).
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual std::optional<QString> read(const QString &key) const = 0;
    virtual bool remove(const QString &key) = 0;
    // Whether what is written survives the run.
    virtual bool persistent() const = 0;

    // The store the program uses: the in-memory store when HARBIX_CREDENTIAL_STORE is
    // "memory" (tests), otherwise the platform store, or an in-memory one where the
    // platform has none (not persistent).
    static CredentialStore &instance();
    static void setInstanceForTesting(CredentialStore *store);
};

class MemoryCredentialStore : public CredentialStore
{
public:
    // persistentForTesting: stands in for a platform keyring in tests.
    explicit MemoryCredentialStore(bool persistentForTesting = false) : m_persistent(persistentForTesting) {}
    bool write(const QString &key, const QString &secret) override { m_values.insert(key, secret); return true; }
    std::optional<QString> read(const QString &key) const override
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        return *it;
    }
    bool remove(const QString &key) override { return m_values.remove(key) > 0; }
    bool persistent() const override { return m_persistent; }
private:
    QHash<QString, QString> m_values;
    bool m_persistent;
};
