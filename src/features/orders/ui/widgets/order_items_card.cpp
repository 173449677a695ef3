/*
 * Builds the order's table once, in the constructor, by stacking widgets in a vertical column: a
 * painted header band, then one row per item with a rule between neighbours. The band and the rows
 * don't share a grid; they line up because columns() gives them the same stretches and gaps and
 * because both set side margins of 10. Names, figures and labels are turned into text on the way
 * in, so the finished card holds plain widgets and nothing that follows later changes to the
 * items.
 */
#include "features/orders/ui/widgets/order_items_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The header's light band: its own grey in the light theme, the surface at half opacity in the
// dark one.
class HeaderBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The theme is looked up at paint time and no colour is stored, so a repaint after a theme
    // change picks up the new fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const QColor fill = theme.mode.brightness == Brightness::Light
                                ? OrderDetailLooks::lightHeaderBand
                                : AppColors::withOpacity(theme.colorScheme.surface, 0.5);
        // Without this the painter's default pen would draw an outline around the band.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), AppRadius::smallTile, AppRadius::smallTile);
    }
};

// Products over three shares of the width, quantity, price and total over one each.
QGridLayout *columns(QWidget *parent)
{
    // Passing the parent installs the grid as that widget's layout. With 624 pixels inside the
    // margins, the three gaps of 8 leave 600, shared as 300, 100, 100 and 100 as long as the
    // contents fit. Change a stretch or gap here and not in a single row, or header and figures
    // drift apart.
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

// A figure of the table, read left to right in both languages but kept at its column's end
// (the left edge in Arabic) or centre.
VText *figure(const QString &value, QWidget *parent, bool centred, int weight = 0)
{
    VText *t = OrderDetailLooks::text(value, AppTypeScale::bodySmall, parent, weight);
    t->setMaxLines(1);
    t->setLayoutDirection(Qt::LeftToRight);
    // The side is asked of the parent, since the label itself has just been forced left to right
    // and can no longer tell which language is in use.
    const Qt::Alignment end = ResponsiveContext::isRtl(parent) ? Qt::AlignLeft : Qt::AlignRight;
    // AlignAbsolute stops Qt from mirroring left and right again after the side has been chosen
    // above.
    t->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (centred ? Qt::AlignHCenter : end));
    return t;
}
} // namespace

// The discount comes off once for the line, not per unit, and tax plays no part. Price 10,
// purchase price 7, quantity 3 and discount 2 give 3 × 3 − 2 = 7; a negative result is a loss.
double OrderItemsCard::lineProfit(const OrderItem &item)
{
    return (item.price - item.purchasePrice) * item.quantity - item.discount;
}

// Truncation goes towards zero and doesn't round, so 2.9 gives "2" and 0.5 gives "0". The value
// has to fit a 64-bit integer.
QString OrderItemsCard::wholeQuantity(double quantity)
{
    return QString::number(qint64(std::trunc(quantity)));
}

// The items are read during construction and no reference to them is kept, so the vector may go
// away afterwards. To show changed items, build a new card.
OrderItemsCard::OrderItemsCard(const std::vector<OrderItem> &items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderItemsCard"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new HeaderBand(body);
    band->setObjectName(QStringLiteral("orderItemsHeader"));
    QGridLayout *head = columns(band);
    head->setContentsMargins(10, 8, 10, 8);
    const QStringList headers{tr(u"Products"_qs, u"المنتجات"_qs), tr(u"Quantity"_qs, u"الكمية"_qs),
                              tr(u"Price"_qs, u"السعر"_qs), tr(u"Total"_qs, u"الإجمالي"_qs)};
    for (int c = 0; c < headers.size(); ++c) {
        VText *t = OrderDetailLooks::muted(headers[c], AppTypeScale::labelMedium, band, 700);
        t->setMaxLines(1);
        // Leading and trailing follow the layout direction, so in Arabic the headings move to the
        // same sides as the figures that figure() places by hand.
        t->setAlignment((c == 0 ? Qt::AlignLeading : c == 1 ? Qt::AlignHCenter : Qt::AlignTrailing) |
                        Qt::AlignVCenter);
        head->addWidget(t, 0, c);
    }
    column->addWidget(band);

    for (std::size_t i = 0; i < items.size(); ++i) {
        const OrderItem &item = items[i];
        // The index, counted from 0, ends the object names of the row and its labels, so
        // "orderItemTotal:0" finds the first line's total even when two lines hold the same
        // product.
        const QString n = QString::number(i);
        auto *line = new QWidget(body);
        line->setObjectName(u"orderItem:"_qs + n);
        QGridLayout *grid = columns(line);
        grid->setContentsMargins(10, 10, 10, 10);

        auto *nameCell = new QWidget(line);
        auto *nameColumn = new QVBoxLayout(nameCell);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(2);
        VText *name = OrderDetailLooks::text(item.productName, AppTypeScale::bodyMedium, nameCell, 600);
        name->setObjectName(u"orderItemName:"_qs + n);
        name->setMaxLines(1);
        nameColumn->addWidget(name);
        const double profit = lineProfit(item);
        // The second row exists when it has something to say: tax above zero, or a profit or loss.
        // A line with neither is just its name, with no empty gap beneath.
        if (item.tax > 0 || profit != 0) {
            auto *facts = new QHBoxLayout;
            facts->setSpacing(8);
            if (item.tax > 0) {
                VText *tax = OrderDetailLooks::muted(tr(u"Tax"_qs, u"الضرائب"_qs) + u": "_qs +
                                                         Formatters::amount(item.tax),
                                                     AppTypeScale::labelSmall, nameCell);
                tax->setObjectName(u"orderItemTax:"_qs + n);
                facts->addWidget(tax);
            }
            // Testing against zero and not for a positive value keeps losses on show, in red.
            if (profit != 0) {
                VText *p = OrderDetailLooks::coloured(tr(u"Profit"_qs, u"الربح"_qs) + u": "_qs +
                                                          Formatters::amount(profit),
                                                      AppTypeScale::labelSmall,
                                                      profit > 0 ? OrderDetailLooks::teal : OrderDetailLooks::red,
                                                      nameCell);
                p->setObjectName(u"orderItemProfit:"_qs + n);
                facts->addWidget(p);
            }
            // The stretch takes the spare width, so tax and profit stay together at the start
            // edge.
            facts->addStretch(1);
            nameColumn->addLayout(facts);
        }
        grid->addWidget(nameCell, 0, 0);
        VText *quantity = figure(wholeQuantity(item.quantity), line, true);
        quantity->setObjectName(u"orderItemQuantity:"_qs + n);
        grid->addWidget(quantity, 0, 1);
        VText *price = figure(Formatters::amount(item.price), line, false);
        price->setObjectName(u"orderItemPrice:"_qs + n);
        grid->addWidget(price, 0, 2);
        // Uses the full quantity, not the truncated one shown beside it, and leaves tax and
        // discount out: 2.5 at a price of 10 gives 25.
        VText *total = figure(Formatters::amount(item.price * item.quantity), line, false, 600);
        total->setObjectName(u"orderItemTotal:"_qs + n);
        grid->addWidget(total, 0, 3);
        column->addWidget(line);
        // Rules go between lines and not after the last: three items get two, a single item none.
        if (i + 1 < items.size())
            column->addWidget(OrderDetailLooks::rule(body));
    }

    auto *card = new VCard(body, this);
    card->setObjectName(QStringLiteral("orderItemsCardFrame"));
    // Counts the lines, not the units: two products of five pieces each give 2. With no items the
    // card still shows its header band and a count of 0.
    card->setTitle(tr(u"Items"_qs, u"عناصر الطلب"_qs) + u" ("_qs + QString::number(items.size()) + u')');
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}
