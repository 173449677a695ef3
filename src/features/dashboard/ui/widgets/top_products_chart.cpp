/*
 * Puts a title over a stack of three pages and shows one of them according to how the read of the
 * top products stands. refresh() makes that choice from the provider's result and fills the bars
 * only when there are products to list. The constructor calls it once, after the stack is
 * complete, so the card starts on the right page.
 */
#include "features/dashboard/ui/widgets/top_products_chart.h"

#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/legend_item.h"
#include "features/dashboard/ui/widgets/product_bars.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"

#include <QStackedLayout>
#include <QVBoxLayout>

// The bars receive a function instead of a finished symbol, so they can ask for the current one
// whenever they need it. The three pages are made without a parent; they get one when the column
// takes in their stack.
TopProductsChart::TopProductsChart(AppScope &scope, Clock clock, QWidget *parent)
    : DashboardChartCard(scope, std::move(clock), parent), m_pages(new QStackedLayout()),
      m_shimmer(new VLoadingShimmer(VShimmerType::list, 5, ProductBars::rowHeight)),
      m_placeholder(new ProductPlaceholderRows()), m_bars(new ProductBars([this] { return symbol(); }))
{
    setObjectName(QStringLiteral("topProductsChart"));
    m_shimmer->setObjectName(QStringLiteral("topProductsLoading"));
    setTitle(QStringLiteral("Top Selling Products"), QStringLiteral("المنتجات الأكثر مبيعاً"));
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleText());
    column->addSpacing(16);
    m_pages->addWidget(m_shimmer);
    m_pages->addWidget(m_placeholder);
    m_pages->addWidget(m_bars);
    column->addLayout(m_pages);
    column->addStretch(1);
    setChild(body);
    refresh();
}

QWidget *TopProductsChart::shownContent() const
{
    return m_pages->currentWidget();
}

std::vector<DashboardResultBase *> TopProductsChart::shownResults() const
{
    // Names the same result refresh() draws from, so the two need to change together.
    return {&providers().topProducts()};
}

void TopProductsChart::refresh()
{
    const DashboardResult<std::vector<TopProductData>> &products = providers().topProducts();
    // Tested before the value, so a failed read shows the placeholder even if the result still
    // holds earlier products.
    if (products.status() == DashboardResult<std::vector<TopProductData>>::Status::error) {
        m_pages->setCurrentWidget(m_placeholder);
        return;
    }
    // No value and no error means the figures are still awaited. Returning here also guards the
    // dereferences below.
    if (!products.value()) {
        m_pages->setCurrentWidget(m_shimmer);
        return;
    }
    if (products.value()->empty()) {
        m_pages->setCurrentWidget(m_placeholder);
        return;
    }
    const bool rtl = !english();
    std::vector<ProductBars::Row> rows;
    // Rows keep the provider's order. The cast drops any fraction of the quantity, so 2.75 units
    // show as 2.
    for (const TopProductData &product : *products.value())
        rows.push_back({ProductBars::shownName(product.name, product.nameAr, rtl), product.revenue, int(product.quantity)});
    m_bars->setRows(std::move(rows));
    m_pages->setCurrentWidget(m_bars);
}
