#pragma once

#include "core/utils/link_service.h"

// Opens links with the desktop's own programs.
class SystemLinkHost : public LinkHost
{
public:
    bool canOpen(const QUrl &url) const override;
    void open(const QUrl &url) override;
};
