#pragma once

#include "core/storage/secure_store.h"

#include <QCoroSignal>
#include <QObject>

// A secure store whose reads answer only when the test lets them through, with the value held
// when they were asked, the way a slow keychain answers; shows what a holder does when
// something happens while it reads. Values and failures are those of the memory store it wraps.
class HeldSecureStore : public QObject, public SecureStore
{
    Q_OBJECT

public:
    explicit HeldSecureStore(MemorySecureStore &inner) : m_inner(inner) {}

    int waitingReads() const { return m_waiting; }
    // Lets every waiting read go on; later reads answer at once.
    void release()
    {
        m_held = false;
        emit released();
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        QCoro::Task<std::optional<QString>> inner = m_inner.read(key);
        std::optional<QString> value = co_await inner;
        if (m_held) {
            ++m_waiting;
            auto go = qCoro(this, &HeldSecureStore::released);
            co_await go;
            --m_waiting;
        }
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override { return m_inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return m_inner.remove(key); }
    bool persistent() const override { return false; }

signals:
    void released();

private:
    MemorySecureStore &m_inner;
    bool m_held = true;
    int m_waiting = 0;
};
