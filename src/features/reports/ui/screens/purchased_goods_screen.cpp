#include "features/reports/ui/screens/purchased_goods_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/utils/number_text.h"
#include "features/reports/data/goods_line_input.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

PurchasedGoodsScreen::PurchasedGoodsScreen(AppScope &scope, QWidget *parent)
    : GoodsLinesScreen(
          scope,
          {u"purchasedGoods"_qs, ResponsiveContext::localized(parent, u"Purchased Goods"_qs, u"البضاعة المشتراة"_qs),
           ResponsiveContext::localized(parent, u"Total Value"_qs, u"إجمالي القيمة"_qs),
           ResponsiveContext::localized(parent, u"No purchased goods found"_qs, u"لا توجد مشتريات"_qs), VIcons::cart},
          scope.service<ReportState>().purchasedGoodsDates(), scope.service<ReportState>().kept<PurchasedGoodsFigures>(),
          parent),
      m_bought(scope.service<ReportState>().kept<PurchasedGoodsFigures>())
{
    start();
}

void PurchasedGoodsScreen::readFigures()
{
    m_bought.read();
}

void PurchasedGoodsScreen::fetchAgain()
{
    m_bought.invalidate();
}

void PurchasedGoodsScreen::fetchForNewPeriod()
{
    m_bought.reset();
}

void PurchasedGoodsScreen::followFigures()
{
    frame()->follow(m_bought);
    if (!m_bought.value())
        return;
    const PurchasedGoodsData &data = *m_bought.value();
    const AppLocalizations &l10n = ResponsiveContext::l10n();
    const QString invoice = pick(u"Invoice"_qs, u"فاتورة"_qs);
    std::vector<GoodsLine> lines;
    lines.reserve(data.items.size());
    for (const PurchasedGoodsItem &item : data.items)
        lines.push_back({item.productName, item.supplierName,
                         invoice + u" #"_qs + item.invoiceNumber + u"  •  "_qs + item.date,
                         u"× "_qs + NumberText::write(item.quantity), QString::number(item.unitPrice, 'f', 2),
                         item.isDraft() ? l10n.draft() : l10n.approved(), item.isDraft()});
    showReport(data.totalItems, data.totalQty, data.totalValue, std::move(lines));
}

GoodsLineSheet *PurchasedGoodsScreen::showItemActions(int row)
{
    if (!m_bought.value() || row < 0 || std::size_t(row) >= m_bought.value()->items.size())
        return nullptr;
    const PurchasedGoodsItem item = m_bought.value()->items[std::size_t(row)];
    QPointer<PurchasedGoodsScreen> self(this);
    std::vector<GoodsLineSheet::Entry> entries;
    entries.push_back({u"purchasedGoodsOpenInvoice"_qs, VIcons::invoice, pick(u"Open Invoice"_qs, u"فتح الفاتورة"_qs),
                       pick(u"Invoice"_qs, u"فاتورة"_qs) + u" #"_qs + item.invoiceNumber, [self, id = item.invoiceId] {
                           if (!self)
                               return;
                           if (Router *router = Router::of(self))
                               (void)router->pushNamed(u"purchase-order-detail"_qs, {{u"id"_qs, id}});
                       }});
    const QString current = pick(u"Qty: "_qs, u"الكمية: "_qs) + NumberText::write(item.quantity) +
                            pick(u"  Price: "_qs, u"  السعر: "_qs) + NumberText::write(item.unitPrice);
    if (item.isDraft() && item.canEdit())
        entries.push_back({u"purchasedGoodsEditLine"_qs, VIcons::edit, pick(u"Edit Line"_qs, u"تعديل السطر"_qs), current,
                           [self, item] {
                               if (self)
                                   self->showEditLineDialog(item);
                           }});
    else if (item.isDraft())
        // The server named the line so that no edit can name it back.
        entries.push_back(
            {u"purchasedGoodsEditLine"_qs, VIcons::lock, pick(u"Edit Line"_qs, u"تعديل السطر"_qs), QString(), nullptr});
    else
        entries.push_back({u"purchasedGoodsLocked"_qs, VIcons::lock,
                           pick(u"Invoice approved — cannot edit"_qs, u"الفاتورة معتمدة — لا يمكن التعديل"_qs),
                           QString(), nullptr});
    entries.push_back({u"purchasedGoodsEditProduct"_qs, VIcons::product, pick(u"Edit Product"_qs, u"تعديل المنتج"_qs),
                       QString(), [self, id = item.productId] {
                           if (self)
                               (void)self->openRecord(u"product-edit"_qs, ServerRecordIds::Kind::product, id);
                       }});
    return GoodsLineSheet::open(this, item.productName, std::move(entries));
}

GoodsLineEditDialog *PurchasedGoodsScreen::showEditLineDialog(const PurchasedGoodsItem &item)
{
    QPointer<PurchasedGoodsScreen> self(this);
    AppScope &scope = m_scope;
    GoodsLineEditDialog::Field quantity{u"purchasedGoodsQuantity"_qs, pick(u"Quantity"_qs, u"الكمية"_qs),
                                        NumberText::write(item.quantity),
                                        [](const QString &text) { return GoodsLineInput::quantity(text); },
                                        pick(u"Quantity must be > 0"_qs, u"يجب أن تكون الكمية أكبر من صفر"_qs)};
    GoodsLineEditDialog::Field price{
        u"purchasedGoodsUnitPrice"_qs, pick(u"Unit Price"_qs, u"سعر الوحدة"_qs), NumberText::write(item.unitPrice),
        [](const QString &text) { return GoodsLineInput::unitPrice(text); },
        pick(u"Price must be >= 0"_qs, u"يجب أن يكون السعر أكبر من أو يساوي صفر"_qs)};
    return GoodsLineEditDialog::open(
        this, pick(u"Edit Line"_qs, u"تعديل السطر"_qs), {quantity, price},
        [&scope, id = item.id](std::vector<double> values) -> QCoro::Task<void> {
            auto sent = scope.service<PurchasedGoodsRepository>().editLine(id, values.at(0), values.at(1));
            co_await sent;
        },
        [self] {
            if (self)
                self->frame()->fetchAgain();
        });
}
