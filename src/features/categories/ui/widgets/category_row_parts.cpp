/*
 * Builds the small widgets that category rows share, each with a fixed look and object name. Every
 * function returns a new widget owned by the parent it is given, and the caller places it in a
 * layout.
 */
#include "features/categories/ui/widgets/category_row_parts.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QProgressBar>

VIconButton *CategoryRowParts::editButton(QWidget *parent, std::function<void()> onPressed)
{
    // The label's language is chosen from the parent here, once, so the parent must already exist
    // and be in its final language setting.
    auto *button = new VIconButton(VIcons::edit, ResponsiveContext::localized(parent, u"Edit"_qs, u"تعديل"_qs),
                                   VButtonVariant::ghost, parent);
    button->setObjectName(QStringLiteral("categoryEditButton"));
    button->setOnPressed(std::move(onPressed));
    return button;
}

VIconButton *CategoryRowParts::deleteButton(QWidget *parent, std::function<void()> onPressed)
{
    auto *button = new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                                   VButtonVariant::ghost, parent);
    button->setObjectName(QStringLiteral("categoryDeleteButton"));
    button->setColor(AppColors::danger);
    button->setOnPressed(std::move(onPressed));
    return button;
}

VText *CategoryRowParts::name(const QString &text, bool prominent, QWidget *parent)
{
    // The style starts from the type scale's metrics; prominent only picks the title size over the
    // body size.
    auto *name = new VText(
        text, AppTextStyle::fromMetrics(prominent ? AppTypeScale::titleSmall : AppTypeScale::bodyLarge, {}), parent);
    name->setObjectName(QStringLiteral("categoryName"));
    name->setMaxLines(1);
    name->setOverflow(Qt::ElideRight);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    return name;
}

QProgressBar *CategoryRowParts::loadingBar(const QString &objectName, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // An equal minimum and maximum of 0 puts Qt's bar in its busy state, which runs without a
    // known end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}
