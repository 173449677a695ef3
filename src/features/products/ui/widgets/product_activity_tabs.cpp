/*
 * Shows three histories of one product as tabs over a stack of pages. The constructor fills the
 * stack with progress bars, then starts three asynchronous reads; each one ends by swapping its
 * own placeholder for a table, an empty note or an error. Tab, page and read are tied together
 * only by their index, so the three must keep the same order. The free functions build parentless
 * widgets that the layouts and the stack take over.
 */
#include "features/products/ui/widgets/product_activity_tabs.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/products/ui/widgets/table_header.h"
#include "features/products/ui/widgets/table_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor revenueColor(0x0E, 0x8C, 0x7C);
const QColor purchaseColor(0x3D, 0x6F, 0xA8);
const QColor lossColor(0xB4, 0x50, 0x3B);

// Wraps the child between two equal stretches, so it sits in the middle of whatever height the
// page has. The box has no parent: the caller must put it into the stack, which then owns it.
QWidget *centred(QWidget *child)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *busy()
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("activityLoading"));
    // An equal minimum and maximum put the bar in its busy state, as the progress of a read is not
    // known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 4);
    return centred(bar);
}

// The summary strip over a table: a figure at the start and one at the end.
QWidget *summary(const QString &start, const QColor &startColor, const QString &end, const QColor &endColor)
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("activitySummary"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 8, 16, 8);
    AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::labelLarge, startColor);
    style.weight = 700;
    auto *first = new VText(start, style, strip);
    first->setObjectName(QStringLiteral("summaryStart"));
    auto *second = new VText(end, style.withColor(endColor), strip);
    second->setObjectName(QStringLiteral("summaryEnd"));
    second->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return strip;
}

// The strip, the header and the rows, scrolling within the tab's height.
QWidget *table(QWidget *strip, const QStringList &titles,
               const std::vector<std::pair<QStringList, std::optional<QColor>>> &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The strip may be null, as it is for stock takes; the header then comes first.
    if (strip)
        column->addWidget(strip);
    column->addWidget(new TableHeader(titles, box));
    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("activityRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so the rows need no sideways scrolling and
    // that bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *lines = new QWidget;
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(0);
    for (const auto &[cells, color] : rows)
        linesColumn->addWidget(new TableRow(cells, color, lines));
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the page.
    linesColumn->addStretch(1);
    scroll->setWidget(lines);
    column->addWidget(scroll, 1);
    return box;
}
} // namespace

QString ProductActivityTabs::wholeNumber(double value)
{
    const double whole = std::trunc(value);
    // -0.5 cuts to 0, written without its sign.
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

QString ProductActivityTabs::varianceText(double variance)
{
    // The sign is decided before the fraction is cut: 0.4 gives "+0", while -0.4 gives a plain
    // "0".
    return (variance >= 0 ? u"+"_qs : QString()) + wholeNumber(variance);
}

ProductActivityTabs::ProductActivityTabs(AppScope &scope, const QString &productId, QWidget *parent)
    : OutlinedCard(parent), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("productActivityTabs"));
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);
    AppTextStyle titleStyle = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {});
    auto *title = new VText(tr(u"Product Activity"_qs, u"نشاط المنتج"_qs), titleStyle, this);
    title->setObjectName(QStringLiteral("activityTitle"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 0, 16, 0);
    titleRow->addWidget(title);
    column->addLayout(titleRow);
    m_tabs->setObjectName(QStringLiteral("activityTabBar"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->addTab(tr(u"Sales History"_qs, u"سجل المبيعات"_qs));
    m_tabs->addTab(tr(u"Purchase History"_qs, u"سجل المشتريات"_qs));
    m_tabs->addTab(tr(u"Stock Movements"_qs, u"حركات المخزون"_qs));
    column->addWidget(m_tabs);
    // One height for loading, empty, failed and filled pages, so the card does not jump when a
    // read ends; longer tables scroll inside it.
    m_pages->setFixedHeight(viewHeight);
    // Each tab needs a page from the start, because showIn replaces the page at an index and the
    // tab bar selects pages by that same index.
    for (int i = 0; i < 3; ++i)
        m_pages->addWidget(busy());
    column->addWidget(m_pages);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    ProductHistory &history = scope.service<ProductHistory>();
    // The reads start together and may end in any order. The record type, the index and the
    // builder of each call must belong to the same tab.
    load<SaleRecord>(0, history.sales(productId), &ProductActivityTabs::salesTable);
    load<PurchaseRecord>(1, history.purchases(productId), &ProductActivityTabs::purchasesTable);
    load<StockTakeRecord>(2, history.stockTakes(productId), &ProductActivityTabs::stockTakesTable);
}

QWidget *ProductActivityTabs::tabPage(int index) const
{
    // The widget changes once the tab's read ends, and the former one is then deleted, so callers
    // should ask again rather than keep the pointer.
    return m_pages->widget(index);
}

void ProductActivityTabs::showIn(int index, QWidget *content)
{
    // The old page is fetched first, because the insertion pushes it one place on. Taking it out
    // afterwards brings the later pages back to their own indexes, so the other loads still hit
    // the right tab.
    QWidget *old = m_pages->widget(index);
    m_pages->insertWidget(index, content);
    m_pages->removeWidget(old);
    // Removing a page from the stack does not delete it, so that is done here, once control is
    // back in the event loop.
    old->deleteLater();
    // Inserting and removing can leave the stack on another page, for example when the visible
    // placeholder is the one replaced; the tab bar decides what is shown.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
}

void ProductActivityTabs::showFailure(int index, const QString &message)
{
    auto *text = new VText(message, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger));
    text->setObjectName(QStringLiteral("activityError"));
    text->setAlignment(Qt::AlignCenter);
    showIn(index, centred(text));
}

namespace {
QWidget *nothingFound(const QWidget *context)
{
    auto *text = new VText(ResponsiveContext::localized(context, u"No transactions found"_qs, u"لا توجد حركات"_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted));
    text->setObjectName(QStringLiteral("activityEmpty"));
    return centred(text);
}
} // namespace

// Waits for one read and then fills its tab. The task is taken by value, so it lives in the
// coroutine's own frame while it is suspended. The card may be destroyed during the wait, so
// nothing of it may be touched between the co_await and the check of the guarded pointer.
template <class Record>
QCoro::Task<void> ProductActivityTabs::load(int index, QCoro::Task<std::vector<Record>> read,
                                            QWidget *(ProductActivityTabs::*build)(const std::vector<Record> &))
{
    QPointer<ProductActivityTabs> self(this);
    std::vector<Record> records;
    std::optional<QString> failure;
    try {
        records = co_await read;
    } catch (...) {
        // Turned into text inside the handler, while the exception is still the current one;
        // showing it waits until the card is known to exist.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    if (failure)
        showFailure(index, *failure);
    else if (records.empty())
        showIn(index, nothingFound(this));
    else
        showIn(index, (this->*build)(records));
}

QString ProductActivityTabs::localized(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Sums the quantities before cutting the fraction: two sales of 1.5 each list as "1" and "1", but
// the strip says 3. The revenue adds up the stored totals and does not multiply quantity by price.
QWidget *ProductActivityTabs::salesTable(const std::vector<SaleRecord> &records)
{
    double sold = 0, revenue = 0;
    std::vector<std::pair<QStringList, std::optional<QColor>>> rows;
    for (const SaleRecord &r : records) {
        sold += r.quantity;
        revenue += r.total;
        rows.push_back({{Formatters::date(r.date), wholeNumber(r.quantity), Formatters::amount(r.price),
                         Formatters::amount(r.total)},
                        std::nullopt});
    }
    QWidget *strip = summary(
        localized(u"Total Sold"_qs, u"إجمالي المبيعات"_qs) + u": "_qs + wholeNumber(sold),
        AppTheme::of(this).colorScheme.primary,
        localized(u"Total Revenue"_qs, u"إجمالي الإيرادات"_qs) + u": "_qs + Formatters::amount(revenue), revenueColor);
    return table(strip, amountTitles(), rows);
}

// Mirrors salesTable, with the cost of each purchase in the price column and the strip's end
// figure in the purchase colour.
QWidget *ProductActivityTabs::purchasesTable(const std::vector<PurchaseRecord> &records)
{
    double bought = 0, spent = 0;
    std::vector<std::pair<QStringList, std::optional<QColor>>> rows;
    for (const PurchaseRecord &r : records) {
        bought += r.quantity;
        spent += r.total;
        rows.push_back({{Formatters::date(r.date), wholeNumber(r.quantity), Formatters::amount(r.cost),
                         Formatters::amount(r.total)},
                        std::nullopt});
    }
    QWidget *strip =
        summary(localized(u"Total Purchased"_qs, u"إجمالي المشتريات"_qs) + u": "_qs + wholeNumber(bought),
                AppTheme::of(this).colorScheme.primary,
                localized(u"Total"_qs, u"الإجمالي"_qs) + u": "_qs + Formatters::amount(spent), purchaseColor);
    return table(strip, amountTitles(), rows);
}

// Lists system and counted quantities without a summary strip. The row colour follows the sign of
// the uncut variance, so 0.4 is coloured as a gain though it reads "+0"; exactly zero passes no
// colour.
QWidget *ProductActivityTabs::stockTakesTable(const std::vector<StockTakeRecord> &records)
{
    std::vector<std::pair<QStringList, std::optional<QColor>>> rows;
    for (const StockTakeRecord &r : records) {
        std::optional<QColor> color;
        if (r.variance > 0)
            color = revenueColor;
        else if (r.variance < 0)
            color = lossColor;
        rows.push_back({{Formatters::date(r.date), wholeNumber(r.systemQuantity), wholeNumber(r.countedQuantity),
                         varianceText(r.variance)},
                        color});
    }
    return table(nullptr,
                 {localized(u"Date"_qs, u"التاريخ"_qs), localized(u"System Qty"_qs, u"الكمية بالنظام"_qs),
                  localized(u"Counted Qty"_qs, u"الكمية المعدودة"_qs), localized(u"Variance"_qs, u"الفرق"_qs)},
                 rows);
}

// Shared by sales and purchases, so both must build their cells in this order: date, quantity,
// price or cost, total.
QStringList ProductActivityTabs::amountTitles() const
{
    return {localized(u"Date"_qs, u"التاريخ"_qs), localized(u"Quantity"_qs, u"الكمية"_qs),
            localized(u"Price"_qs, u"السعر"_qs), localized(u"Total"_qs, u"الإجمالي"_qs)};
}
