#pragma once

#include <QStyledItemDelegate>

// Paints the chart's rows (the tree's and the flat list's) from the model's roles, so no row
// needs a widget of its own; the view asks it where a row's buttons are.
class AccountRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 58;
    static constexpr int indentStep = 20;
    static constexpr int indentBase = 12;
    static constexpr int arrowWidth = 20;
    static constexpr int buttonEdge = 32;

    // Where the parts of one row go, start to end as in a left-to-right layout; mirrored for
    // right to left by place().
    struct Parts
    {
        QRect arrow, code, name, caption, balance, count, badge, lock, edit, remove;
    };

    AccountRowDelegate(bool tree, QObject *parent = nullptr);

    bool isTree() const { return m_tree; }
    Parts parts(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_tree;
};
