#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QLineEdit;

// Draws one stock take line as its count card: the name and the system quantity, minus, the
// count field, plus and the variance pill, the border in the variance colour unless it is 0. On
// a phone width the name sits above the controls, on a tablet width in one row with them.
//
// Each line has a current count, taken from the stored count and changed at once by plus, minus
// and typing; the stored line (variance, border, the bottom bar) follows when it is delivered
// again. A delivery whose counted quantity differs from the one the card had becomes the current
// count, and an open field is rewritten unless its text already reads as that very value, so what
// the user typed stays as typed. While the card's own writes are still on their way, what comes
// back is their echo and the current count stays: quick taps are never undone by a slow write.
class StockTakeCountDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Every change of a line's count: its id and the new count.
    using CountChanged = std::function<void(const QString &itemId, double count)>;

    struct Parts
    {
        QRect card;
        QRect name;
        QRect system;
        QRect minus;
        QRect field;
        QRect plus;
        QRect pill;
    };

    explicit StockTakeCountDelegate(CountChanged onCount, QObject *parent = nullptr);

    static constexpr int phoneHeight = 108;
    static constexpr int tabletHeight = 68;
    static constexpr int gap = 8;

    // The places of the card's parts in a cell of the view.
    static Parts partsOf(const QRect &cell, bool tablet, Qt::LayoutDirection direction);
    void setTablet(bool tablet) { m_tablet = tablet; }
    bool isTablet() const { return m_tablet; }

    // The count the card holds now, from the row's stored count until it is changed here.
    double currentCount(const QModelIndex &index) const;
    void increment(const QModelIndex &index);
    void decrement(const QModelIndex &index);
    // One write of the line's count has finished, saved or not.
    void settled(const QString &itemId);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    struct Count
    {
        double stored = 0;
        double current = 0;
        int writing = 0;
        // What the card wrote last: its echo coming back changes nothing on the card.
        std::optional<double> written;
    };
    // The line's count, following a stored count that changed since it was last seen.
    Count &countOf(const QModelIndex &index) const;
    void setCurrent(const QModelIndex &index, double count);

    CountChanged m_onCount;
    bool m_tablet = false;
    mutable QHash<QString, Count> m_counts;
};
