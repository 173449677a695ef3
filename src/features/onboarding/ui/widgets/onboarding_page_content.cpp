/*
 * Lays one introduction page out as a vertical column and fills it from an OnboardingPage. The
 * texts are handed to the labels on construction and read back from them by the getters, so no
 * second copy is kept here.
 */
#include "features/onboarding/ui/widgets/onboarding_page_content.h"

#include "core/theme/app_theme.h"
#include "features/onboarding/ui/widgets/icon_circle.h"
#include "shared/widgets/v_text.h"

#include <QVBoxLayout>

namespace {
QColor descriptionColor(Brightness brightness)
{
    // The description has no colour of its own: it is the text colour of the given theme at 70 %
    // opacity.
    return AppColors::withOpacity(AppTheme::of(brightness).colorScheme.onSurface,
                                  OnboardingPageContent::descriptionOpacity);
}
} // namespace

OnboardingPageContent::OnboardingPageContent(const OnboardingPage &page, QWidget *parent) : QWidget(parent)
{
    // No colour in the title's style: it takes the theme's main text colour.
    m_title = new VText(page.title, AppTextStyle::fromMetrics(AppTypeScale::headlineMedium, QColor()), this);
    m_title->setObjectName(QStringLiteral("onboardingPageTitle"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_description = new VText(
        page.description,
        AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, QColor()).withLineHeight(descriptionLineHeight), this);
    m_description->setObjectName(QStringLiteral("onboardingPageDescription"));
    m_description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Both shades are worked out now, one per brightness, as the style above was given an invalid
    // QColor.
    m_description->setThemedColor(descriptionColor(Brightness::Light), descriptionColor(Brightness::Dark));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, 0, sideMargin, 0);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // centred.
    column->addStretch(1);
    column->addWidget(new IconCircle(page.icon, page.color, this), 0, Qt::AlignHCenter);
    column->addSpacing(pictureGap);
    column->addWidget(m_title);
    column->addSpacing(titleGap);
    column->addWidget(m_description);
    column->addStretch(1);
}

QString OnboardingPageContent::title() const
{
    return m_title->text();
}

QString OnboardingPageContent::description() const
{
    return m_description->text();
}
