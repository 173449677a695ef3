#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The one place a pull request's path and query are made. Every value is percent-encoded, so a
// cursor such as "2026-01-05T10:00:00+03:00" reaches the server with its "+" intact.
class PullQuery
{
public:
    using Parameters = std::vector<std::pair<QString, QString>>;

    // endpoint + "?" + the parameters in their order; the endpoint alone when there are none.
    static QString path(const QString &endpoint, const Parameters &parameters);
    // A list page: the leading parameters, then "limit", "offset" (the page number, from 1) and,
    // for a delta pull, "updated_since".
    static QString listPage(const QString &endpoint, int limit, int page, const std::optional<QString> &updatedSince,
                            Parameters leading = {});
};
