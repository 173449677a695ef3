/*
 * Builds base URLs and the request paths that carry an id or a period of days. The statement,
 * approve and reverse paths join fixed text around an id that pathId checks first, so a bad id
 * throws before any path exists. They start with "/" and hold no host; HttpClient::resolve puts
 * the base URL in front.
 */
#include "core/api/endpoints.h"

#include "core/api/host_names.h"
#include "core/utils/local_days.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

QString Endpoints::tenantBase(const QString &domain)
{
    return HostNames::schemeFor(domain) + u"://"_qs + domain + u"/api/v1"_qs;
}

QString Endpoints::centralBase(const QString &baseDomain)
{
    return HostNames::schemeFor(baseDomain) + u"://"_qs + baseDomain + u"/api/central"_qs;
}

QString Endpoints::pathId(const QString &id)
{
    // \z refuses a trailing line break, which "$" would let through. "a/b" and an empty id fail;
    // "%LOCAL_7%" matches the second form.
    static const QRegularExpression plain(QStringLiteral("^(?:[A-Za-z0-9_-]+|%LOCAL_[A-Za-z0-9_-]+%)\\z"));
    if (!plain.match(id).hasMatch())
        throw std::invalid_argument("not a plain id: " + id.left(80).toStdString());
    // The placeholder keeps its "%" signs so the push engine can find it; ids themselves have
    // nothing to encode once checked, but encoding keeps that true if the rule above widens.
    if (id.startsWith(u'%'))
        return id;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString Endpoints::serverPathId(const QString &id)
{
    // The placeholder is the one form with a "%" that pathId accepts, so refusing the sign leaves
    // plain ids only.
    if (id.contains(u'%'))
        throw std::invalid_argument("not a plain id: " + id.left(80).toStdString());
    return pathId(id);
}

QString Endpoints::accountStatement(const QString &accountId)
{
    return u"/accounts/"_qs + pathId(accountId) + u"/statement"_qs;
}

QString Endpoints::contactStatement(const QString &contactId)
{
    return u"/contacts/"_qs + pathId(contactId) + u"/statement"_qs;
}

QString Endpoints::purchaseReturnApprove(const QString &id)
{
    return u"/purchase-returns/"_qs + pathId(id) + u"/approve"_qs;
}

QString Endpoints::purchaseReturnReverse(const QString &id)
{
    return u"/purchase-returns/"_qs + pathId(id) + u"/reverse"_qs;
}

QString Endpoints::salesReturnApprove(const QString &id)
{
    return u"/sales-returns/"_qs + pathId(id) + u"/approve"_qs;
}

QString Endpoints::salesReturnReverse(const QString &id)
{
    return u"/sales-returns/"_qs + pathId(id) + u"/reverse"_qs;
}

QString Endpoints::withDays(QString path, const std::optional<DateTime> &from, const std::optional<DateTime> &to)
{
    QUrlQuery query;
    if (from)
        query.addQueryItem(u"from"_qs, LocalDays::calendarDay(*from).toString(u"yyyy-MM-dd"_qs));
    if (to)
        query.addQueryItem(u"to"_qs, LocalDays::calendarDay(*to).toString(u"yyyy-MM-dd"_qs));
    // With neither bound set the path comes back unchanged; the path passed in must hold no query
    // of its own.
    if (!query.isEmpty())
        path += u'?' + query.toString(QUrl::FullyEncoded);
    return path;
}
