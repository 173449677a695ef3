#pragma once

#include <QIcon>

// The two pictures of the sign-in screen that the line-icon set lacks: the server of the tenant
// field and the globe of the language switch. Drawn as shapes; the component colours them.
struct LoginIcons
{
    static QIcon server();
    static QIcon language();
};
