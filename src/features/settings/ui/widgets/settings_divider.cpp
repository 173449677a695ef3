/*
 * Fills a one-pixel-high widget with the theme's border colour, looked up at paint time rather
 * than stored.
 */
#include "features/settings/ui/widgets/settings_divider.h"

#include "core/theme/app_theme.h"

#include <QPainter>

SettingsDivider::SettingsDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void SettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).mode.border);
}
