#include "features/reports/ui/screens/sold_goods_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/number_text.h"
#include "features/reports/data/goods_line_input.h"
#include "features/reports/data/server_record_ids.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

SoldGoodsScreen::SoldGoodsScreen(AppScope &scope, QWidget *parent)
    : GoodsLinesScreen(scope,
                       {u"soldGoods"_qs, ResponsiveContext::localized(parent, u"Sold Goods"_qs, u"البضاعة المباعة"_qs),
                        ResponsiveContext::localized(parent, u"Total Revenue"_qs, u"إجمالي الإيرادات"_qs),
                        ResponsiveContext::localized(parent, u"No sold goods found"_qs, u"لا توجد مبيعات"_qs),
                        VIcons::brand},
                       scope.service<ReportState>().soldGoodsDates(),
                       scope.service<ReportState>().kept<SoldGoodsFigures>(), parent),
      m_sold(scope.service<ReportState>().kept<SoldGoodsFigures>())
{
    start();
}

void SoldGoodsScreen::readFigures()
{
    m_sold.read();
}

void SoldGoodsScreen::fetchAgain()
{
    m_sold.invalidate();
}

void SoldGoodsScreen::fetchForNewPeriod()
{
    m_sold.reset();
}

void SoldGoodsScreen::followFigures()
{
    frame()->follow(m_sold);
    if (!m_sold.value())
        return;
    const SoldGoodsData &data = *m_sold.value();
    const AppLocalizations &l10n = ResponsiveContext::l10n();
    const QString order = pick(u"Order"_qs, u"طلب"_qs);
    const QString pos = pick(u"POS"_qs, u"نقطة بيع"_qs);
    std::vector<GoodsLine> lines;
    lines.reserve(data.items.size());
    for (const SoldGoodsItem &item : data.items)
        lines.push_back({item.productName, item.customerName ? item.customerName : item.source ? item.source : pos,
                         order + u" #"_qs + item.orderNumber + u"  •  "_qs + item.date,
                         u"× "_qs + NumberText::write(item.quantity), QString::number(item.price, 'f', 2),
                         item.isPending() ? l10n.pending() : l10n.completed(), item.isPending()});
    showReport(data.totalItems, data.totalQty, data.totalRevenue, std::move(lines));
}

GoodsLineSheet *SoldGoodsScreen::showItemActions(int row)
{
    if (!m_sold.value() || row < 0 || std::size_t(row) >= m_sold.value()->items.size())
        return nullptr;
    const SoldGoodsItem item = m_sold.value()->items[std::size_t(row)];
    QPointer<SoldGoodsScreen> self(this);
    std::vector<GoodsLineSheet::Entry> entries;
    entries.push_back({u"soldGoodsOpenOrder"_qs, VIcons::invoice, pick(u"Open Order"_qs, u"فتح الطلب"_qs),
                       pick(u"Order"_qs, u"طلب"_qs) + u" #"_qs + item.orderNumber, [self, id = item.orderId] {
                           if (self)
                               (void)self->openRecord(u"order-details"_qs, ServerRecordIds::Kind::order, id);
                       }});
    if (item.isPending() && item.canEdit())
        entries.push_back({u"soldGoodsEditQuantity"_qs, VIcons::edit, pick(u"Edit Quantity"_qs, u"تعديل الكمية"_qs),
                           pick(u"Current qty: "_qs, u"الكمية الحالية: "_qs) + NumberText::write(item.quantity),
                           [self, item] {
                               if (self)
                                   self->showEditLineDialog(item);
                           }});
    else if (item.isPending())
        // The server named the line so that no edit can name it back.
        entries.push_back({u"soldGoodsEditQuantity"_qs, VIcons::lock, pick(u"Edit Quantity"_qs, u"تعديل الكمية"_qs),
                           QString(), nullptr});
    else
        entries.push_back({u"soldGoodsLocked"_qs, VIcons::lock,
                           pick(u"Order approved — cannot edit"_qs, u"الطلب مكتمل — لا يمكن التعديل"_qs), QString(),
                           nullptr});
    entries.push_back({u"soldGoodsEditProduct"_qs, VIcons::product, pick(u"Edit Product"_qs, u"تعديل المنتج"_qs),
                       QString(), [self, id = item.productId] {
                           if (self)
                               (void)self->openRecord(u"product-edit"_qs, ServerRecordIds::Kind::product, id);
                       }});
    return GoodsLineSheet::open(this, item.productName, std::move(entries));
}

GoodsLineEditDialog *SoldGoodsScreen::showEditLineDialog(const SoldGoodsItem &item)
{
    QPointer<SoldGoodsScreen> self(this);
    AppScope &scope = m_scope;
    GoodsLineEditDialog::Field quantity{u"soldGoodsQuantity"_qs, pick(u"Quantity"_qs, u"الكمية"_qs),
                                        NumberText::write(item.quantity),
                                        [](const QString &text) { return GoodsLineInput::quantity(text); },
                                        pick(u"Quantity must be > 0"_qs, u"يجب أن تكون الكمية أكبر من صفر"_qs)};
    return GoodsLineEditDialog::open(
        this, pick(u"Edit Quantity"_qs, u"تعديل الكمية"_qs), {quantity},
        [&scope, id = item.id](std::vector<double> values) -> QCoro::Task<void> {
            auto sent = scope.service<SoldGoodsRepository>().editLine(id, values.at(0));
            co_await sent;
        },
        [self] {
            if (self)
                self->frame()->fetchAgain();
        });
}
