/*
 * Turns an asset's status, depreciation method, name and amounts into the strings and colours that
 * the card and the detail sheet show. Nothing is kept between calls: language and brightness are
 * read from the widget passed in, so a caller that stores a result has to ask again after either
 * changes.
 */
#include "features/fixed_assets/ui/widgets/asset_texts.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"

namespace AssetTexts {

QString status(const QWidget *context, AssetStatus status)
{
    // Active leaves the switch and takes the return below it. With no default label, a compiler
    // can warn when a new status has no case.
    switch (status) {
    case AssetStatus::fullyDepreciated:
        return ResponsiveContext::localized(context, u"Fully Depreciated"_qs, u"مستهلك بالكامل"_qs);
    case AssetStatus::disposed:
        return ResponsiveContext::localized(context, u"Disposed"_qs, u"مستبعد"_qs);
    case AssetStatus::active:
        break;
    }
    return ResponsiveContext::localized(context, u"Active"_qs, u"نشط"_qs);
}

QString method(const QWidget *context, DepreciationMethod method)
{
    return method == DepreciationMethod::decliningBalance
               ? ResponsiveContext::localized(context, u"Declining Balance"_qs, u"القسط المتناقص"_qs)
               : ResponsiveContext::localized(context, u"Straight Line"_qs, u"القسط الثابت"_qs);
}

QColor tone(const QWidget *context, AssetStatus status)
{
    const Brightness brightness = AppTheme::brightnessOf(context);
    switch (status) {
    case AssetStatus::fullyDepreciated:
        return AppColors::pick(brightness, AppColors::warn, AppColors::warnBright);
    case AssetStatus::disposed:
        return AppColors::pick(brightness, AppColors::danger, AppColors::dangerDark);
    case AssetStatus::active:
        break;
    }
    return AppColors::pick(brightness, AppColors::accent, AppColors::accentBright);
}

QString displayName(const QWidget *context, const FixedAssetModel &asset)
{
    // An Arabic name that is set but empty counts as none, so the title is not blank while the
    // plain name has text.
    if (ResponsiveContext::isRtl(context) && asset.nameAr && !asset.nameAr->isEmpty())
        return *asset.nameAr;
    return asset.name;
}

QString amount(double value)
{
    return Formatters::amount(value, 0);
}

} // namespace AssetTexts
