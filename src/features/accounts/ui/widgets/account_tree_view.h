#pragma once

#include <QTreeView>

class AccountRowDelegate;

// The chart's list: the tree or the flat search results, rows painted by AccountRowDelegate and
// made only as they scroll into view. A tap reports the row, or its edit or delete button.
class AccountTreeView : public QTreeView
{
    Q_OBJECT

public:
    enum class Part { row, edit, remove };

    explicit AccountTreeView(QWidget *parent = nullptr);

    // Shows the model with rows of the tree's look or of the flat list's.
    void showModel(QAbstractItemModel *model, bool tree);
    bool isTree() const { return m_tree; }
    AccountRowDelegate *rowDelegate() const { return m_delegate; }

    // Room kept under the last row (for a floating button over the list).
    void setBottomRoom(int room) { setViewportMargins(0, 0, 0, room); }

    // Where a tap on that part of the row lands; a null point when the row has no such part.
    QPoint pointOf(const QModelIndex &index, Part part) const;

signals:
    void tapped(const QModelIndex &index, AccountTreeView::Part part);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;

    AccountRowDelegate *m_treeDelegate = nullptr;
    AccountRowDelegate *m_flatDelegate = nullptr;
    AccountRowDelegate *m_delegate = nullptr;
    bool m_tree = true;
    QPersistentModelIndex m_pressed;
};
