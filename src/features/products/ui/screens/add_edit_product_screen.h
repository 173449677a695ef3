#pragma once

#include "shared/widgets/v_date_picker.h"

#include "features/products/ui/widgets/product_form_values.h"
#include "products_table.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppScope;
class ProductFormChoice;
class QCheckBox;
class QStackedWidget;
class QueryWatch;
class VButton;
class VEmptyState;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// The one form that adds a product or, given a product's local id, edits it. An edit reads its
// row once when the screen opens; until the row is there Save waits, and an id without a row
// shows "No data available" with nothing to save. The form is checked only when Save is pressed;
// a successful save closes the route with true.
class AddEditProductScreen : public QWidget
{
    Q_OBJECT

public:
    // The form's content is at most this wide, centred in a wider window.
    static constexpr int maxContentWidth = 720;
    // The expiry picker offers today to this many days ahead.
    static constexpr int expiryPickerDays = VDatePicker::expiryDays;
    // The day the picker opens at when no expiry date is set, counted from today.
    static constexpr int expiryPickerDefaultDays = VDatePicker::expiryDefaultDays;

    AddEditProductScreen(AppScope &scope, std::optional<QString> id, QWidget *parent = nullptr);
    ~AddEditProductScreen() override;

    bool isEditing() const { return m_id.has_value(); }
    bool isSaving() const { return m_saving; }
    // An edit still reading its row.
    bool isLoading() const { return m_load == Load::reading; }
    // An edit whose id has no row (or whose row could not be read).
    bool isMissing() const { return m_load == Load::missing; }
    const std::optional<Product> &loadedProduct() const { return m_loaded; }

    // What the fields and choices hold now.
    ProductFormValues values() const;

    // The first and last day the expiry picker offers and the day it opens at: today to ten
    // years ahead, reaching back to a stored date that has already passed, so an expired product
    // opens at its own date.
    using PickerRange = VDatePicker::Range;
    static PickerRange pickerRange(const std::optional<QDate> &current, const QDate &today);

    // Checks every field and, when all pass, writes the product and closes the route.
    QCoro::Task<void> save();
    QCoro::Task<void> pickExpiryDate();

signals:
    // A product was written: its local id.
    void saved(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Load { none, reading, loaded, missing };

    QWidget *buildForm();
    VTextField *addField(QWidget *form, const QString &objectName, const QString &label, VTextController *ctrl);
    void watchChoices();
    QCoro::Task<void> loadProduct();
    void fill(const ProductFormValues &values);
    bool validate();
    void setExpiryDate(const std::optional<DateTime> &date);
    void refreshSaveButtons();
    void showMissing(const QString &title);
    void closeRoute(bool saved);
    QString tr2(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    std::optional<QString> m_id;
    Load m_load = Load::none;
    std::optional<Product> m_loaded;
    bool m_saving = false;
    std::optional<DateTime> m_expiryDate;
    bool m_pickerOpen = false;

    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_codeCtrl;
    VTextController *m_sellingPriceCtrl;
    VTextController *m_purchasePriceCtrl;
    VTextController *m_quantityCtrl;
    VTextController *m_taxCtrl;
    VTextController *m_discountCtrl;
    VTextController *m_reorderLevelCtrl;
    VTextController *m_expiryAlertDaysCtrl;
    VTextController *m_expiryTextCtrl;

    VText *m_title = nullptr;
    VIconButton *m_back = nullptr;
    VButton *m_saveTop = nullptr;
    VButton *m_saveBottom = nullptr;
    QStackedWidget *m_pages = nullptr;
    VEmptyState *m_missing = nullptr;
    VTextField *m_name = nullptr;
    VTextField *m_sellingPrice = nullptr;
    VTextField *m_purchasePrice = nullptr;
    VTextField *m_quantity = nullptr;
    VTextField *m_tax = nullptr;
    VTextField *m_discount = nullptr;
    VTextField *m_reorderLevel = nullptr;
    VTextField *m_alertDays = nullptr;
    VTextField *m_expiry = nullptr;
    VIconButton *m_expiryClear = nullptr;
    QCheckBox *m_multiUnit = nullptr;
    ProductFormChoice *m_discountType = nullptr;
    ProductFormChoice *m_category = nullptr;
    ProductFormChoice *m_brand = nullptr;
    ProductFormChoice *m_unit = nullptr;

    std::unique_ptr<QueryWatch> m_categoryWatch;
    std::unique_ptr<QueryWatch> m_brandWatch;
    std::unique_ptr<QueryWatch> m_unitWatch;
};
