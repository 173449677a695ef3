/*
 * Builds a single label and value pair in a horizontal row; the two text widgets hold the strings,
 * and the getters read them back from there.
 */
#include "features/returns/ui/widgets/return_info_row.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>

ReturnInfoRow::ReturnInfoRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this)),
      m_value(new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), this))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Both colours are worked out up front, from the light and the dark theme's own text colour at
    // 60% opacity, so neither depends on the theme in force now.
    m_label->setThemedColor(AppColors::withOpacity(AppTheme::of(Brightness::Light).mode.text, 0.6),
                            AppColors::withOpacity(AppTheme::of(Brightness::Dark).mode.text, 0.6));
    m_label->setFixedWidth(labelWidth);
    m_label->setObjectName(QStringLiteral("returnInfoLabel"));
    m_value->setObjectName(QStringLiteral("returnInfoValue"));
    line->addWidget(m_label, 0, Qt::AlignTop);
    // The stretch of 1 against the label's 0 gives the value the remaining width.
    line->addWidget(m_value, 1, Qt::AlignTop);
}

QString ReturnInfoRow::label() const
{
    return m_label->text();
}

QString ReturnInfoRow::value() const
{
    return m_value->text();
}
