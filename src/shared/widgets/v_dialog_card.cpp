#include "shared/widgets/v_dialog_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QPainter>
#include <QPainterPath>

void VDialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), AppRadius::dialog, AppRadius::dialog);
    painter.fillPath(path, AppColors::pick(AppTheme::brightnessOf(this), AppColors::white, AppColors::darkCard));
}
