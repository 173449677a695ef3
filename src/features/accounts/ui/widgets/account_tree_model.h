#pragma once

#include "accounts_table.h"

#include <QAbstractItemModel>

#include <memory>
#include <optional>
#include <vector>

class AccountChildrenStreams;
class AccountStream;

// What the chart's rows read from their model, in the tree and in the flat list alike.
namespace AccountRowRoles {
enum : int {
    code = Qt::UserRole + 1,
    balance,
    isParent,
    isSystem,
    type,
    depth,
    // The number of active children; -1 while it loads or when its query failed.
    childCount,
    expanded,
    childrenLoading,
    id,
};
} // namespace AccountRowRoles

// The chart as a tree, fed one parent at a time. Each row shown watches its account's children
// (through the shared, run-long children queries), so its arrow and count are known before it
// is opened; its child rows are made only while it is expanded, and dropped when it closes.
// Changes arrive as row inserts, moves, removals and data changes, never as a reset, so the
// rows the user opened stay open.
class AccountTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    AccountTreeModel(AccountChildrenStreams &children, bool rtl, QObject *parent = nullptr);
    ~AccountTreeModel() override;

    void setRoots(const std::vector<Account> &roots);

    const Account *accountAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &id) const;
    bool isExpanded(const QModelIndex &index) const;
    // Opens or closes a row; opening makes its child rows from what its query last gave.
    void setExpanded(const QModelIndex &index, bool expanded);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // A row was opened or closed by the model itself (its children went away).
    void expansionChanged(const QModelIndex &index, bool expanded);

private:
    struct Node;
    using Nodes = std::vector<std::unique_ptr<Node>>;

    std::unique_ptr<Node> makeNode(const Account &account, Node *parent, int depth);
    void sync(Nodes &nodes, const QModelIndex &parentIndex, Node *parent, int depth, const std::vector<Account> &rows);
    void childrenChanged(Node *node);
    QModelIndex indexOfNode(const Node *node) const;
    const Nodes &siblingsOf(const Node *node) const;

    AccountChildrenStreams &m_children;
    bool m_rtl;
    Nodes m_roots;
};

// The flat list the search shows: one row per account, in the query's order.
class AccountListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AccountListModel(bool rtl, QObject *parent = nullptr);

    // The same accounts in the same order only change their rows' data; anything else starts
    // the list anew.
    void setAccounts(const std::vector<Account> &accounts);
    const Account *accountAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool m_rtl;
    std::vector<Account> m_accounts;
};
