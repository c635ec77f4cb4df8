#pragma once
// Secrets (gateway, WiFi, cloud and logging passwords) live in the platform's per-user
// credential store, never in Harbix.ini. Tests use the in-memory store.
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

    // The store the program uses (the platform store; the in-memory store when
    // HARBIX_LOOPBACK_ONLY is set or no platform store is available).
    static CredentialStore &instance();
    static void setInstanceForTesting(CredentialStore *store);
};

class MemoryCredentialStore : public CredentialStore
{
public:
    bool write(const QString &key, const QString &secret) override { m_values.insert(key, secret); return true; }
    std::optional<QString> read(const QString &key) const override
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        return *it;
    }
    bool remove(const QString &key) override { return m_values.remove(key) > 0; }
private:
    QHash<QString, QString> m_values;
};
