#pragma once

#include "features/products/data/product_variant_repository.h"
#include "product_variants_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class VButton;
class VTextController;
class VTextField;

// The sheet that adds a variant to a product or edits one: its names, codes, prices, stock, tax,
// discount and low-stock level. It is checked when Save is pressed; a save closes the sheet, a
// failed one says why and keeps the sheet open with what was typed.
class VariantEditSheet : public QWidget
{
    Q_OBJECT

public:
    // Completes with true after a successful save; closing the sheet any other way gives false.
    static QCoro::Task<bool> showVariantEditSheet(QWidget *context, AppScope &scope, QString productId,
                                                  std::optional<ProductVariant> variant = {});
    // Opens the sheet over the window of `context` and returns its form.
    static VariantEditSheet *open(QWidget *context, AppScope &scope, QString productId,
                                  std::optional<ProductVariant> variant = {});

    // The texts the fields start with, in the order of the form.
    struct Texts
    {
        QString name, nameAr, code, barcode, sellingPrice, purchasePrice, quantity, tax, discount, lowStock;
    };
    // A new variant starts with zero stock, tax, discount and level; an existing one shows its
    // prices with two decimals, its stock as it is (a fraction included, so an untouched field
    // saves the same stock), its tax and discount with a fraction part.
    static Texts textsOf(const std::optional<ProductVariant> &variant);
    // Whether a text passes the check of its field; the selling price is checked by the rule of
    // every required price.
    static bool numberAccepted(const QString &text);
    static bool wholeNumberAccepted(const QString &text);
    // The values of checked texts: blanks ignored, absent texts none, empty numbers 0.
    static VariantFields fieldsOf(const Texts &texts);

    VariantEditSheet(AppScope &scope, QString productId, std::optional<ProductVariant> variant,
                     QWidget *parent = nullptr);

    bool isEdit() const { return m_variant.has_value(); }
    bool isSaving() const { return m_saving; }
    bool wasSaved() const { return m_saved; }
    Texts texts() const;
    VButton *saveButton() const { return m_save; }

    // As high as the whole form, so the panel grows to it before it scrolls.
    QSize sizeHint() const override;

    // Checks the fields and, when every one passes, writes the variant and closes the sheet.
    QCoro::Task<void> save();

signals:
    void saved();

private:
    VTextField *addField(const QString &objectName, const QString &label, VTextController *ctrl);
    bool validate();
    void closeHost();

    AppScope &m_scope;
    QString m_productId;
    std::optional<ProductVariant> m_variant;
    bool m_saving = false;
    bool m_saved = false;

    QWidget *m_form = nullptr;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_codeCtrl;
    VTextController *m_barcodeCtrl;
    VTextController *m_sellingPriceCtrl;
    VTextController *m_purchasePriceCtrl;
    VTextController *m_quantityCtrl;
    VTextController *m_taxCtrl;
    VTextController *m_discountCtrl;
    VTextController *m_lowStockCtrl;
    VTextField *m_name = nullptr;
    VTextField *m_sellingPrice = nullptr;
    VTextField *m_purchasePrice = nullptr;
    VTextField *m_quantity = nullptr;
    VTextField *m_tax = nullptr;
    VTextField *m_discount = nullptr;
    VTextField *m_lowStock = nullptr;
    VButton *m_save = nullptr;
};
