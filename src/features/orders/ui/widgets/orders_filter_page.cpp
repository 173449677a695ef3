#include "features/orders/ui/widgets/orders_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/data/order_text.h"
#include "features/orders/data/orders_filter_query.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"
#include "features/orders/ui/widgets/orders_filter_section.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_grouped_card.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text_controller.h"

#include <QDebug>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The share of the window the sheet opens at, and the two it may be dragged between.
constexpr VSheet::DragRange sheetHeights{0.5, 0.85, 0.95};

struct SectionInfo
{
    const char *key;
    VIconData icon;
    const char *en;
    const char *ar;
};

// In the order of OrdersFilterPage::Section.
const SectionInfo sections[OrdersFilterPage::sectionCount] = {
    {"orderNumber", VIcons::barcode, "Order number", "رقم الطلب"},
    {"status", VIcons::check, "Status", "الحالة"},
    {"date", VIcons::calendar, "Date", "التاريخ"},
    {"customer", VIcons::user, "Customer", "العميل"},
    {"product", VIcons::inventory, "Product", "المادة"},
    {"paymentMethod", VIcons::cash, "Payment method", "طريقة الدفع"},
    {"source", VIcons::phone, "Source", "المصدر"},
    {"returnStatus", VIcons::exchange, "Return", "المرتجعات"},
    {"coupon", VIcons::invoice, "Coupon", "القسيمة"},
    {"sync", VIcons::sync, "Sync", "حالة المزامنة"},
    {"amount", VIcons::chart, "Amount", "المبلغ"},
    {"sort", VIcons::filter, "Sort", "الترتيب"},
};

// The amount as the fields show it when the sheet opens: the shortest text that reads back the
// same number, always with a fractional part (100 is 100.0); empty without a bound.
QString amountText(const std::optional<double> &bound)
{
    return bound ? OrderText::plainReal(*bound) : QString();
}

// The thin line between the header and the sections.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.outlineVariant);
    }
};
} // namespace

OrdersFilterPage::OrdersFilterPage(AppScope &scope, OrdersFilterState initial, Clock clock, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_clock(clock ? std::move(clock) : Clock(&DateTime::now)),
      m_pending(std::move(initial)), m_minCtrl(new VTextController(amountText(m_pending.amountRange().min()), this)),
      m_maxCtrl(new VTextController(amountText(m_pending.amountRange().max()), this))
{
    setObjectName(QStringLiteral("ordersFilterPage"));
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new FilterSheetHeader(ResponsiveContext::localized(this, u"Filter orders"_qs, u"تصفية الطلبات"_qs),
                                     m_pending.activeCount(), [this] { dismiss(); }, this);
    layout->addWidget(m_header);
    layout->addWidget(new Divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ordersFilterScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    auto *card = new FilterGroupedCard({}, content);
    for (int i = 0; i < sectionCount; ++i) {
        const auto section = Section(i);
        const SectionInfo &info = sections[i];
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("sectionHolder_") + QLatin1String(info.key));
        auto *holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        m_holders[std::size_t(i)] = holder;

        FilterAccordionRow::Options options;
        options.icon = info.icon;
        options.title = QString::fromUtf8(rtl ? info.ar : info.en);
        options.summary = summary(section);
        options.onTap = [this, section] { toggle(section); };
        options.body = holder;
        options.isLast = i == sectionCount - 1;
        if (section == Section::status)
            options.iconColor = OrdersFilterLabels::statusColor(m_pending.status());
        auto *row = new FilterAccordionRow(options, card);
        row->setObjectName(QStringLiteral("sectionRow_") + QLatin1String(info.key));
        m_rows[std::size_t(i)] = row;
        card->addRow(row);
    }
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_footer = new FilterSheetFooter({}, [this] { apply(); }, this);
    layout->addWidget(m_footer);
    refresh();
}

OrdersFilterPage::~OrdersFilterPage() = default;

OrdersFilterPage *OrdersFilterPage::open(QWidget *context, AppScope &scope, OrdersFilterState initial, Clock clock)
{
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *page = new OrdersFilterPage(scope, std::move(initial), std::move(clock), context->window());
    VSheet::openDraggable(context, page, sheetHeights);
    return page;
}

QCoro::Task<std::optional<OrdersFilterState>> OrdersFilterPage::show(QWidget *context, AppScope &scope,
                                                                     OrdersFilterState initial, Clock clock)
{
    OrdersFilterPage *page = open(context, scope, std::move(initial), std::move(clock));
    if (!page)
        co_return std::nullopt;
    auto closed = untilSheetClosed<OrdersFilterPage, std::optional<OrdersFilterState>>(
        page, [](const OrdersFilterPage &sheet) { return sheet.result(); });
    co_return co_await closed;
}

bool OrdersFilterPage::isExpanded(Section section) const
{
    return m_bodies[index(section)] != nullptr;
}

void OrdersFilterPage::toggle(Section section)
{
    const std::size_t i = index(section);
    FilterAccordionRow *row = m_rows[i];
    if (OrdersFilterSection *body = m_bodies[i]) {
        // A closed section lets go of its body (its field's text, its watched lists); it waits
        // for the row to finish shrinking so the body does not vanish mid-way.
        m_bodies[i] = nullptr;
        row->setExpanded(false);
        QVariantAnimation *shrinking = row->sizeTransition();
        if (shrinking && shrinking->state() == QAbstractAnimation::Running) {
            connect(shrinking, &QVariantAnimation::finished, body, &QObject::deleteLater);
            body->setEnabled(false);
        } else {
            body->deleteLater();
        }
        return;
    }
    // A body still shrinking away from an earlier close goes now.
    for (QObject *old : m_holders[i]->children()) {
        if (auto *stale = qobject_cast<OrdersFilterSection *>(old))
            delete stale;
    }
    OrdersFilterSection *body = makeBody(section, m_holders[i]);
    m_holders[i]->layout()->addWidget(body);
    m_bodies[i] = body;
    row->setExpanded(true);
}

OrdersFilterSection *OrdersFilterPage::makeBody(Section section, QWidget *holder)
{
    auto update = [this](const OrdersFilterState &next) { updateFilter(next); };
    AppDatabase &db = m_scope.appDatabase();
    switch (section) {
    case Section::orderNumber:
        return OrdersFilterSection::orderNumber(m_pending, update, holder);
    case Section::status:
        return OrdersFilterSection::status(m_pending, update, holder);
    case Section::date:
        return OrdersFilterSection::date(m_pending, update, m_clock, holder);
    case Section::customer:
        return OrdersFilterSection::customer(m_pending, update, db, holder);
    case Section::product:
        return OrdersFilterSection::product(m_pending, update, db, holder);
    case Section::paymentMethod:
        return OrdersFilterSection::paymentMethod(m_pending, update, holder);
    case Section::source:
        return OrdersFilterSection::source(m_pending, update, holder);
    case Section::returnStatus:
        return OrdersFilterSection::returnStatus(m_pending, update, holder);
    case Section::coupon:
        return OrdersFilterSection::coupon(m_pending, update, holder);
    case Section::sync:
        return OrdersFilterSection::sync(m_pending, update, holder);
    case Section::amount:
        return OrdersFilterSection::amount(m_pending, m_minCtrl, m_maxCtrl, [this] { commitAmount(); }, holder);
    case Section::sort:
        return OrdersFilterSection::sort(m_pending, update, holder);
    }
    return nullptr;
}

void OrdersFilterPage::updateFilter(const OrdersFilterState &next)
{
    m_pending = next;
    refresh();
}

void OrdersFilterPage::refresh()
{
    const bool empty = m_pending.isEmpty();
    m_header->setActiveCount(m_pending.activeCount());
    if (empty)
        m_footer->setOnReset({});
    else
        m_footer->setOnReset([this] { reset(); });
    for (int i = 0; i < sectionCount; ++i) {
        m_rows[std::size_t(i)]->setSummary(summary(Section(i)));
        if (OrdersFilterSection *body = m_bodies[std::size_t(i)])
            body->setState(m_pending);
    }
    m_rows[index(Section::status)]->setIconColor(OrdersFilterLabels::statusColor(m_pending.status()));
    recount();
}

void OrdersFilterPage::recount()
{
    // A new count for every working copy; the old watch goes with its answers, so only the
    // latest copy's count ever reaches the button.
    m_countWatch = OrdersFilterQuery::watchMatchCount(
        m_scope.appDatabase(), m_pending, [this](int count) { m_footer->setMatchCount(count); },
        [](const QString &error) { qWarning().noquote() << "OrdersFilterPage: counting failed:" << error; });
}

void OrdersFilterPage::commitAmount()
{
    OrdersFilterState::Changes c;
    c.amountRange = AmountRange(AmountRange::parseBound(m_minCtrl->text()), AmountRange::parseBound(m_maxCtrl->text()));
    updateFilter(m_pending.copyWith(c));
}

void OrdersFilterPage::reset()
{
    // The fields first: their change would commit the amounts of the old copy again.
    m_pending = OrdersFilterState::empty();
    m_minCtrl->clear();
    m_maxCtrl->clear();
    updateFilter(OrdersFilterState::empty());
}

void OrdersFilterPage::apply()
{
    m_result = m_pending;
    closeSheet();
}

void OrdersFilterPage::dismiss()
{
    m_result.reset();
    closeSheet();
}

void OrdersFilterPage::closeSheet()
{
    VSheet::closeHolding(this);
}

QString OrdersFilterPage::summary(Section section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const OrdersFilterState &s = m_pending;
    switch (section) {
    case Section::orderNumber:
        return OrdersFilterLabels::text(s.orderNumber(), rtl);
    case Section::status:
        return OrdersFilterLabels::status(s.status(), rtl);
    case Section::date:
        return OrdersFilterLabels::date(s.dateRange(), rtl, m_clock());
    case Section::customer:
        return OrdersFilterLabels::customer(s.customerIds(), s.customerName(), rtl);
    case Section::product:
        return OrdersFilterLabels::product(s, rtl);
    case Section::paymentMethod:
        return OrdersFilterLabels::paymentMethods(s.paymentMethods(), rtl);
    case Section::source:
        return OrdersFilterLabels::sources(s.sources(), rtl);
    case Section::returnStatus:
        return OrdersFilterLabels::returnStatus(s.returnStatus(), rtl);
    case Section::coupon:
        return OrdersFilterLabels::coupon(s.couponFlag(), rtl);
    case Section::sync:
        return OrdersFilterLabels::sync(s.syncFlag(), rtl);
    case Section::amount:
        return OrdersFilterLabels::amount(s.amountRange(), rtl);
    case Section::sort:
        return OrdersFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
