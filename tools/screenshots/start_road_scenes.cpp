/*
 * These scenes build their screen straight from the scope, without signing in or opening the
 * shell; where a screen would move or start on another page, a prepare step fixes it for the
 * picture.
 */
#include "scene_registry.h"

#include "features/onboarding/ui/screens/language_picker_screen.h"
#include "features/onboarding/ui/screens/onboarding_screen.h"
#include "features/onboarding/ui/widgets/page_view.h"
#include "features/splash/ui/screens/splash_screen.h"

// The screens of a first start: the splash, the language picker and each introduction page.
void registerStartRoadScenes(SceneRegistry &registry)
{
    registry.add({
        QStringLiteral("splash"),
        [](SceneContext &context) { return new SplashScreen(context.scope); },
        [](QWidget &widget) { static_cast<SplashScreen &>(widget).holdStill(); },
    });
    registry.add({
        QStringLiteral("language-picker"),
        [](SceneContext &context) { return new LanguagePickerScreen(context.scope); },
    });
    // The page counts from 0 for the view and from 1 in the name, so page 0 becomes onboarding-1.
    // The prepare lambda copies it, because the loop variable is gone when it runs.
    for (int page = 0; page < 4; ++page) {
        registry.add({
            QStringLiteral("onboarding-%1").arg(page + 1),
            [](SceneContext &context) { return new OnboardingScreen(context.scope); },
            [page](QWidget &widget) {
                widget.findChild<PageView *>(QStringLiteral("onboardingPages"))->jumpToPage(page);
            },
        });
    }
}
