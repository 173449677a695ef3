#pragma once

#include "core/db/date_time.h"
#include "features/products/ui/widgets/tinted_pill.h"

#include <QDate>

#include <optional>

// Under a product's name in the list: "Expired" once its date has passed, the days left within
// the last 30, nothing earlier.
class ExpiryBadge : public TintedPill
{
    Q_OBJECT

public:
    static constexpr int warningDays = 30;

    // Whole calendar days from today to the expiry day, both local.
    static qint64 daysLeft(const DateTime &expiry, const QDate &today);
    // The badge's text, or nothing when no badge is shown.
    static std::optional<QString> textFor(qint64 daysLeft, bool rightToLeft);
    // Null when the product shows no badge today.
    static ExpiryBadge *make(const DateTime &expiry, const QDate &today, QWidget *parent);

private:
    ExpiryBadge(const QString &text, bool expired, QWidget *parent);
};
