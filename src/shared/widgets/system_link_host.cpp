/*
 * Asks LinkService whether a link may be opened and leaves the opening to QDesktopServices.
 */
#include "shared/widgets/system_link_host.h"

#include <QDesktopServices>

bool SystemLinkHost::canOpen(const QUrl &url) const
{
    return LinkService::isOpenable(url);
}

void SystemLinkHost::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
