/*
 * Shows a message beside an alert icon in a rounded box whose fill, icon and text colours come
 * from the theme's colour scheme. Colours reach the screen by two routes: paintEvent() looks up
 * the fill and outline on each paint, while restyle() hands the icon and the text theirs. The
 * constructor calls restyle() once and changeEvent() repeats it whenever the palette changes.
 */
#include "features/auth/ui/widgets/login_error_box.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

LoginErrorBox::LoginErrorBox(QWidget *parent)
    : QWidget(parent), m_icon(new VIcon(VIcons::alert, 20, this)),
      m_text(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), this))
{
    m_text->setObjectName(QStringLiteral("loginErrorText"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpacing::s12, AppSpacing::s12, AppSpacing::s12, AppSpacing::s12);
    layout->setSpacing(AppSpacing::s8);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    restyle();
}

QString LoginErrorBox::text() const
{
    return m_text->text();
}

void LoginErrorBox::setText(const QString &text)
{
    m_text->setText(text);
}

void LoginErrorBox::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::withOpacity(theme.colorScheme.error, 0.3), AppStroke::hairline));
    painter.setBrush(theme.colorScheme.errorContainer);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::control, AppRadius::control);
}

void LoginErrorBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon and the text keep the colours they were given, so a theme switch has to hand them
    // new ones; a repaint alone would renew just the box.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void LoginErrorBox::restyle()
{
    const AppTheme &theme = AppTheme::of(this);
    m_icon->setColor(theme.colorScheme.error);
    // The text colour is the scheme's counterpart to the errorContainer fill, so the two have to
    // change together to stay readable.
    VTextStyle style;
    style.color = theme.colorScheme.onErrorContainer;
    m_text->setStyle(style);
    update();
}
