/*
 * Fits purchased lines into the shared goods report screen. The constructor hands the base its
 * texts, names and date range; lineOf() turns an item into the texts of a row. A tap goes from
 * openLine() to showItemActions(), whose sheet can lead on to showEditLineDialog(), and that sends
 * the new quantity and price to the repository.
 */
#include "features/reports/ui/screens/purchased_goods_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/number_text.h"
#include "features/reports/data/goods_line_input.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

// The texts are localized through parent because this object is not yet a constructed widget while
// the base's arguments are evaluated. The named fields must keep the order in which the struct
// declares them.
PurchasedGoodsScreen::PurchasedGoodsScreen(AppScope &scope, QWidget *parent)
    : GoodsReportScreen(
          scope,
          {.prefix = u"purchasedGoods"_qs,
           .title = ResponsiveContext::localized(parent, u"Purchased Goods"_qs, u"البضاعة المشتراة"_qs),
           .valueLabel = ResponsiveContext::localized(parent, u"Total Value"_qs, u"إجمالي القيمة"_qs),
           .empty = ResponsiveContext::localized(parent, u"No purchased goods found"_qs, u"لا توجد مشتريات"_qs),
           .emptyIcon = VIcons::cart,
           .document = {ResponsiveContext::localized(parent, u"Invoice"_qs, u"فاتورة"_qs),
                        u"purchase-invoice-detail"_qs, ServerRecordIds::Kind::purchaseInvoice},
           .openName = u"purchasedGoodsOpenInvoice"_qs,
           .openTitle = ResponsiveContext::localized(parent, u"Open Invoice"_qs, u"فتح الفاتورة"_qs),
           .editName = u"purchasedGoodsEditLine"_qs,
           .editTitle = ResponsiveContext::localized(parent, u"Edit Line"_qs, u"تعديل السطر"_qs),
           .lockedTitle = ResponsiveContext::localized(parent, u"Invoice approved — cannot edit"_qs,
                                                       u"الفاتورة معتمدة — لا يمكن التعديل"_qs)},
          scope.service<ReportState>().purchasedGoodsDates(), parent)
{
    // Called from this body because the overrides of this class are in effect here; a virtual call
    // made during the base constructor would not reach them.
    start();
}

// The values fill GoodsLine by position, so their order matters. The price always has two
// decimals, 12.5 giving "12.50", and the draft state is passed twice, as a text and as a flag.
GoodsLine PurchasedGoodsScreen::lineOf(const PurchasedGoodsItem &item) const
{
    const AppLocalizations &l10n = ResponsiveContext::l10n();
    return {item.productName,
            item.supplierName,
            documentText(item.invoiceNumber) + u"  •  "_qs + item.date,
            u"× "_qs + NumberText::write(item.quantity),
            QString::number(item.unitPrice, 'f', 2),
            item.isDraft() ? l10n.draft() : l10n.approved(),
            item.isDraft()};
}

GoodsLineSheet *PurchasedGoodsScreen::showItemActions(int row)
{
    const PurchasedGoodsItem *found = itemAt(row);
    if (!found)
        return nullptr;
    // The sheet's edit action may run after the screen is gone, so it checks this pointer first.
    // It also takes a copy of the item, so it does not depend on found still being valid by then.
    QPointer<PurchasedGoodsScreen> self(this);
    return showSheet({.productName = found->productName,
                      .productId = found->productId,
                      .documentNumber = found->invoiceNumber,
                      .documentId = found->invoiceId,
                      .open = found->isDraft(),
                      .canEdit = found->canEdit(),
                      .current = pick(u"Qty: "_qs, u"الكمية: "_qs) + NumberText::write(found->quantity) +
                                 pick(u"  Price: "_qs, u"  السعر: "_qs) + NumberText::write(found->unitPrice),
                      .edit = [self, item = *found] {
                          if (self)
                              self->showEditLineDialog(item);
                      }});
}

GoodsLineEditDialog *PurchasedGoodsScreen::showEditLineDialog(const PurchasedGoodsItem &item)
{
    // The save step captures the scope and the line's id instead of the screen, so it does not
    // reach through this object.
    AppScope &scope = m_scope;
    GoodsLineEditDialog::Field price{
        u"purchasedGoodsUnitPrice"_qs, pick(u"Unit Price"_qs, u"سعر الوحدة"_qs), NumberText::write(item.unitPrice),
        [](const QString &text) { return GoodsLineInput::unitPrice(text); },
        pick(u"Price must be >= 0"_qs, u"يجب أن يكون السعر أكبر من أو يساوي صفر"_qs)};
    // The values are used in the order of the field list: at(0) is the quantity, at(1) the price.
    // Captures belong to the lambda object and not to the coroutine, so they are read before the
    // co_await.
    return showEdit(pick(u"Edit Line"_qs, u"تعديل السطر"_qs), {quantityField(item.quantity), price},
                    [&scope, id = item.id](std::vector<double> values) -> QCoro::Task<void> {
                        auto sent = scope.service<PurchasedGoodsRepository>().editLine(id, values.at(0), values.at(1));
                        co_await sent;
                    });
}
