#pragma once

#include "purchase_orders_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The purchase orders an invoice can start from, live from the database: every order but the
// cancelled and the received ones, the approved first, then the drafts, then the rest (sent,
// partial, ...), newest order date first within each. A row shows the order number with its
// stored status, the supplier's name and the total. The caller opens what the chosen order
// leads to (routeFor).
class PurchaseOrderPicker : public VPickerFrame
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    // Opens the picker over the window of `context` and waits: the chosen order, or none when
    // the sheet was dismissed.
    static QCoro::Task<std::optional<PurchaseOrder>> pick(QWidget *context, AppScope &scope);

    explicit PurchaseOrderPicker(AppScope &scope, QWidget *parent = nullptr);
    ~PurchaseOrderPicker() override;

    // The offered orders, in the order shown; cancelled and received ones left out.
    static std::vector<PurchaseOrder> offered(std::vector<PurchaseOrder> orders);
    // "purchase-invoice" (the invoice from the order) for an approved order, else
    // "purchase-order-detail".
    static QString routeFor(const PurchaseOrder &order);

    const PurchaseOrder &orderAt(int row) const { return m_orders.at(std::size_t(row)); }
    // "..." while the supplier is read, "—" when no contact has the id.
    QString supplierText(const PurchaseOrder &order) const;
    const std::optional<PurchaseOrder> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    void show(const std::vector<PurchaseOrder> &orders);
    QCoro::Task<void> readSupplier(QString supplierId);

    AppScope &m_scope;
    std::vector<PurchaseOrder> m_orders;
    QHash<QString, std::optional<QString>> m_names;
    QSet<QString> m_asked;
    std::optional<PurchaseOrder> m_chosen;
    std::unique_ptr<QueryWatch> m_watch;
};
