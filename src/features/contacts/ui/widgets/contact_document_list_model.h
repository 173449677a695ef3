#pragma once

#include "core/db/date_time.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// One row of a contact's orders or purchases as its card shows it, the texts already in the
// screen's language.
struct ContactDocumentItem
{
    enum class Look { order, purchaseOrder, invoice };

    Look look = Look::order;
    QString id;
    // The route its tap opens, with the id as the path parameter.
    QString routeName;
    QString title;
    // "Invoice" / "PO" after the number; empty on an order.
    QString kindLabel;
    // The "from JE" tag of a row booked by a journal voucher; empty for none.
    QString tag;
    // Written when painted, so a long list costs nothing to fill: an order's with its time, a
    // purchase's date alone; an order's amount grouped, a purchase's with two plain decimals.
    DateTime date;
    double amount = 0;
    // The stored status: an order's goes to its status badge, a purchase's is written in upper
    // case on a pill of statusColor.
    QString status;
    QColor statusColor;
};

// The rows of one of a contact's document tabs; the view paints them through
// ContactDocumentDelegate, so a customer with thousands of orders costs no widget per order.
class ContactDocumentListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, RouteRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(std::vector<ContactDocumentItem> items);
    const std::vector<ContactDocumentItem> &items() const { return m_items; }
    const ContactDocumentItem *itemAt(int row) const;
    // The date and the amount as the row's card writes them.
    static QString dateText(const ContactDocumentItem &item);
    static QString amountText(const ContactDocumentItem &item);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the title; IdRole: the document's id; RouteRole: the route opening it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<ContactDocumentItem> m_items;
};
