#pragma once

#include "orders_table.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_status_badge.h"

#include <vector>

class QVBoxLayout;

// "Recent Orders": the newest orders, one row each: "#" and the first ten characters of the
// local id over its date and time, the status as stored on a badge tinted by what it means,
// and the amount. "View All" goes to the order list. While loading, a list skeleton; on a
// failed read or with no orders, "No recent orders".
class RecentOrdersList : public VCard
{
    Q_OBJECT

public:
    enum class View { loading, empty, rows };

    explicit RecentOrdersList(QWidget *parent = nullptr);

    void showLoading();
    void showError();
    void showRows(std::vector<Order> orders);

    View view() const { return m_view; }
    int rowCount() const { return int(m_orders.size()); }
    // A row; its "divider" property tells whether it draws the line under itself.
    QWidget *row(int index) const;

    // By the lower-cased status: completed, delivered, paid ok; pending, processing warn;
    // cancelled, refunded, failed danger; approved, synced info; anything else def.
    static VBadgeVariant variantFor(const QString &status);
    // "#" and the first ten characters of the id.
    static QString shortId(const QString &id);

private:
    void rebuild();

    View m_view = View::loading;
    std::vector<Order> m_orders;
    std::vector<QWidget *> m_rows;
};
