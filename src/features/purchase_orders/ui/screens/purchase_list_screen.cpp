/*
 * Builds a fixed menu of cards, one for each purchasing register, under a title. The constructor
 * does all the work: it lays out the title row, then turns a local table of entries into cards
 * inside a column made by VHubCard. The prefix "purchaseHub:" ties the two methods together, since
 * the constructor hands it to each card and the lookup puts it before a route name to find that
 * card again.
 */
#include "features/purchase_orders/ui/screens/purchase_list_screen.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_hub_card.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Puts 0xFF in the top byte, which is alpha, so 0x10B981 becomes 0xFF10B981, an opaque colour.
// Callers give only the six colour digits.
QColor hubRgb(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

} // namespace

PurchaseListScreen::PurchaseListScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchaseListScreen"));
    const bool rtl = ResponsiveContext::isRtl(this);
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new VText(rtl ? QStringLiteral("المشتريات") : QStringLiteral("Purchase"),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("purchaseHubTitle"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(side, 16, side, 8);
    titleRow->addWidget(title);
    column->addLayout(titleRow);

    QVBoxLayout *cards = VHubCard::addDoorColumn(this, column, QMargins(side, 8, side, side));
    const VHubCard::Entry entries[] = {
        {"purchase-orders", u"Purchase Orders"_qs, u"أوامر الشراء"_qs, u"Purchase"_qs, u"المشتريات"_qs, VIcons::cart,
         std::nullopt},
        {"purchase-invoice-list", u"Purchase Invoices"_qs, u"فواتير المشتريات"_qs,
         u"Convert an approved PO into stock and accounting entries"_qs,
         u"تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية"_qs, VIcons::invoice, hubRgb(0x10B981)},
        {"supplier-payment-list", u"Supplier Payments"_qs, u"دفعات الموردين"_qs,
         u"Record payment to a supplier to reduce outstanding balance"_qs, u"تسجيل دفعة لمورد لتخفيض الرصيد المستحق"_qs,
         VIcons::cash, hubRgb(0xEF4444)},
        {"supplier-dues", u"Supplier Dues Report"_qs, u"تقرير مستحقات الموردين"_qs,
         u"View outstanding balances for all suppliers"_qs, u"عرض الأرصدة المستحقة لجميع الموردين"_qs, VIcons::invoice,
         hubRgb(0xF59E0B)},
    };
    // Cards are added in the order of the table, so reordering its rows reorders the menu.
    for (const VHubCard::Entry &entry : entries)
        cards->addWidget(new VHubCard(entry, QStringLiteral("purchaseHub:"), this));
    cards->addStretch(1);
}

// Searches the child widgets by object name, so the prefix here must stay the same as the one
// given to the cards.
QAbstractButton *PurchaseListScreen::entry(const QString &routeName) const
{
    return findChild<QAbstractButton *>(QStringLiteral("purchaseHub:") + routeName);
}
