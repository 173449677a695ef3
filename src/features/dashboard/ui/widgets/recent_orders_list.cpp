/*
 * Fills a dashboard card with a short list of orders, or with a skeleton or an empty note in its
 * place. The constructor builds the header once and ends in the loading view. After that each show
 * function sets the view and the kept orders first and then calls rebuild(), which reads both,
 * makes a fresh body and gives it to the card. The header is no part of that body, so the link to
 * the order list outlives each change of view.
 */
#include "features/dashboard/ui/widgets/recent_orders_list.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/dashboard/ui/widgets/dashboard_language.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One order; every row but the last draws a line under itself.
class RecentOrderRow : public QWidget
{
public:
    // Lays out the row from the leading edge: the id over the time, the badge, a stretch, the
    // amount. The order is only read here; the row keeps nothing of it but the texts in its
    // labels.
    RecentOrderRow(const Order &order, bool last, QWidget *parent) : QWidget(parent), m_last(last)
    {
        setObjectName(u"recentOrderRow"_qs);
        // The same fact paintEvent() uses, put where it can be read from outside without painting
        // the row.
        setProperty("divider", !last);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 12, 4, 12);
        row->setSpacing(0);
        auto *block = new QWidget(this);
        // A fixed width lines the badges up from row to row: each starts at 4 + 100 + 12 = 116
        // from the leading edge, however short the id or the time is.
        block->setFixedWidth(100);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *id = new VMonoText(RecentOrdersList::shortId(order.id), VMonoSize::sm, block);
        id->setObjectName(u"recentOrderId"_qs);
        id->setFontWeight(600);
        id->setMaxLines(1);
        // With its own width ignored, a long id takes the 100 of the block and does not push
        // against it.
        id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(id);
        auto *when = new VText(Formatters::dateTime(order.createdAt),
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), block);
        when->setObjectName(u"recentOrderTime"_qs);
        when->setThemedColor(AppColors::muted, AppColors::darkInk2);
        when->setMaxLines(1);
        when->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(when);
        row->addWidget(block);
        row->addSpacing(12);
        auto *badge = new VStatusBadge(order.orderStatus, VBadgeStatus::pending,
                                       RecentOrdersList::variantFor(order.orderStatus), this);
        badge->setObjectName(u"recentOrderStatus"_qs);
        row->addWidget(badge, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, which keeps the amounts at the far edge whatever the
        // length of the badge.
        row->addStretch(1);
        auto *amount = new VMonoText(Formatters::amount(order.orderAmount), VMonoSize::md, this);
        amount->setObjectName(u"recentOrderAmount"_qs);
        amount->setFontWeight(600);
        row->addWidget(amount, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_last)
            return;
        QPainter painter(this);
        painter.setPen(QPen(AppTheme::of(this).mode.border, AppStroke::hairline));
        // Half a pixel above the bottom edge: in a row 60 high a line one pixel thick at 59.5
        // covers 59 to 60 and is not cut off by the widget's edge.
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    bool m_last;
};

} // namespace

RecentOrdersList::RecentOrdersList(QWidget *parent) : VCard(nullptr, parent)
{
    setObjectName(u"recentOrdersList"_qs);
    setPadding(QMargins(16, 16, 16, 8));
    // Arabic letters have no case, so upper-casing changes the English title only.
    setTitle(DashboardLanguage::pick(parent, u"Recent Orders"_qs, u"أحدث الطلبات"_qs).toUpper());
    auto *viewAll = new QPushButton;
    viewAll->setObjectName(u"recentOrdersViewAll"_qs);
    viewAll->setFlat(true);
    viewAll->setCursor(Qt::PointingHandCursor);
    viewAll->setText(DashboardLanguage::pick(parent, u"View All"_qs, u"عرض الكل"_qs));
    // The chevron points left in either direction, after the words.
    viewAll->setLayoutDirection(Qt::RightToLeft);
    viewAll->setIcon(VIcon::toIcon(VIcons::chevLeft, AppColors::accent));
    viewAll->setIconSize(QSize(14, 14));
    viewAll->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 2px 4px; font-weight: 600; }"_qs.arg(
        AppColors::accent.name()));
    // The router is looked up at the tap, not here, as the card may not yet stand in its final
    // parent; without a router the tap does nothing.
    connect(viewAll, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->go(u"/orders"_qs);
    });
    setAction(viewAll);
    showLoading();
}

void RecentOrdersList::showLoading()
{
    m_view = View::loading;
    m_orders.clear();
    rebuild();
}

void RecentOrdersList::showError()
{
    // A failed read looks like no orders: the header and its action stay usable.
    m_view = View::empty;
    m_orders.clear();
    rebuild();
}

void RecentOrdersList::showRows(std::vector<Order> orders)
{
    m_orders = std::move(orders);
    // Tests the member, since the argument has just been moved from and its content can no longer
    // be relied on.
    m_view = m_orders.empty() ? View::empty : View::rows;
    rebuild();
}

QWidget *RecentOrdersList::row(int index) const
{
    // at() throws for an index out of range, and a negative one turns into a huge unsigned number
    // and throws too. While loading or empty there are no rows, so no index is valid.
    return m_rows.at(std::size_t(index));
}

VBadgeVariant RecentOrdersList::variantFor(const QString &status)
{
    // "PAID" and "Paid" both become "paid" and get the ok badge; an empty status matches no branch
    // and falls through to def.
    const QString s = status.toLower();
    if (s == u"completed" || s == u"delivered" || s == u"paid")
        return VBadgeVariant::ok;
    if (s == u"pending" || s == u"processing")
        return VBadgeVariant::warn;
    if (s == u"cancelled" || s == u"refunded" || s == u"failed")
        return VBadgeVariant::danger;
    if (s == u"approved" || s == u"synced")
        return VBadgeVariant::info;
    return VBadgeVariant::def;
}

QString RecentOrdersList::shortId(const QString &id)
{
    // left() gives the whole text when it is shorter: "abcdefghijkl" becomes "#abcdefghij", "ab12"
    // becomes "#ab12".
    return u'#' + id.left(10);
}

void RecentOrdersList::rebuild()
{
    // These pointers belong to the body about to be replaced, so they go first; afterwards m_rows
    // holds rows of the new body only, in the order of m_orders.
    m_rows.clear();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    switch (m_view) {
    case View::loading: {
        auto *skeleton = new VLoadingShimmer(VShimmerType::list, 4, 60, body);
        skeleton->setObjectName(u"recentOrdersLoading"_qs);
        column->addWidget(skeleton);
        break;
    }
    case View::empty: {
        auto *empty = new VEmptyState(DashboardLanguage::pick(this, u"No recent orders"_qs, u"لا توجد طلبات حديثة"_qs),
                                      body);
        empty->setObjectName(u"recentOrdersEmpty"_qs);
        empty->setDsIcon(VIcons::invoice);
        empty->setTone(VEmptyTone::neutral);
        empty->setCompact(true);
        column->addWidget(empty);
        break;
    }
    case View::rows:
        for (std::size_t i = 0; i < m_orders.size(); ++i) {
            // With three orders the flag is true at i = 2; a single order is the last one at once
            // and has no line.
            auto *row = new RecentOrderRow(m_orders[i], i + 1 == m_orders.size(), body);
            m_rows.push_back(row);
            column->addWidget(row);
        }
        break;
    }
    setChild(body);
}
