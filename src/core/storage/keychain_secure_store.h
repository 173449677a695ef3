#pragma once

#include "core/storage/secure_store.h"

#include <memory>

// The system keychain. When this machine has none (no keychain service answers), the store
// falls back to memory for the rest of the process: values then last until the application
// closes, persistent() turns false, and the caller tells the user they will sign in again next
// time. The keychain's insecure plain-file fallback is never used.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Veltano"));
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool persistent() const override { return !m_state->fallback; }

private:
    // Shared with the calls under way, which may finish after the store is gone (nobody waits
    // for a read started at start-up when the application closes).
    struct State
    {
        QString service;
        std::unique_ptr<MemorySecureStore> fallback;
        void fallBack(const QString &why);
    };
    std::shared_ptr<State> m_state;
};
