#pragma once

#include "shared/widgets/v_status_badge.h"

#include <QString>

class QWidget;

// The words the payroll screens show for stored values, in the widget's language.
namespace PayrollLabels {

struct Badge
{
    QString label;
    VBadgeStatus tone;
};

// "approved" and "paid" as themselves; any other status, "draft" included, as a draft.
Badge payrollStatus(const QWidget *context, const QString &status);
// "paid", or pending for anything else.
Badge itemStatus(const QWidget *context, const QString &status);
// "weekly", "biweekly", and monthly for any other value.
QString frequency(const QWidget *context, const QString &paymentFrequency);
// The month's Arabic name whatever the language, a space and the year in plain digits.
QString period(int month, int year);
// The month's Arabic name alone.
QString monthName(int month);
// The first character of a name in capitals, "?" for an empty one.
QString initial(const QString &name);

} // namespace PayrollLabels
