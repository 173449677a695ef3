#pragma once

#include <QStyledItemDelegate>

struct StockTakeItem;

// Draws one line of a stock take's report: on a phone width a card with the name, the system
// and counted quantities and the variance pill, its border in the variance colour unless it
// matched; on a tablet width a row of the same figures under the column titles, tinted in the
// variance colour when it differs.
class StockTakeReportDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int phoneHeight = 92;
    static constexpr int tabletHeight = 44;
    // The tablet columns: the name takes three shares, each figure one.
    static QList<QRect> tabletColumns(const QRect &row, Qt::LayoutDirection direction);

    void setTablet(bool tablet) { m_tablet = tablet; }
    bool isTablet() const { return m_tablet; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCard(QPainter &p, const QStyleOptionViewItem &option, const StockTakeItem &item) const;
    void paintRow(QPainter &p, const QStyleOptionViewItem &option, const StockTakeItem &item) const;

    bool m_tablet = false;
};
