#pragma once

#include "core/theme/app_colors.h"
#include "features/orders/data/orders_filter_state.h"

#include <QWidget>

#include <optional>

class AppScope;
class OrderCardDelegate;
class OrderListModel;
class QListView;

// One column of the order list's kanban layout: a header with a dot and the status's label in
// its colour and a badge with its number of orders, over the cards of the orders in that status,
// read a page at a time by a model of its own and scrolling downwards.
class OrdersKanbanColumn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 300;
    static constexpr int cardGap = 8;
    static constexpr int headerHeight = 44;

    static constexpr QColor completedColor = app_colors_detail::argb(0xFF43A047);
    static constexpr QColor partialColor = app_colors_detail::argb(0xFF1E88E5);
    static constexpr QColor draftColor = app_colors_detail::argb(0xFFFB8C00);
    static constexpr QColor cancelledColor = app_colors_detail::argb(0xFFE53935);
    static constexpr QColor otherColor = app_colors_detail::argb(0xFF757575);
    static constexpr qreal headerTint = 0.12;

    static QColor colorOf(const QString &status);
    // The four known statuses in Arabic right to left; every status as stored otherwise.
    static QString labelOf(const QString &status, bool rightToLeft);

    OrdersKanbanColumn(AppScope &scope, QString status, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    QString label() const;
    int count() const { return m_count; }
    void setCount(int count);
    void setFilter(const OrdersFilterState &state, const std::optional<QString> &search);

    OrderListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    OrderCardDelegate *delegate() const { return m_delegate; }

signals:
    void orderClicked(const QString &orderId);
    void repairRequested(const QString &orderId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_status;
    int m_count = 0;
    OrderListModel *m_model;
    OrderCardDelegate *m_delegate;
    QListView *m_list;
};
