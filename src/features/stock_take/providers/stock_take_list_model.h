#pragma once

#include "core/db/list_status.h"
#include "stock_takes_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// The stock takes, newest date first, narrowed to the status StockTakeListState keeps. Read when
// made, again after every committed write to the stock take tables (the rows shown stay until
// the new ones arrive), and from the start (loading) when the filter changes or on refresh.
// Announcements that arrive while a read runs fold into one more read.
class StockTakeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Status = ListStatus;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit StockTakeListModel(AppScope &scope, QObject *parent = nullptr);
    ~StockTakeListModel() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the reference; IdRole: the local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const StockTake *takeAt(int row) const;
    // The row of a stock take, -1 when it is not listed.
    int rowOf(const QString &id) const;

    void refresh();

signals:
    void statusChanged();

private:
    void restart();
    void requestRead();
    QCoro::Task<void> read();
    void apply(std::vector<StockTake> rows);

    AppScope &m_scope;
    QSet<QString> m_tables;
    std::optional<QString> m_filter;
    Status m_status = Status::loading;
    QString m_error;
    std::vector<StockTake> m_rows;
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_again = false;
};
