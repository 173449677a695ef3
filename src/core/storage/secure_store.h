#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

// The secure key-value store (the token, the tenant domain, the user's profile). Reads and
// writes are asynchronous, as the system keychain answers in its own time; a failed read
// throws SecureStoreException.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // False when values only live as long as the process (no keychain on this machine).
    virtual bool persistent() const = 0;
};

class SecureStoreException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Values held in memory for the life of the process: the tests' store, and the fallback
// when no keychain is available.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool persistent() const override { return false; }

    // For tests: make the next reads or removals fail.
    void setFailing(bool failReads, bool failRemovals = false);
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_failReads = false;
    bool m_failRemovals = false;
};
