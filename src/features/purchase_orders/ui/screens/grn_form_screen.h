#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class QStackedLayout;
class QVBoxLayout;
class VButton;
class VText;
class VTextController;
class VTextField;

// A goods received note for one purchase order: each line that still expects goods with the whole
// units received and rejected, and optional notes. Nothing is saved while a line's figures do not
// add up; the note itself changes nothing else on the device.
class GrnFormScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, form };

    // One line that still expects goods.
    struct LineDraft
    {
        PurchaseOrderItem item;
        std::optional<Product> product;
        std::optional<ProductVariant> variant;
        // quantity − received quantity, never below 0.
        double remaining = 0;
        VTextController *received = nullptr;
        VTextController *rejected = nullptr;
        VTextField *receivedField = nullptr;
        VTextField *rejectedField = nullptr;

        // The product's name, or its id when the product is not on the device.
        QString displayName() const { return product ? product->name : item.productId; }
    };

    GrnFormScreen(AppScope &scope, QString purchaseOrderId, QWidget *parent = nullptr);
    ~GrnFormScreen() override;

    View view() const { return m_view; }
    const QString &error() const { return m_error; }
    const std::vector<LineDraft> &drafts() const { return m_drafts; }
    VTextController *notes() const { return m_notes; }
    VButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    // The local id of the note the last save wrote.
    const std::optional<QString> &savedId() const { return m_savedId; }

    QCoro::Task<void> submit();

signals:
    void viewChanged();

private:
    QCoro::Task<void> load();
    void showForm();
    void showError(const QString &error);
    QWidget *buildLine(LineDraft &draft, QWidget *parent);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_orderId;
    View m_view = View::loading;
    QString m_error;
    std::optional<PurchaseOrder> m_order;
    std::vector<LineDraft> m_drafts;
    bool m_saving = false;
    std::optional<QString> m_savedId;
    VTextController *m_notes;
    QStackedLayout *m_stack;
    QWidget *m_loadingPage;
    VText *m_errorText;
    QWidget *m_formHost;
    VButton *m_save;
};
