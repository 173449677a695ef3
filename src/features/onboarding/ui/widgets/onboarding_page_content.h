#pragma once

#include "features/onboarding/ui/widgets/onboarding_page.h"

#include <QWidget>

class VText;

// The view of one introduction page: its picture on a disc, the title and the description,
// centred in the page.
class OnboardingPageContent : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sideMargin = 40;
    static constexpr int pictureGap = 48;
    static constexpr int titleGap = 16;
    static constexpr qreal descriptionOpacity = 0.7;
    static constexpr qreal descriptionLineHeight = 1.6;

    explicit OnboardingPageContent(const OnboardingPage &page, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;

private:
    VText *m_title;
    VText *m_description;
};
