#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_icons.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractItemView;

// Swipe to return on a document list (orders, purchase invoices): wraps the card delegate of a
// view and follows the mouse over its viewport. A press on a row that may be swiped and a drag
// from the end side towards the start slide that row's card (painted at an offset, no widget per
// row) over an orange panel reading "Sales Returns" (or the list's own words); letting go past a
// share of the row's width reports the row through `swiped`. Either way the card springs back:
// the swipe never removes it. A drag, swipe or not, is not a click.
class OrdersSwipe : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr QColor panelColor = app_colors_detail::argb(0xFFFB8C00);
    // How far the card must travel, as a share of the row's width, for the swipe to count.
    static constexpr qreal completeShare = 0.35;
    // Movement below this is still a click.
    static constexpr int slop = 10;

    using CanSwipe = std::function<bool(int row)>;

    // The wrapper paints through `inner` and passes every event on to it.
    OrdersSwipe(QAbstractItemView *view, QAbstractItemDelegate *inner, CanSwipe canSwipe, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // The row being dragged and its offset (negative towards the left), or -1 and 0.
    int swipingRow() const { return m_swiping ? m_row.row() : -1; }
    qreal offset() const { return m_offset; }
    // The card's rectangle within a cell, which the panel fills.
    void setCardInset(int inset) { m_inset = inset; }
    QString panelLabel() const;
    // The panel's words, English and Arabic; "Sales Returns" unless a list says otherwise.
    void setPanelLabel(QString english, QString arabic);
    // The panel's colour and icon, for a list whose swipe does something else (deleting): the
    // orange panel and the return icon unless a list says otherwise.
    void setPanelLook(QColor color, VIconData icon);
    QColor panelFill() const { return m_color; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void swiped(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void repaintRow();
    bool towardsStart(int dx) const;

    QPointer<QAbstractItemView> m_view;
    QPointer<QWidget> m_viewport;
    QAbstractItemDelegate *m_inner;
    CanSwipe m_canSwipe;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_maySwipe = false;
    bool m_swiping = false;
    QPersistentModelIndex m_row;
    QPoint m_start;
    qreal m_offset = 0;
    int m_inset = 5;
    QString m_labelEn = QStringLiteral("Sales Returns");
    QString m_labelAr = QStringLiteral("مرتجعات المبيعات");
    QColor m_color = panelColor;
    std::optional<VIconData> m_icon;
};
