#pragma once

#include "features/reports/data/aging_report.h"

#include <QAbstractTableModel>
#include <QWidget>

// The aging figures as a table: one row per contact and a shaded totals row under them, the
// amounts of the older buckets coloured as they grow overdue.
class AgingTableModel : public QAbstractTableModel
{
public:
    enum Column { name, current, days31To60, days61To90, over90, total, columnCount_ };

    AgingTableModel(AgingReportData data, bool rtl, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "12.50", "-3.00": two decimals, no grouping, no symbol.
    static QString amountText(double value);

private:
    AgingReportData m_data;
    bool m_rtl;
};

// What the aging report shows of one set of figures: with no contact, an empty state; else the
// card of the grand total and the table.
class AgingContentView : public QWidget
{
public:
    explicit AgingContentView(const AgingReportData &data, QWidget *parent = nullptr);
};
