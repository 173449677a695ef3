#include "scene_registry.h"

#include "features/reports/ui/screens/reports_screen.h"

#include <QWidget>

namespace {

// The hub of the nine reports, three across on a desktop and two on a phone.
Scene reportsHubScene()
{
    return {QStringLiteral("reports"),
            [](SceneContext &context) { return shellAt(context, QStringLiteral("/reports")); }};
}

} // namespace

void registerReportScenes(SceneRegistry &registry)
{
    registry.add(reportsHubScene());
}
