#pragma once

#include "core/db/list_status.h"
#include "features/stock/data/opening_inventory_repository.h"
#include "products_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// The opening-inventory list: the active products by name, a page at a time, narrowed by the
// screen's search text, with the quantities the user typed and has not saved (pending values,
// in the order the products were first changed). A committed write to the products reads the
// loaded rows again and puts them in place, so an open entry field keeps its text and focus.
// The pending values live as long as the model, which the screen owns.
class OpeningInventoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Status = ListStatus;
    enum Role { IdRole = Qt::UserRole + 1, PendingRole, FieldTextRole };
    static constexpr int pageSize = 50;

    explicit OpeningInventoryModel(AppScope &scope, QObject *parent = nullptr);
    ~OpeningInventoryModel() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the name; FieldTextRole: what the entry field starts with (the pending value, else
    // the current quantity, "5" or "2.50"); PendingRole: the pending value or nothing.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // EditRole takes what the field holds: a number of 0 or more becomes the product's pending
    // value, or clears it when it equals the current quantity; anything else changes nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    const Product *productAt(int row) const;
    int rowOf(const QString &productId) const;

    const OpeningInventoryRepository::Entries &pending() const { return m_pending; }
    std::optional<double> pendingOf(const QString &productId) const;
    // Reports a field's text for the product, as setData does.
    void report(const QString &productId, const QString &text);
    // After a save of `saved`: each entry still holding the saved value is no longer pending;
    // one changed during the save stays for the next.
    void clearSaved(const OpeningInventoryRepository::Entries &saved);

signals:
    void statusChanged();
    void pendingChanged();

private:
    void restart();
    void onTablesChanged(const QSet<QString> &tables);
    QCoro::Task<void> read(quint64 generation, int offset, int limit, bool replace);
    void setPending(const QString &productId, std::optional<double> value);
    void rowChanged(const QString &productId);

    AppScope &m_scope;
    Status m_status = Status::loading;
    QString m_error;
    QString m_search;
    std::vector<Product> m_rows;
    bool m_hasMore = false;
    bool m_fetching = false;
    quint64 m_generation = 0;
    bool m_rereading = false;
    bool m_rereadAgain = false;
    OpeningInventoryRepository::Entries m_pending;
};
