#pragma once

#include "products_table.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class QVBoxLayout;
class VButton;
class VTextController;
class VTextField;

// The two short product sheets: a product from a name and a price, and the four figures of one.
class QuickProductSheets
{
public:
    // Opens the quick add sheet over the window of `context`; completes when it closes, with the
    // new product's id, or none when nothing was created.
    static QCoro::Task<std::optional<QString>> showQuickAddProduct(QWidget *context, AppScope &scope);
    // Opens the quick edit sheet of `product`; completes when it closes, with the product as
    // saved, or none when nothing was saved.
    static QCoro::Task<std::optional<Product>> showQuickEditProduct(QWidget *context, AppScope &scope, Product product);
};

// What both sheets share: a title and a second line over their fields, a full-width Save that
// spins while the sheet saves, and a save that runs once at a time. A save that ends after the
// sheet was closed goes on, and nothing of its outcome is shown.
class QuickProductSheetContent : public QWidget
{
    Q_OBJECT

public:
    bool isSaving() const { return m_saving; }
    VButton *saveButton() const { return m_save; }
    // As high as the whole form, so the panel grows to it.
    QSize sizeHint() const override;

    // Checks the fields and, when every one passes, writes and closes the sheet.
    QCoro::Task<void> save();

signals:
    // The write succeeded; the sheet is closing.
    void saved();

protected:
    QuickProductSheetContent(AppScope &scope, const QString &objectName, QWidget *parent);

    // The heading, then the fields the subclass adds, then Save (finishForm).
    void buildHeading(const QString &title, const QString &subtitle);
    VTextField *addField(const QString &objectName, const QString &label, VTextController *controller,
                         const QIcon &icon);
    void addRow(VTextField *first, VTextField *second);
    void finishForm();
    QString tr2(const QString &english, const QString &arabic) const;

    // Every field shows its message, not only the first that fails.
    virtual bool validate() = 0;
    // The write; it throws to refuse.
    virtual QCoro::Task<void> write() = 0;
    virtual QString successText() const = 0;

    AppScope &m_scope;

private:
    void setSaving(bool saving);
    void keepAboveKeyboard();
    bool isShownInSheet() const;

    QWidget *m_form = nullptr;
    QVBoxLayout *m_column = nullptr;
    VButton *m_save = nullptr;
    bool m_saving = false;
};

// "Quick Add Product": a name, an Arabic name, a selling price and a code make a product; every
// other value takes the product defaults.
class QuickAddProductContent : public QuickProductSheetContent
{
    Q_OBJECT

public:
    explicit QuickAddProductContent(AppScope &scope, QWidget *parent = nullptr);
    // Opens the sheet over the window of `context` and returns its form.
    static QuickAddProductContent *open(QWidget *context, AppScope &scope);

    // The id of the product the sheet made, once it has.
    const std::optional<QString> &createdId() const { return m_createdId; }

protected:
    bool validate() override;
    QCoro::Task<void> write() override;
    QString successText() const override;

private:
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_priceCtrl;
    VTextController *m_codeCtrl;
    VTextField *m_name = nullptr;
    VTextField *m_price = nullptr;
    std::optional<QString> m_createdId;
};

// "Quick Edit Product": the selling and purchase prices, the stock and the tax rate of one
// product. Nothing else of the product changes; the stock is set, no movement is recorded.
class QuickEditProductContent : public QuickProductSheetContent
{
    Q_OBJECT

public:
    QuickEditProductContent(AppScope &scope, Product product, QWidget *parent = nullptr);
    static QuickEditProductContent *open(QWidget *context, AppScope &scope, Product product);

    // What a field starts with: the stored figure with at least one decimal (5 as "5.0").
    static QString startText(double value);
    // Besides the selling price, which is a required price, a figure is empty (taken as 0) or a
    // number, never a text that would silently save as 0.
    static bool figureAccepted(const QString &text);

    // The product as stored after the save, once the sheet has saved.
    const std::optional<Product> &savedProduct() const { return m_saved; }

protected:
    bool validate() override;
    QCoro::Task<void> write() override;
    QString successText() const override;

private:
    Product m_product;
    VTextController *m_sellingCtrl;
    VTextController *m_purchaseCtrl;
    VTextController *m_quantityCtrl;
    VTextController *m_taxCtrl;
    VTextField *m_selling = nullptr;
    VTextField *m_purchase = nullptr;
    VTextField *m_quantity = nullptr;
    VTextField *m_tax = nullptr;
    std::optional<Product> m_saved;
};
