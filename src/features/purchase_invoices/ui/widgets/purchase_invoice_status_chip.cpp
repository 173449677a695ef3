/*
 * Paints an invoice's status as a word on a tinted pill. The status is fixed at construction, but
 * its word depends on the language and its colours on the theme, so both are worked out at each
 * use instead of being stored. sizeHint() and paintEvent() share the padding and text style and
 * have to agree on them. changeEvent() refreshes what was derived from the old word.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_status_chip.h"

#include "core/l10n/app_localizations.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal piChipPaddingX = 10;
constexpr qreal piChipPaddingY = 4;

AppTextStyle piChipStyle()
{
    return AppTextStyle::sans(11, 700).withLineHeight(1.3);
}

QColor piChipRgb(quint32 rgb, int alpha = 255)
{
    // fromRgb() ignores the alpha byte, so the opacity comes from setAlpha() alone.
    QColor c = QColor::fromRgb(QRgb(0xFF000000u | rgb));
    c.setAlpha(alpha);
    return c;
}

} // namespace

PurchaseInvoiceStatusChip::PurchaseInvoiceStatusChip(const QString &status, QWidget *parent)
    : QWidget(parent), m_status(status)
{
    setObjectName(QStringLiteral("purchaseInvoiceStatusChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

bool PurchaseInvoiceStatusChip::english() const
{
    // The active localizations decide; without them the layout direction stands in, right-to-left
    // reading as Arabic and left-to-right as English.
    if (const AppLocalizations *active = AppLocalizations::of())
        return active->isEnglish();
    return !ResponsiveContext::isRtl(this);
}

QString PurchaseInvoiceStatusChip::label(const QString &status, bool english)
{
    if (status == u"draft")
        return english ? u"Draft"_qs : u"مسودة"_qs;
    if (status == u"approved")
        return english ? u"Approved"_qs : u"معتمد"_qs;
    if (status == u"reversed")
        return english ? u"Reversed"_qs : u"معكوس"_qs;
    // An unknown status comes back unchanged in both languages, so the chip still shows something.
    return status;
}

PurchaseInvoiceStatusChip::Colors PurchaseInvoiceStatusChip::colors(const QString &status, Brightness brightness)
{
    // The colour at 15 % under its deep shade; the dark theme reads the light shade instead.
    const bool dark = brightness == Brightness::Dark;
    // 0.15 × 255 = 38.25, cut to a whole alpha of 38.
    const int soft = 38;
    if (status == u"draft")
        return {piChipRgb(0xFFC107, soft), piChipRgb(dark ? 0xFFE082 : 0xFF8F00)};
    if (status == u"approved")
        return {piChipRgb(0x4CAF50, soft), piChipRgb(dark ? 0xA5D6A7 : 0x2E7D32)};
    if (status == u"reversed")
        return {piChipRgb(0xF44336, soft), piChipRgb(dark ? 0xEF9A9A : 0xC62828)};
    return {piChipRgb(0x9E9E9E, soft), piChipRgb(dark ? 0xEEEEEE : 0x424242)};
}

QSize PurchaseInvoiceStatusChip::sizeHint() const
{
    const AppTextStyle style = piChipStyle();
    const QFontMetricsF fm(style.font());
    const QSizeF content(std::ceil(fm.horizontalAdvance(text())), std::ceil(style.lineHeightPx()));
    return VPill::sizeFor(content, piChipPaddingX, piChipPaddingY);
}

void PurchaseInvoiceStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Brightness is read at each paint, so a repaint is enough to pick up another theme.
    const Colors pair = colors(m_status, AppTheme::brightnessOf(this));
    const QRectF box(rect());
    VPill::paint(painter, box, pair.background);
    VPill::paintLabel(painter, VPill::contentBox(box, piChipPaddingX, piChipPaddingY), text(), piChipStyle().font(),
                      pair.text, layoutDirection(), Qt::AlignHCenter);
}

void PurchaseInvoiceStatusChip::changeEvent(QEvent *event)
{
    // Either event can change what english() answers. The other word may be wider or narrower, so
    // the layout has to ask for the size again, besides the repaint and the new accessible name.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
