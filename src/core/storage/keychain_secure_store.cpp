/*
 * Stores secrets through one QtKeychain job per call and moves to an in-memory store once the
 * keychain proves unusable. Each operation first looks at the shared state: with no fallback set
 * it runs a job and sorts the outcome into success, missing key, unusable keychain or a thrown
 * SecureStoreException. An unusable keychain installs the fallback, and the same call then
 * finishes there, as do later ones. Nothing switches back to the keychain afterwards.
 */
#include "core/storage/keychain_secure_store.h"

#include <QCoroSignal>
#include <QDebug>

#include <qt6keychain/keychain.h>

namespace {

// The keychain itself is missing or unusable, as opposed to a key that is not there.
bool noKeychain(QKeychain::Error error)
{
    // OtherError counts as unusable too, so a single such answer moves the whole store to memory.
    // Errors not listed here, such as AccessDenied, make the caller throw instead.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

template <class Job> QCoro::Task<void> run(Job *job)
{
    // The callers keep the job in their coroutine frame and read its error and data after it
    // finishes, so it must not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
}

KeychainSecureStore::~KeychainSecureStore() = default;

void KeychainSecureStore::State::fallBack(const QString &why)
{
    // Calls that were under way together all learn it; the values kept so far stay.
    if (fallback)
        return;
    // The reason names the keychain's failure, never a value.
    qWarning().noquote() << "SecureStore: no keychain available, values are kept for this session only:" << why;
    // The pointer is itself the switch: once set, persistent() is false and new calls skip the
    // keychain.
    fallback = std::make_unique<MemorySecureStore>();
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // This copy keeps the state alive across the suspension; after it, nothing may go through
    // `this`, which may be gone.
    const std::shared_ptr<State> state = m_state;
    if (!state->fallback) {
        QKeychain::ReadPasswordJob job(state->service);
        job.setKey(key);
        QCoro::Task<void> done = run(&job);
        co_await done;
        if (job.error() == QKeychain::NoError)
            co_return job.textData();
        // A key that is not there is a normal answer and does not trigger the fallback.
        if (job.error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (!noKeychain(job.error()))
            throw SecureStoreException("secure store: reading " + key.toStdString() +
                                       " failed: " + job.errorString().toStdString());
        // Control goes on to the memory store below, which starts empty: this read gives nothing
        // unless another call has already written the key there.
        state->fallBack(job.errorString());
    }
    QCoro::Task<std::optional<QString>> read = state->fallback->read(key);
    co_return co_await read;
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->fallback) {
        QKeychain::WritePasswordJob job(state->service);
        job.setKey(key);
        job.setTextData(value);
        QCoro::Task<void> done = run(&job);
        co_await done;
        if (job.error() == QKeychain::NoError)
            co_return;
        if (!noKeychain(job.error()))
            throw SecureStoreException("secure store: writing " + key.toStdString() +
                                       " failed: " + job.errorString().toStdString());
        // The value is not lost: the same write is repeated into memory below.
        state->fallBack(job.errorString());
    }
    QCoro::Task<void> written = state->fallback->write(key, value);
    co_await written;
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->fallback) {
        QKeychain::DeletePasswordJob job(state->service);
        job.setKey(key);
        QCoro::Task<void> done = run(&job);
        co_await done;
        // Removing a missing key counts as success, so a removal can be repeated.
        if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
            co_return;
        if (!noKeychain(job.error()))
            throw SecureStoreException("secure store: removing " + key.toStdString() +
                                       " failed: " + job.errorString().toStdString());
        state->fallBack(job.errorString());
    }
    QCoro::Task<void> removed = state->fallback->remove(key);
    co_await removed;
}
