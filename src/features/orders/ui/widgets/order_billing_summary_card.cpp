/*
 * Builds the bill panel of an order in one pass, in the constructor, from a plain set of figures.
 * Rows are appended top to bottom to a single column: subtotal and tax, the reductions that apply,
 * a rule, the grand total, then a tinted box with paid and remaining and a second one for a
 * non-zero profit. Amounts are shown as given, except the remaining sum, which is worked out here.
 * No figures are kept afterwards, so different figures need a new instance.
 */
#include "features/orders/ui/widgets/order_billing_summary_card.h"

#include "core/utils/formatters.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_summary_row.h"
#include "shared/widgets/v_card.h"
#include "features/orders/ui/widgets/order_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Subtracting doubles can leave a tiny rest, and such a rest must not turn the remaining row red:
// about 0.005 still counts as settled.
constexpr double tolerance = 0.01;

// A rounded box tinted with one colour at a low opacity.
class TintBox : public QWidget
{
public:
    TintBox(const QColor &tint, qreal opacity, QWidget *parent) : QWidget(parent), m_tint(tint), m_opacity(opacity) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would outline the box.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(m_tint, m_opacity));
        painter.drawRoundedRect(QRectF(rect()), AppRadius::largeTile, AppRadius::largeTile);
    }

private:
    QColor m_tint;
    qreal m_opacity;
};
// A rising or falling trend line in the profit's colour.
class TrendGlyph : public QWidget
{
public:
    TrendGlyph(bool rising, const QColor &color, QWidget *parent) : QWidget(parent), m_rising(rising), m_color(color)
    {
        // The fixed size stops the row's layout from stretching the glyph, which is drawn across
        // the whole square.
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        OrderIcons::paint(painter, m_rising ? OrderIcon::trendUp : OrderIcon::trendDown, QRectF(rect()), m_color);
    }

private:
    bool m_rising;
    QColor m_color;
};
} // namespace

OrderBillingSummaryCard::OrderBillingSummaryCard(const Figures &f, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderBillingSummary"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Names the row and appends it. The rows are created without a parent; addWidget makes them
    // children of body, which then owns them.
    auto add = [&](const char *name, OrderSummaryRow *row) {
        row->setObjectName(QString::fromLatin1(name));
        column->addWidget(row);
    };
    add("orderBillSubtotal", new OrderSummaryRow(tr(u"Subtotal"_qs, u"المجموع الفرعي"_qs), f.subtotal, {}));
    add("orderBillTax", new OrderSummaryRow(tr(u"Tax"_qs, u"الضريبة"_qs), f.tax, {}));
    // A reduction of zero or less gets no row. A shown one is passed as a positive figure with the
    // negative flag set.
    if (f.discount > 0)
        add("orderBillDiscount",
            new OrderSummaryRow(tr(u"Discount Amount"_qs, u"مبلغ الخصم"_qs), f.discount, {.negative = true}));
    if (f.couponDiscount > 0)
        add("orderBillCoupon",
            new OrderSummaryRow(tr(u"Coupon Code"_qs, u"رمز الكوبون"_qs), f.couponDiscount, {.negative = true}));
    column->addSpacing(4);
    column->addWidget(OrderDetailLooks::rule(body));
    column->addSpacing(4);
    add("orderBillGrandTotal", new OrderSummaryRow(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs), f.orderAmount,
                                                   {.bold = true, .large = true}));

    // An overpaid order leaves 0, not a negative sum: 50 due and 60 paid give max(0, -10) = 0.
    const double remaining = std::max(0.0, f.orderAmount - f.paidAmount);
    auto *paidBox = new TintBox(OrderDetailLooks::teal, 0.06, body);
    auto *paidColumn = new QVBoxLayout(paidBox);
    paidColumn->setContentsMargins(12, 10, 12, 10);
    paidColumn->setSpacing(6);
    auto *paid = new OrderSummaryRow(tr(u"Paid"_qs, u"المدفوع"_qs), f.paidAmount, {.color = OrderDetailLooks::teal});
    paid->setObjectName(QStringLiteral("orderBillPaid"));
    paidColumn->addWidget(paid);
    // The colour allows for the tolerance but the figure does not: 0.02 left is red, 0.005 is
    // teal, and both are passed on unrounded.
    auto *left = new OrderSummaryRow(tr(u"Remaining"_qs, u"المتبقي"_qs), remaining,
                                     {.color = remaining > tolerance ? OrderDetailLooks::red : OrderDetailLooks::teal});
    left->setObjectName(QStringLiteral("orderBillRemaining"));
    paidColumn->addWidget(left);
    column->addSpacing(6);
    column->addWidget(paidBox);

    // Zero is also the default in Figures, so a caller that sets no profit gets no box.
    if (f.profit != 0) {
        const bool gain = f.profit > 0;
        const QColor tone = gain ? OrderDetailLooks::teal : OrderDetailLooks::red;
        auto *profitBox = new TintBox(tone, 0.08, body);
        profitBox->setObjectName(QStringLiteral("orderBillProfit"));
        auto *row = new QHBoxLayout(profitBox);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(new TrendGlyph(gain, tone, profitBox));
        // The stretch factor of 1 gives the label the spare width, which pushes the amount to the
        // far edge.
        row->addWidget(OrderDetailLooks::coloured(tr(u"Profit"_qs, u"الربح"_qs), AppTypeScale::titleSmall, tone,
                                                  profitBox, 700),
                       1);
        VText *amount =
            OrderDetailLooks::coloured(Formatters::amount(f.profit), AppTypeScale::titleSmall, tone, profitBox, 700);
        amount->setObjectName(QStringLiteral("orderBillProfitAmount"));
        // Keeps the sign and digits of the amount in order when the card runs right to left.
        amount->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(amount);
        column->addSpacing(6);
        column->addWidget(profitBox);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VCard(body, this));
}
