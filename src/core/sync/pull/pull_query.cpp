/*
 * Builds request paths as text: listPage puts the paging parameters after the caller's own, and
 * path encodes and joins them all.
 */
#include "core/sync/pull/pull_query.h"

#include <QUrl>

QString PullQuery::path(const QString &endpoint, const Parameters &parameters)
{
    QString out = endpoint;
    // The first parameter is joined with "?" and the later ones with "&", so the endpoint must not
    // bring a query of its own.
    QChar separator = u'?';
    for (const auto &[name, value] : parameters) {
        out += separator;
        out += QString::fromLatin1(QUrl::toPercentEncoding(name));
        out += u'=';
        out += QString::fromLatin1(QUrl::toPercentEncoding(value));
        separator = u'&';
    }
    return out;
}

QString PullQuery::listPage(const QString &endpoint, int limit, int page, const std::optional<QString> &updatedSince,
                            Parameters leading)
{
    Parameters parameters = std::move(leading);
    parameters.emplace_back(QStringLiteral("limit"), QString::number(limit));
    parameters.emplace_back(QStringLiteral("offset"), QString::number(page));
    if (updatedSince)
        parameters.emplace_back(QStringLiteral("updated_since"), *updatedSince);
    return path(endpoint, parameters);
}
