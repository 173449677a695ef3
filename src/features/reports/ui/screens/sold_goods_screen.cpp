/*
 * Supplies the sold-goods part of a report whose frame, list and dialogs come from
 * GoodsReportScreen: the captions, the period to use, and how one sold item reads as a line. A tap
 * goes from openLine() to showItemActions(), whose sheet can lead on to showEditLineDialog(), and
 * that sends the new quantity through the repository.
 */
#include "features/reports/ui/screens/sold_goods_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/number_text.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

// The captions are localized through parent, since this widget does not exist yet while the base's
// arguments are evaluated.
SoldGoodsScreen::SoldGoodsScreen(AppScope &scope, QWidget *parent)
    : GoodsReportScreen(
          scope,
          {.prefix = u"soldGoods"_qs,
           .title = ResponsiveContext::localized(parent, u"Sold Goods"_qs, u"البضاعة المباعة"_qs),
           .valueLabel = ResponsiveContext::localized(parent, u"Total Revenue"_qs, u"إجمالي الإيرادات"_qs),
           .empty = ResponsiveContext::localized(parent, u"No sold goods found"_qs, u"لا توجد مبيعات"_qs),
           .emptyIcon = VIcons::brand,
           .document = {ResponsiveContext::localized(parent, u"Order"_qs, u"طلب"_qs), u"order-details"_qs,
                        ServerRecordIds::Kind::order},
           .openName = u"soldGoodsOpenOrder"_qs,
           .openTitle = ResponsiveContext::localized(parent, u"Open Order"_qs, u"فتح الطلب"_qs),
           .editName = u"soldGoodsEditQuantity"_qs,
           .editTitle = ResponsiveContext::localized(parent, u"Edit Quantity"_qs, u"تعديل الكمية"_qs),
           .lockedTitle = ResponsiveContext::localized(parent, u"Order approved — cannot edit"_qs,
                                                       u"الطلب مكتمل — لا يمكن التعديل"_qs)},
          scope.service<ReportState>().soldGoodsDates(), parent)
{
    // Called here and not in the base constructor, because virtual calls reach lineOf() and
    // valueOf() of this class only once the base is complete.
    start();
}

GoodsLine SoldGoodsScreen::lineOf(const SoldGoodsItem &item) const
{
    const AppLocalizations &l10n = ResponsiveContext::l10n();
    // The first one present wins: customer, then source, then the point-of-sale caption. Only an
    // absent value falls through; a customer name that is present but empty is kept.
    const std::optional<QString> party =
        item.customerName ? item.customerName : item.source ? item.source : pick(u"POS"_qs, u"نقطة بيع"_qs);
    return {item.productName,
            party,
            documentText(item.orderNumber) + u"  •  "_qs + item.date,
            u"× "_qs + NumberText::write(item.quantity),
            QString::number(item.price, 'f', 2),
            item.isPending() ? l10n.pending() : l10n.completed(),
            item.isPending()};
}

GoodsLineSheet *SoldGoodsScreen::showItemActions(int row)
{
    const SoldGoodsItem *found = itemAt(row);
    // A row without an item opens nothing, and the caller gets null.
    if (!found)
        return nullptr;
    QPointer<SoldGoodsScreen> self(this);
    // The edit callback carries a copy of the item, because it runs later, when a fresh fetch may
    // have replaced the list that found points into. The QPointer covers the screen being closed
    // in the meantime.
    return showSheet({.productName = found->productName,
                      .productId = found->productId,
                      .documentNumber = found->orderNumber,
                      .documentId = found->orderId,
                      .open = found->isPending(),
                      .canEdit = found->canEdit(),
                      .current = pick(u"Current qty: "_qs, u"الكمية الحالية: "_qs) + NumberText::write(found->quantity),
                      .edit = [self, item = *found] {
                          if (self)
                              self->showEditLineDialog(item);
                      }});
}

GoodsLineEditDialog *SoldGoodsScreen::showEditLineDialog(const SoldGoodsItem &item)
{
    AppScope &scope = m_scope;
    // The sender captures the scope and the line's id, not the screen, so it does not depend on
    // the screen being alive. Both are read before the co_await. values.at(0) is the single
    // quantity field passed here; a second field would arrive at index 1.
    return showEdit(pick(u"Edit Quantity"_qs, u"تعديل الكمية"_qs), {quantityField(item.quantity)},
                    [&scope, id = item.id](std::vector<double> values) -> QCoro::Task<void> {
                        auto sent = scope.service<SoldGoodsRepository>().editLine(id, values.at(0));
                        co_await sent;
                    });
}
