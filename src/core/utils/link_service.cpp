/*
 * Parses an address strictly, then hands the URL to the host only when its scheme passes
 * isOpenable() and the host agrees.
 */
#include "core/utils/link_service.h"

bool LinkService::isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto URL carries its recipient in the path.
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

bool LinkService::open(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!m_host || !isOpenable(url) || !m_host->canOpen(url))
        return false;
    m_host->open(url);
    return true;
}
