/*
 * Turns currencies and rates into display text and checks the text typed into currency fields. The
 * checks return the message to show, or no value when the text passes, and the stricter ones call
 * required() first so that a blank field gets the same message everywhere. They trim before
 * judging, so code that later reads the same text has to trim it too. Nothing here keeps state.
 */
#include "features/currency/ui/widgets/currency_texts.h"

#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/currency/data/currency_repository.h"
#include "shared/extensions/context_helpers.h"

#include <cmath>

// Adds decimals until rounding changes the rate by less than 5e-7, half a unit of the sixth
// decimal. For 0.0266, two decimals give 0.03 and three give 0.027, both too far off; four give
// 0.0266 and the loop stops. A rate such as 1/3 runs to the limit of six.
QString CurrencyTexts::rate(double rate)
{
    int decimals = 2;
    while (decimals < 6) {
        const double scale = std::pow(10.0, decimals);
        if (std::fabs(std::round(rate * scale) / scale - rate) < 5e-7)
            break;
        ++decimals;
    }
    return Formatters::amount(rate, decimals);
}

// An Arabic name that is missing or empty falls back to the plain name, so the right-to-left
// layout does not show a blank.
QString CurrencyTexts::name(const CurrencyItem &currency, const QWidget *context)
{
    if (ResponsiveContext::isRtl(context) && currency.nameAr && !currency.nameAr->isEmpty())
        return *currency.nameAr;
    return currency.name;
}

QString CurrencyTexts::entry(const CurrencyItem &currency, const QWidget *context)
{
    return currency.code + u" - "_qs + name(currency, context);
}

std::optional<QString> CurrencyTexts::required(const QWidget *context, const QString &text)
{
    if (text.trimmed().isEmpty())
        return ResponsiveContext::localized(context, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    return std::nullopt;
}

std::optional<QString> CurrencyTexts::code(const QWidget *context, const QString &text)
{
    if (std::optional<QString> missing = required(context, text))
        return missing;
    const qsizetype length = text.trimmed().size();
    // Only the length is checked, after trimming: " USD " counts as three and passes.
    if (length < 2 || length > 4)
        return ResponsiveContext::localized(context, u"2-4 characters"_qs, u"2-4 أحرف"_qs);
    return std::nullopt;
}

std::optional<QString> CurrencyTexts::rate(const QWidget *context, const QString &text, const QString &invalid)
{
    if (std::optional<QString> missing = required(context, text))
        return missing;
    const std::optional<double> value = NumberText::read(text.trimmed());
    // Written as a negated comparison so that a NaN, for which any comparison is false, is refused
    // along with zero and negative rates.
    if (!value || !(*value > 0.0))
        return invalid;
    return std::nullopt;
}

std::optional<QString> CurrencyTexts::decimalPlaces(const QWidget *context, const QString &text)
{
    if (std::optional<QString> missing = required(context, text))
        return missing;
    bool whole = false;
    const int places = text.trimmed().toInt(&whole);
    // toInt clears the flag for text that is not a whole number, so "2.5" is refused just like "5"
    // or "-1".
    if (!whole || places < 0 || places > 4)
        return u"0-4"_qs;
    return std::nullopt;
}

// Compares the texts and not the numbers, so an untouched field cannot alter the stored rate
// through formatting and reading back. Text that cannot be read also gives the stored rate.
double CurrencyTexts::typedRate(const QString &text, const QString &prefill, double stored)
{
    if (text.trimmed() == prefill.trimmed())
        return stored;
    return NumberText::read(text.trimmed()).value_or(stored);
}
