/*
 * Turns an expiry date into a small warning pill, or into nothing when the date is far enough
 * away. make counts the days, asks textFor for the wording and builds the badge only if there is
 * some.
 */
#include "features/products/ui/widgets/expiry_badge.h"

#include "core/theme/app_colors.h"
#include "shared/extensions/context_helpers.h"

#include <QDateTime>

// Compares calendar days in local time, so the hour does not matter: with today 10 May, an expiry
// on 8 May gives -2 and one late on 10 May gives 0.
qint64 ExpiryBadge::daysLeft(const DateTime &expiry, const QDate &today)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(expiry.toMSecs()).date();
    return today.daysTo(day);
}

// The expiry day itself is not yet expired: 0 reads "0 days left" and -1 reads "Expired". Exactly
// warningDays still gets a text; one day more gives none.
std::optional<QString> ExpiryBadge::textFor(qint64 daysLeft, bool rightToLeft)
{
    if (daysLeft < 0)
        return rightToLeft ? u"منتهي الصلاحية"_qs : u"Expired"_qs;
    if (daysLeft > warningDays)
        return std::nullopt;
    return QString::number(daysLeft) + u' ' + (rightToLeft ? u"يوم متبقي"_qs : u"days left"_qs);
}

// Returns null when no badge is needed, so check the result before adding it to a layout.
ExpiryBadge *ExpiryBadge::make(const DateTime &expiry, const QDate &today, QWidget *parent)
{
    const qint64 days = daysLeft(expiry, today);
    const std::optional<QString> text = textFor(days, ResponsiveContext::isRtl(parent));
    return text ? new ExpiryBadge(*text, days < 0, parent) : nullptr;
}

ExpiryBadge::ExpiryBadge(const QString &text, bool expired, QWidget *parent)
    : TintedPill(text, expired ? AppColors::danger : AppColors::warn, parent)
{
    setObjectName(QStringLiteral("expiryBadge"));
    setIcon(expired ? VIcons::alert : VIcons::clock);
    setLook({10, expired ? 700 : 600, 4, 6, 2});
}
