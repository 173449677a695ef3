#include "features/hr/ui/widgets/payroll_figure.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QPainter>
#include <QVBoxLayout>

PayrollFigure::PayrollFigure(const QString &label, const QString &value, bool bold, QWidget *parent,
                             const QColor &color)
    : QWidget(parent)
{
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = new VText(label, theme.textTheme.labelSmall.withColor(theme.mode.text2), this);
    m_label->setObjectName(QStringLiteral("figureLabel"));
    m_label->setMaxLines(1);
    column->addWidget(m_label);
    AppTextStyle style = theme.textTheme.bodyMedium.withWeight(bold ? 700 : 400);
    if (color.isValid())
        style = style.withColor(color);
    m_value = new VText(value, style, this);
    m_value->setObjectName(QStringLiteral("figureValue"));
    m_value->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_value);
}

PayrollAvatar::PayrollAvatar(const QString &initial, const QColor &fill, const QColor &ink, QWidget *parent)
    : QWidget(parent), m_initial(initial), m_fill(fill), m_ink(ink)
{
    setObjectName(QStringLiteral("payrollAvatar"));
    setFixedSize(40, 40);
}

void PayrollAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(rect());
    QFont font = AppTheme::of(this).textTheme.titleMedium.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_ink);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}
