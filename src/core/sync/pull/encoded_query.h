#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

// A path with its query, each value percent-encoded: a cursor such as "…+03:00" sent as it is
// would reach the server as a blank.
inline QString pathWithQuery(QString path, const std::vector<std::pair<const char *, std::optional<QString>>> &items)
{
    QChar separator = u'?';
    for (const auto &[name, value] : items) {
        if (!value)
            continue;
        path += separator + QString::fromLatin1(name) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(*value));
        separator = u'&';
    }
    return path;
}
