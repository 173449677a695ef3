#pragma once

#include "features/onboarding/ui/widgets/onboarding_icons.h"

#include <QColor>
#include <QString>

#include <vector>

// One introduction page: its picture, the colour it is drawn in, its title and its description.
struct OnboardingPage
{
    OnboardingIcon icon;
    QColor color;
    QString title;
    QString description;

    // The four introduction pages in order, in English or in Arabic.
    static std::vector<OnboardingPage> all(bool english);
};
