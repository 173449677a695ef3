#pragma once

#include "core/theme/app_colors.h"
#include "orders_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

// The completed orders a sales return can be loaded from, newest first, searched by number as
// the user types. An order returned in full is listed struck through, faded and marked, and
// cannot be chosen; one returned in part carries an amber mark. The marks are Arabic in both
// languages.
class ReturnOrderPickerSheet : public VPickerFrame
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 68;
    static constexpr int tileEdge = 40;
    // A fully returned order's row is drawn at this opacity.
    static constexpr qreal fullOpacity = 0.55;
    // The mark of an order returned in part, white on amber.
    static constexpr QColor partialBadgeColor = app_colors_detail::argb(0xFFFFA000);

    static QCoro::Task<std::optional<Order>> pick(QWidget *context, std::vector<Order> orders);

    explicit ReturnOrderPickerSheet(std::vector<Order> orders, QWidget *parent = nullptr);

    // An empty search keeps every order; otherwise the server id (empty without one) or the local
    // id must hold the text exactly as typed, case and all.
    static bool matches(const Order &order, const QString &search);
    static bool isFullyReturned(const Order &order) { return order.returnStatus == u"full"; }
    // The mark after the title: "تم الارتجاع", "ارتجاع جزئي", or nothing.
    static QString badgeText(const Order &order);
    // "Orders #1042": the server id, or the local id's first eight characters.
    static QString titleText(const Order &order, bool english);
    // The order's amount, " - " and its date.
    static QString subtitleText(const Order &order);

    const Order &orderAt(int row) const;
    const std::optional<Order> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    void filter(const QString &search);

    std::vector<Order> m_orders;
    std::vector<std::size_t> m_shown;
    std::optional<Order> m_chosen;
};
