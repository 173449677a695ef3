/*
 * Draws a small label with a tinted background and border, as a widget or straight onto another
 * painter. The static functions hold the measuring and drawing, and the widget passes its stored
 * text, colour and font to them, so both uses look alike.
 */
#include "features/accounts/ui/widgets/account_type_badge.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/accounts/ui/widgets/account_display.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal sidePadding = 8;
constexpr qreal topPadding = 2;
} // namespace

AccountTypeBadge::AccountTypeBadge(const QString &type, QWidget *parent)
    : AccountTypeBadge(AccountDisplay::typeLabel(parent, type), AccountDisplay::typeColor(type), parent)
{
}

AccountTypeBadge::AccountTypeBadge(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Stored on the widget so that sizeHint() and paintEvent() use the same font.
    setFont(font(parent));
}

QFont AccountTypeBadge::font(const QWidget *)
{
    return AppTextStyle::sans(textSize, 700).font();
}

QSizeF AccountTypeBadge::sizeFor(const QFontMetricsF &metrics, const QString &text)
{
    // Padding counts on both sides: text 40 wide and 12 high gives 56 by 16.
    return {metrics.horizontalAdvance(text) + 2 * sidePadding, metrics.height() + 2 * topPadding};
}

void AccountTypeBadge::paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                             const QFont &font)
{
    // The painter may belong to a caller that goes on drawing, so its pen, brush and font are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path; the half-pixel inset keeps the whole border inside
    // the rectangle.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::withOpacity(color, 0.3), 1));
    painter.setBrush(AppColors::withOpacity(color, 0.12));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(color);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QSize AccountTypeBadge::sizeHint() const
{
    // toSize() rounds to the nearest whole number, so 56.4 becomes 56 and the extra pixel makes it
    // 57, enough for the text. The qualified font() is needed because the static one hides it.
    return sizeFor(QFontMetricsF(QWidget::font()), m_text).toSize() + QSize(1, 0);
}

void AccountTypeBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_text, m_color, QWidget::font());
}
