/*
 * Maps a purchase order onto the shared document card, with one set of badge callbacks used for
 * both the height and the painting so that the two agree.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_card.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/formatters.h"
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"
#include "purchase_orders_table.h"

namespace {

// One shared instance, built on first use. Both callbacks must pass the same arguments, or the
// space measured would not fit the badge painted.
const VDocumentCard::Badge &poCardBadge()
{
    static const VDocumentCard::Badge badge{
        [](const QString &status, const VDocumentCard::Look &look) {
            return PoStatusBadge::measure(status, false, look.messages->isEnglish());
        },
        [](QPainter &painter, const QRectF &box, const QString &status, const VDocumentCard::Look &look) {
            PoStatusBadge::paint(painter, box, status, false, look.messages->isEnglish(), look.brightness);
        }};
    return badge;
}

} // namespace

PoCard::PoCard(const QRectF &card, const PurchaseOrder &order, const std::optional<QString> &supplierName,
               const Look &look)
    : VDocumentCard(card,
                    {.number = order.poNumber,
                     .status = order.status,
                     .accent = PoStatusBadge::tone(order.status),
                     .tileOpacity = 0.15,
                     .icon = VIcons::cart,
                     .name = supplierName.value_or(order.supplierId),
                     .date = Formatters::date(order.date),
                     .amount = Formatters::amount(order.totalAmount),
                     .stackWhenNarrow = true},
                    poCardBadge(), look)
{
}

// Cards of one width share one height, so the fixed status "draft" is measured in place of the
// real one. The default width equals stackBelow, is therefore not below it, and gives the
// unstacked height.
qreal PoCard::height(const Look &look, qreal width)
{
    if (width < stackBelow)
        return VDocumentCard::stackedHeight(look, poCardBadge(), QStringLiteral("draft"), width);
    return VDocumentCard::height(look, poCardBadge(), QStringLiteral("draft"));
}
