/*
 * Passes share requests to the current host; the single-file overload wraps its file in a request
 * and awaits the other one.
 */
#include "core/utils/share_service.h"

std::shared_ptr<ShareHost> ShareService::requireHost() const
{
    if (!m_host)
        throw NoShareHost();
    return m_host;
}

QCoro::Task<void> ShareService::share(QString path, QString mimeType, QString subject)
{
    auto shared = share(ShareRequest::ofFile(std::move(path), std::move(mimeType), std::move(subject)));
    co_await shared;
}

QCoro::Task<void> ShareService::share(ShareRequest request)
{
    // Thrown inside the coroutine, NoShareHost reaches the caller on awaiting.
    const std::shared_ptr<ShareHost> host = requireHost();
    auto shared = host->share(std::move(request));
    co_await shared;
}
