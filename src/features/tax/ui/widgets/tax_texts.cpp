/*
 * Turns a tax type or a tax configuration into display text, choosing between English and Arabic
 * by the widget passed in.
 */
#include "features/tax/ui/widgets/tax_texts.h"

#include "shared/extensions/context_helpers.h"

QString TaxTexts::type(TaxType type, const QWidget *context)
{
    return type == TaxType::inclusive ? ResponsiveContext::localized(context, u"Inclusive"_qs, u"شاملة"_qs)
                                      : ResponsiveContext::localized(context, u"Exclusive"_qs, u"مضافة"_qs);
}

QString TaxTexts::name(const TaxConfig &tax, const QWidget *context)
{
    // An empty Arabic name counts as none, while one made of spaces is still shown.
    if (ResponsiveContext::isRtl(context) && tax.nameAr && !tax.nameAr->isEmpty())
        return *tax.nameAr;
    return tax.name;
}
