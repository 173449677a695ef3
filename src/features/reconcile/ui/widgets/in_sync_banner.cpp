/*
 * Lays out a fixed message, a large icon over a title and a line of text, for the case where there
 * are no cards to show. Everything is built once in the constructor, and the child widgets belong
 * to the banner.
 */
#include "features/reconcile/ui/widgets/in_sync_banner.h"

#include "core/theme/app_theme.h"
#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QVBoxLayout>

InSyncBanner::InSyncBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcileInSync"));
    const ReconcileWords words(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which keeps the message in
    // the vertical middle however tall the banner is made.
    column->addStretch(1);
    column->addWidget(new VIcon(VIcons::check, 72, DivergenceColors::green, this), 0, Qt::AlignHCenter);
    auto *title =
        new VText(words.inSyncTitle(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(800), this);
    title->setObjectName(QStringLiteral("reconcileInSyncTitle"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *line =
        new VText(words.inSyncText(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), this);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    column->addStretch(1);
}
