/*
 * Lays out a label and its value on one line and lets the value be replaced later. The two VText
 * children hold the texts themselves, so reading or setting goes straight to them and no second
 * copy can fall out of step.
 */
#include "features/products/ui/widgets/detail_row.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>

DetailRow::DetailRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent),
      m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this)),
      m_value(new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), this))
{
    setObjectName(QStringLiteral("detailRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    m_label->setObjectName(QStringLiteral("detailLabel"));
    m_label->setMaxLines(1);
    // The value uses the body style with a heavier weight, so it stands out from the muted label.
    AppTextStyle strong = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    strong.weight = 600;
    m_value->setTextStyle(strong);
    m_value->setObjectName(QStringLiteral("detailValue"));
    m_value->setMaxLines(1);
    m_value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_label, 0);
    // The value takes the spare width and aligns to the trailing edge, which is the left one in a
    // right-to-left layout.
    row->addWidget(m_value, 1);
}

QString DetailRow::label() const
{
    return m_label->text();
}

QString DetailRow::value() const
{
    return m_value->text();
}

void DetailRow::setValue(const QString &value)
{
    m_value->setText(value);
}
