/*
 * Shows a message beside an alert icon in a rounded box tinted with the theme's error colour.
 * changeEvent() is the hub: a palette change recolours the icon and repaints, and a change of
 * layout direction lays the message out again. setMessage() does that same layout for each new
 * text.
 */
#include "features/auth/ui/widgets/register_error_banner.h"

#include "core/theme/app_theme.h"
#include "features/auth/ui/widgets/message_direction.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

RegisterErrorBanner::RegisterErrorBanner(QWidget *parent)
    : QWidget(parent),
      m_text(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), this))
{
    setObjectName(QStringLiteral("registerErrorBanner"));
    m_text->setObjectName(QStringLiteral("registerErrorText"));
    m_text->setThemedColor(AppColors::danger, AppColors::dangerDark);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s12, AppSpacing::s12, AppSpacing::s12);
    row->setSpacing(AppSpacing::s8);
    auto *icon = new VIcon(VIcons::alert, AppSizes::icon, this);
    icon->setObjectName(QStringLiteral("registerErrorIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    // A null event stands for the first styling and takes the palette branch. It must come after
    // the icon is created, since the icon is found by a search of the children.
    changeEvent(nullptr);
}

QString RegisterErrorBanner::message() const
{
    return m_text->text();
}

void RegisterErrorBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    // Comes after setText(), because the direction is read from the text already in the widget.
    layOutInOwnDirection(*m_text, layoutDirection());
}

void RegisterErrorBanner::paintEvent(QPaintEvent *)
{
    const QColor error = AppTheme::of(this).mode.error;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the inset follows the pen's width to keep the outer half
    // of the line inside the widget.
    const qreal half = AppStroke::hairline / 2;
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), AppRadius::control, AppRadius::control);
    painter.fillPath(box, AppColors::withOpacity(error, 0.08));
    painter.strokePath(box, QPen(AppColors::withOpacity(error, 0.3), AppStroke::hairline));
}

void RegisterErrorBanner::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::PaletteChange) {
        // The search returns a single VIcon, so a second one added to the banner would not be
        // recoloured here.
        if (auto *icon = findChild<VIcon *>())
            icon->setColor(AppTheme::of(this).mode.error);
        update();
    }
    if (event && event->type() == QEvent::LayoutDirectionChange)
        layOutInOwnDirection(*m_text, layoutDirection());
    // The base class reads the event, so the constructor's null must not reach it.
    if (event)
        QWidget::changeEvent(event);
}
