#pragma once

#include "core/db/date_time.h"
#include "products_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class PoItemsNotifier;
class PurchaseLineCards;
class QVBoxLayout;
class VButton;
class VText;
class VTextController;
class VTextField;

// A purchase order entered or changed: the supplier, the order and expected delivery dates,
// notes and the lines (entered in the line sheet). Nothing is written before Save; a refusal
// keeps the form as it was, so the user can correct it and save again.
class PurchaseOrderFormScreen : public QWidget
{
    Q_OBJECT

public:
    // With an order id the screen edits that order, once it has been read.
    PurchaseOrderFormScreen(AppScope &scope, std::optional<QString> orderId, QWidget *parent = nullptr);
    ~PurchaseOrderFormScreen() override;

    bool isEditing() const { return m_orderId.has_value(); }
    // An edited order has been read (or found missing).
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    PoItemsNotifier &items() const { return *m_items; }
    const std::optional<QString> &supplierId() const { return m_supplierId; }
    const DateTime &date() const { return m_date; }
    const std::optional<DateTime> &expectedDate() const { return m_expected; }
    VTextController *notes() const { return m_notes; }
    VText *supplierText() const { return m_supplierText; }
    VText *totalText() const { return m_totalText; }
    VButton *saveButton() const { return m_save; }
    // The local id of the order the last save wrote.
    const std::optional<QString> &savedId() const { return m_savedId; }

    void setSupplier(const QString &id, const QString &name);
    void setDate(const DateTime &date);
    void setExpectedDate(const DateTime &date);

    QCoro::Task<void> selectSupplier();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickExpectedDate();
    QCoro::Task<void> addItem(std::optional<Product> preselected = {});
    QCoro::Task<void> editItem(int index);
    QCoro::Task<void> scanBarcode();
    QCoro::Task<void> save();

signals:
    void loadedChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadExisting();
    void showSupplier();
    void showDates();
    void showLines();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    std::optional<QString> m_orderId;
    PoItemsNotifier *m_items;
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<QString> m_supplierId;
    std::optional<QString> m_supplierName;
    DateTime m_date;
    std::optional<DateTime> m_expected;
    std::optional<QString> m_savedId;

    VTextController *m_notes;
    VText *m_supplierText = nullptr;
    VText *m_dateText = nullptr;
    VText *m_expectedText = nullptr;
    VText *m_itemsTitle = nullptr;
    PurchaseLineCards *m_lines = nullptr;
    VText *m_totalText = nullptr;
    VButton *m_save = nullptr;
};
