/*
 * Paints a rounded, error-tinted box around an alert icon and a message, and keeps both right as
 * the theme or the layout direction changes. The constructor and a palette change go through
 * restyle(), which recolours the icon, while paintEvent() reads the theme afresh on each paint. A
 * new text and a change of layout direction go through layOutText(), because the alignment depends
 * on both the message and the box's own direction.
 */
#include "features/auth/ui/widgets/auth_error_box.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

AuthErrorBox::AuthErrorBox(const QString &textName, const AppTypeMetrics &textScale, int iconSize, QWidget *parent)
    : QWidget(parent), m_icon(new VIcon(VIcons::alert, iconSize, this)),
      m_text(new VText(QString(), AppTextStyle::fromMetrics(textScale, {}), this))
{
    m_text->setObjectName(textName);
    m_text->setThemedColor(AppColors::danger, AppColors::dangerDark);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpacing::s12, AppSpacing::s12, AppSpacing::s12, AppSpacing::s12);
    layout->setSpacing(AppSpacing::s8);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    restyle();
}

QString AuthErrorBox::text() const
{
    return m_text->text();
}

void AuthErrorBox::setText(const QString &text)
{
    m_text->setText(text);
    layOutText();
}

void AuthErrorBox::paintEvent(QPaintEvent *)
{
    // A tint of the error colour rather than the fixed pale container, which would glare on the
    // dark page.
    const QColor error = AppTheme::of(this).mode.error;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::withOpacity(error, 0.3), AppStroke::hairline));
    painter.setBrush(AppColors::withOpacity(error, 0.08));
    // A stroke is centred on its path, so the half-pixel inset keeps a one-pixel outline from
    // being clipped: a box 100 wide is stroked from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::control, AppRadius::control);
}

void AuthErrorBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
    if (event->type() == QEvent::LayoutDirectionChange)
        layOutText();
}

void AuthErrorBox::restyle()
{
    m_icon->setColor(AppTheme::of(this).mode.error);
    update();
}

void AuthErrorBox::layOutText()
{
    m_text->setLayoutDirection(m_text->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // Without AlignAbsolute, Qt swaps left and right inside a right-to-left widget, and an Arabic
    // message in an Arabic interface would end up at the left.
    m_text->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}
