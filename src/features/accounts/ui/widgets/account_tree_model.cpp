/*
 * Turns account lists into rows for a Qt view, as a lazily filled tree and as a flat list, both
 * answering through the same roles. In the tree, setRoots() and the child streams feed lists into
 * sync(), which edits the existing nodes step by step so that open rows survive. Each index
 * carries its Node pointer, and the row number is worked out from the sibling vector when needed.
 * A stream's change signal reaches childrenChanged(), which refreshes the row and, if it is open,
 * its child rows. The streams object is held by reference and must outlive the tree model.
 */
#include "features/accounts/ui/widgets/account_tree_model.h"

#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/widgets/account_display.h"

#include <QSet>

#include <algorithm>

namespace {
// What a row shows of its account; anything else changing needs no repaint.
bool sameLook(const Account &a, const Account &b)
{
    // A field that a row starts to display must be added here, or a change to it alone is stored
    // without the view being told to repaint.
    return a.code == b.code && a.name == b.name && a.nameAr == b.nameAr && a.type == b.type &&
           a.isParent == b.isParent && a.isSystem == b.isSystem && a.currentBalance == b.currentBalance;
}

// Serves the roles that depend on the account alone, for both models. An unknown role gives an
// invalid QVariant, which Qt reads as "nothing to supply".
QVariant accountData(const Account &account, bool rtl, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return AccountDisplay::chartName(account, rtl);
    case AccountRowRoles::code:
        return account.code;
    case AccountRowRoles::balance:
        return account.currentBalance;
    case AccountRowRoles::isParent:
        return account.isParent;
    case AccountRowRoles::isSystem:
        return account.isSystem;
    case AccountRowRoles::type:
        return account.type;
    case AccountRowRoles::id:
        return account.id;
    default:
        return {};
    }
}
} // namespace

// One shown row. Nodes live behind unique_ptr, so their addresses hold while the vectors shift;
// the parent pointers, the indexes and the signal handlers all rely on that.
struct AccountTreeModel::Node
{
    Account account;
    Node *parent = nullptr;
    int depth = 0;
    bool expanded = false;
    // Borrowed from the shared streams and not deleted here; several nodes over time may use the
    // same stream.
    AccountStream *children = nullptr;
    QMetaObject::Connection watching;
    Nodes rows; // made only while expanded

    // The connection's context is the model, which outlives the node, so without this a later
    // change would call childrenChanged() with a freed pointer. Child nodes do the same for
    // themselves as the rows vector is destroyed.
    ~Node() { QObject::disconnect(watching); }
};

AccountTreeModel::AccountTreeModel(AccountChildrenStreams &children, bool rtl, QObject *parent)
    : QAbstractItemModel(parent), m_children(children), m_rtl(rtl)
{
}

// Defined here because Node is incomplete in the header, and destroying the unique_ptrs needs the
// full type.
AccountTreeModel::~AccountTreeModel() = default;

// Builds a closed node without child rows. It is not in any vector yet, so the caller inserts it
// between the begin and end calls of the row insertion.
std::unique_ptr<AccountTreeModel::Node> AccountTreeModel::makeNode(const Account &account, Node *parent, int depth)
{
    auto node = std::make_unique<Node>();
    node->account = account;
    node->parent = parent;
    node->depth = depth;
    // A row watches its children from the moment it is shown: the arrow and the count need them.
    node->children = &m_children.of(account.id);
    Node *raw = node.get();
    node->watching = connect(node->children, &AccountStream::changed, this, [this, raw] { childrenChanged(raw); });
    return node;
}

void AccountTreeModel::setRoots(const std::vector<Account> &roots)
{
    // The roots have no parent node, so they go in under the invalid index at depth 0.
    sync(m_roots, {}, nullptr, 0, roots);
}

// Brings one sibling vector into line with the new list by id: first it removes what is gone, then
// it walks the new order and updates, moves or inserts. From [A, B, C] to [C, A, D], B is removed,
// C moves from 1 to 0, A matches at 1 and D is inserted at 2. Kept nodes retain their expanded
// flag and sub-tree. Each edit of the vector must stay between its matching begin and end calls.
void AccountTreeModel::sync(Nodes &nodes, const QModelIndex &parentIndex, Node *parent, int depth,
                            const std::vector<Account> &rows)
{
    QSet<QString> wanted;
    wanted.reserve(qsizetype(rows.size()));
    for (const Account &account : rows)
        wanted.insert(account.id);
    // Going backwards keeps the positions still to be visited unchanged by an erase.
    for (int i = int(nodes.size()) - 1; i >= 0; --i) {
        if (wanted.contains(nodes[size_t(i)]->account.id))
            continue;
        beginRemoveRows(parentIndex, i, i);
        nodes.erase(nodes.begin() + i);
        endRemoveRows();
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const Account &account = rows[size_t(i)];
        if (i < int(nodes.size()) && nodes[size_t(i)]->account.id == account.id) {
            Node &node = *nodes[size_t(i)];
            const bool changed = !sameLook(node.account, account);
            // Stored even when the look is the same, so accountAt() hands out the latest fields.
            node.account = account;
            if (changed) {
                const QModelIndex at = index(i, 0, parentIndex);
                emit dataChanged(at, at);
            }
            continue;
        }
        // Positions before i are already settled, so the search starts at i. A hit is past i,
        // since i itself was just ruled out, and the move therefore goes upwards, where the
        // destination row given to Qt equals the final row.
        const auto found = std::find_if(nodes.begin() + i, nodes.end(),
                                        [&](const std::unique_ptr<Node> &n) { return n->account.id == account.id; });
        if (found != nodes.end()) {
            const int from = int(found - nodes.begin());
            beginMoveRows(parentIndex, from, from, parentIndex, i);
            std::unique_ptr<Node> moved = std::move(*found);
            nodes.erase(found);
            moved->account = account;
            nodes.insert(nodes.begin() + i, std::move(moved));
            endMoveRows();
            const QModelIndex at = index(i, 0, parentIndex);
            // Sent without comparing looks, because a move alone does not tell the view that the
            // account's data may differ.
            emit dataChanged(at, at);
            continue;
        }
        beginInsertRows(parentIndex, i, i);
        nodes.insert(nodes.begin() + i, makeNode(account, parent, depth));
        endInsertRows();
    }
}

void AccountTreeModel::childrenChanged(Node *node)
{
    // Syncing the children leaves the node's own position alone, so this index still serves for
    // the last signal.
    const QModelIndex at = indexOfNode(node);
    if (node->expanded) {
        if (node->children->status() == AccountStream::Status::rows) {
            sync(node->rows, at, node, node->depth + 1, node->children->rows());
        } else if (!node->rows.empty()) {
            // Loading again or failed: the sub-tree goes until the query answers.
            beginRemoveRows(at, 0, int(node->rows.size()) - 1);
            node->rows.clear();
            endRemoveRows();
        }
    }
    // Needed for closed rows too: their child count and loading state come from the stream.
    emit dataChanged(at, at);
}

void AccountTreeModel::setExpanded(const QModelIndex &index, bool expanded)
{
    Node *node = static_cast<Node *>(index.internalPointer());
    if (!index.isValid() || !node || node->expanded == expanded)
        return;
    // Set before the rows are made. If the stream has no rows yet, the node stays open and empty,
    // and childrenChanged() fills it once they arrive.
    node->expanded = expanded;
    if (expanded) {
        if (node->children->status() == AccountStream::Status::rows)
            sync(node->rows, index, node, node->depth + 1, node->children->rows());
    } else if (!node->rows.empty()) {
        // A closed row forgets its sub-tree: opened again, every child starts closed.
        beginRemoveRows(index, 0, int(node->rows.size()) - 1);
        node->rows.clear();
        endRemoveRows();
    }
    emit dataChanged(index, index);
}

bool AccountTreeModel::isExpanded(const QModelIndex &index) const
{
    const Node *node = static_cast<const Node *>(index.internalPointer());
    return index.isValid() && node && node->expanded;
}

// The pointer leads into the node, so it holds until that row is removed; its contents change with
// the next sync.
const Account *AccountTreeModel::accountAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return &static_cast<const Node *>(index.internalPointer())->account;
}

// Searches the rows that exist now, using a stack instead of recursion. An account below a closed
// row has no node and gives an invalid index.
QModelIndex AccountTreeModel::indexOf(const QString &id) const
{
    std::vector<std::pair<const Nodes *, QModelIndex>> pending{{&m_roots, QModelIndex()}};
    while (!pending.empty()) {
        // Copies the pair, since pop_back() destroys the stored one.
        auto [nodes, parentIndex] = pending.back();
        pending.pop_back();
        for (int i = 0; i < int(nodes->size()); ++i) {
            const QModelIndex at = index(i, 0, parentIndex);
            if ((*nodes)[size_t(i)]->account.id == id)
                return at;
            pending.emplace_back(&(*nodes)[size_t(i)]->rows, at);
        }
    }
    return {};
}

const AccountTreeModel::Nodes &AccountTreeModel::siblingsOf(const Node *node) const
{
    return node->parent ? node->parent->rows : m_roots;
}

// Scans the siblings because a stored row number would go stale with each insert or move. The cost
// grows with the number of siblings.
QModelIndex AccountTreeModel::indexOfNode(const Node *node) const
{
    const Nodes &siblings = siblingsOf(node);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [node](const std::unique_ptr<Node> &n) { return n.get() == node; });
    if (found == siblings.end())
        return {};
    return createIndex(int(found - siblings.begin()), 0, const_cast<Node *>(node));
}

QModelIndex AccountTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent means the root level, as Qt's model convention has it.
    const Nodes &nodes = parent.isValid() ? static_cast<const Node *>(parent.internalPointer())->rows : m_roots;
    if (row >= int(nodes.size()))
        return {};
    return createIndex(row, 0, nodes[size_t(row)].get());
}

QModelIndex AccountTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *node = static_cast<const Node *>(child.internalPointer());
    return node->parent ? indexOfNode(node->parent) : QModelIndex();
}

// Counts the nodes made, so a closed row reports 0 even when its account has children; the
// childCount role gives that number.
int AccountTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    return int(static_cast<const Node *>(parent.internalPointer())->rows.size());
}

int AccountTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant AccountTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = static_cast<const Node *>(index.internalPointer());
    switch (role) {
    case AccountRowRoles::depth:
        return node->depth;
    case AccountRowRoles::expanded:
        return node->expanded;
    case AccountRowRoles::childrenLoading:
        return node->children->status() == AccountStream::Status::loading;
    case AccountRowRoles::childCount:
        // An answered query without children gives 0, which differs from the -1 of an unknown
        // count.
        return node->children->status() == AccountStream::Status::rows ? int(node->children->rows().size()) : -1;
    default:
        return accountData(node->account, m_rtl, role);
    }
}

AccountListModel::AccountListModel(bool rtl, QObject *parent) : QAbstractListModel(parent), m_rtl(rtl) {}

void AccountListModel::setAccounts(const std::vector<Account> &accounts)
{
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter m_accounts. [A, B] becoming [B, A] counts as different rows and resets the list.
    const bool sameRows = accounts.size() == m_accounts.size() &&
                          std::equal(accounts.begin(), accounts.end(), m_accounts.begin(),
                                     [](const Account &a, const Account &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_accounts = accounts;
        endResetModel();
        return;
    }
    for (size_t i = 0; i < accounts.size(); ++i) {
        const bool changed = !sameLook(m_accounts[i], accounts[i]);
        m_accounts[i] = accounts[i];
        if (changed)
            emit dataChanged(index(int(i)), index(int(i)));
    }
}

// The pointer leads into m_accounts and should not be kept across setAccounts().
const Account *AccountListModel::accountAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_accounts.size()))
        return nullptr;
    return &m_accounts[size_t(index.row())];
}

QModelIndex AccountListModel::indexOf(const QString &id) const
{
    for (size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i].id == id)
            return index(int(i));
    return {};
}

int AccountListModel::rowCount(const QModelIndex &parent) const
{
    // A list has rows under the invalid root only; items have no children.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    const Account *account = accountAt(index);
    if (!account)
        return {};
    // Flat rows have no nesting. The expanded, childCount and childrenLoading roles fall through
    // to an invalid QVariant here.
    if (role == AccountRowRoles::depth)
        return 0;
    return accountData(*account, m_rtl, role);
}
