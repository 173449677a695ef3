/*
 * Turns stored status, frequency and month values into display text by comparing them with fixed
 * words, each chain ending in a fallback so that an unknown value still gets a label. The
 * functions keep no state; those given a widget leave the choice between English and Arabic to
 * ResponsiveContext::localized.
 */
#include "features/hr/ui/widgets/payroll_labels.h"

#include "shared/extensions/context_helpers.h"

#include <QDate>
#include <QLocale>

namespace PayrollLabels {

Badge payrollStatus(const QWidget *context, const QString &status)
{
    // The comparison is exact and case-sensitive: "Approved" with a capital would fall through to
    // Draft.
    if (status == u"approved")
        return {ResponsiveContext::localized(context, QStringLiteral("Approved"), QStringLiteral("معتمد")),
                VBadgeStatus::approved};
    if (status == u"paid")
        return {ResponsiveContext::localized(context, QStringLiteral("Paid"), QStringLiteral("مدفوع")),
                VBadgeStatus::completed};
    return {ResponsiveContext::localized(context, QStringLiteral("Draft"), QStringLiteral("مسودة")), VBadgeStatus::draft};
}

Badge itemStatus(const QWidget *context, const QString &status)
{
    if (status == u"paid")
        return {ResponsiveContext::localized(context, QStringLiteral("Paid"), QStringLiteral("مدفوع")),
                VBadgeStatus::completed};
    return {ResponsiveContext::localized(context, QStringLiteral("Pending"), QStringLiteral("قيد الانتظار")),
            VBadgeStatus::pending};
}

QString frequency(const QWidget *context, const QString &paymentFrequency)
{
    if (paymentFrequency == u"weekly")
        return ResponsiveContext::localized(context, QStringLiteral("Weekly"), QStringLiteral("أسبوعي"));
    if (paymentFrequency == u"biweekly")
        return ResponsiveContext::localized(context, QStringLiteral("Bi-weekly"), QStringLiteral("نصف شهري"));
    return ResponsiveContext::localized(context, QStringLiteral("Monthly"), QStringLiteral("شهري"));
}

QString monthName(int month)
{
    // QDate would be invalid for such a month and format as empty text, so 13 comes back as "13"
    // instead.
    if (month < 1 || month > 12)
        return QString::number(month);
    // Only the month is printed; the year and the day just complete a valid date.
    return QLocale(QLocale::Arabic).toString(QDate(2024, month, 1), QStringLiteral("MMMM"));
}

QString period(int month, int year)
{
    // The year in plain digits: the Arabic locale would write it in Arabic-Indic ones.
    return monthName(month) + u' ' + QString::number(year);
}

QString initial(const QString &name)
{
    // Trimmed first, so " sara" gives "S" and a name of spaces alone counts as empty.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace PayrollLabels
