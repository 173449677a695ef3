/*
 * Paints a small pill that marks an invoice as returned, from a status string fixed at
 * construction. Measuring and painting share the same padding, icon and gap constants and one text
 * style, so the room sizeHint() asks for is what paintEvent() divides between icon and words;
 * change them together. The wording and the colour treat whatever is not "full" as partial, so
 * shows() has to be asked first.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_return_badge.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal piReturnPaddingX = 8;
constexpr qreal piReturnPaddingY = 3;
constexpr int piReturnIcon = 12;
constexpr int piReturnGap = 4;

AppTextStyle piReturnStyle()
{
    return AppTextStyle::sans(11, 700).withLineHeight(1.3);
}

} // namespace

PurchaseInvoiceReturnBadge::PurchaseInvoiceReturnBadge(const QString &returnStatus, QWidget *parent)
    : QWidget(parent), m_status(returnStatus)
{
    setObjectName(QStringLiteral("purchaseInvoiceReturnBadge"));
    // Fixed both ways, so a layout does not stretch the pill, which fills the whole widget.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

bool PurchaseInvoiceReturnBadge::shows(const QString &returnStatus)
{
    return returnStatus == u"full" || returnStatus == u"partial";
}

QString PurchaseInvoiceReturnBadge::label(const QString &returnStatus)
{
    return returnStatus == u"full" ? u"مرتجع"_qs : u"مرتجع جزئي"_qs;
}

QColor PurchaseInvoiceReturnBadge::fill(const QString &returnStatus)
{
    // Red 600 for a full return, amber 700 for a partial one.
    return returnStatus == u"full" ? QColor(0xE5, 0x39, 0x35) : QColor(0xFF, 0xA0, 0x00);
}

QSize PurchaseInvoiceReturnBadge::sizeHint() const
{
    const AppTextStyle style = piReturnStyle();
    const QFontMetricsF fm(style.font());
    // Rounded up so a fraction of a pixel does not clip the words: an advance of 41.3 counts as
    // 42, giving 42 + 12 + 4 = 58. The height is the taller of text line and icon.
    const QSizeF content(std::ceil(fm.horizontalAdvance(text())) + piReturnIcon + piReturnGap,
                         std::max<qreal>(std::ceil(style.lineHeightPx()), piReturnIcon));
    return VPill::sizeFor(content, piReturnPaddingX, piReturnPaddingY);
}

void PurchaseInvoiceReturnBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    VPill::paint(painter, box, fill(m_status));
    const QRectF content = VPill::contentBox(box, piReturnPaddingX, piReturnPaddingY);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon leads the words, so it sits at the right edge in a right-to-left layout.
    const QRectF icon(rtl ? content.right() - piReturnIcon : content.left(), content.center().y() - piReturnIcon / 2.0,
                      piReturnIcon, piReturnIcon);
    painter.drawPixmap(icon.toRect(), VIcon::toPixmap(VIcons::exchange, piReturnIcon, Qt::white, devicePixelRatioF()));
    // Takes the icon and its gap, 16 px, off the side the icon is on.
    const QRectF words = rtl ? content.adjusted(0, 0, -(piReturnIcon + piReturnGap), 0)
                             : content.adjusted(piReturnIcon + piReturnGap, 0, 0, 0);
    VPill::paintLabel(painter, words, text(), piReturnStyle().font(), Qt::white, layoutDirection(), Qt::AlignHCenter);
}
