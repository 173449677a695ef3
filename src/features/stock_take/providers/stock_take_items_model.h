#pragma once

#include "core/db/list_status.h"
#include "stock_takes_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QString>

#include <vector>

class AppScope;

// The lines of one stock take by product name, for its count screen, narrowed by a search over
// the names. Read when made and again after every committed write to the lines; a read that
// brings the same lines in the same order updates the rows in place (only those that changed),
// so an open count field keeps its text and its focus. The figures of the bottom bar count every
// line whatever the search.
class StockTakeItemsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Status = ListStatus;
    enum Role { IdRole = Qt::UserRole + 1, CountedRole, VarianceRole };

    StockTakeItemsModel(AppScope &scope, QString stockTakeId, QObject *parent = nullptr);
    ~StockTakeItemsModel() override;

    const QString &stockTakeId() const { return m_stockTakeId; }
    Status status() const { return m_status; }
    const QString &error() const { return m_error; }

    // The lines whose name, lower-cased, holds the query lower-cased (not trimmed).
    void setSearch(const QString &query);
    const QString &search() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A line's count is edited in place.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    const StockTakeItem *itemAt(int row) const;

    int totalItems() const { return int(m_all.size()); }
    int matchedItems() const { return m_matched; }
    int varianceItems() const { return totalItems() - m_matched; }

    // Stores a count of the line at once, without waiting for it; a failure is told through
    // countFailed (and logged), and the line keeps what is stored.
    void writeCount(const QString &itemId, double count);

signals:
    void statusChanged();
    // Every delivery of the lines, whether or not a row changed.
    void delivered();
    void countFailed(const QString &message);
    // A write of a line's count has finished, saved or not (after its delivery when it saved).
    void countSettled(const QString &itemId);

private:
    void requestRead();
    QCoro::Task<void> read();
    QCoro::Task<void> write(QString itemId, double count);
    void apply(std::vector<StockTakeItem> rows);
    void refilter();
    void recount();

    AppScope &m_scope;
    QString m_stockTakeId;
    Status m_status = Status::loading;
    QString m_error;
    std::vector<StockTakeItem> m_all;
    // Rows shown: indexes into m_all.
    std::vector<int> m_shown;
    QString m_query;
    int m_matched = 0;
    bool m_reading = false;
    bool m_again = false;
};
