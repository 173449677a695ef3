#pragma once

#include "features/stock/data/stock_adjustment.h"
#include "products_table.h"

#include <QWidget>

class AppScope;
class QComboBox;
class VButton;
class VChip;
class VSheet;
class VText;
class VTextController;
class VTextField;

// The sheet in which the user raises or lowers one product's stock by a whole amount, with a
// reason and an optional note. A success closes it with a snack bar; a refusal is told in a
// snack bar and the sheet stays open with its entries.
class StockAdjustmentSheet : public QWidget
{
    Q_OBJECT

public:
    StockAdjustmentSheet(AppScope &scope, Product product, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`.
    static VSheet *open(QWidget *context, AppScope &scope, const Product &product);

    // The label of a reason in the interface language of `view`.
    static QString reasonLabel(StockAdjustmentReason reason, const QWidget *view);

    bool increasing() const { return m_increase; }
    StockAdjustmentReason reason() const { return m_reason; }
    bool isSubmitting() const { return m_submitting; }
    VChip *increaseButton() const { return m_increaseChip; }
    VChip *decreaseButton() const { return m_decreaseChip; }
    VTextField *quantityField() const { return m_quantityField; }
    QComboBox *reasonBox() const { return m_reasonBox; }
    VTextField *noteField() const { return m_noteField; }
    VButton *saveButton() const { return m_save; }

    // Save: nothing happens for an amount that is no whole number of 1 or more.
    void submit();

private:
    void setIncrease(bool increase);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    Product m_product;
    bool m_increase = true;
    StockAdjustmentReason m_reason = StockAdjustmentReason::purchase;
    bool m_submitting = false;
    VTextController *m_quantity;
    VTextController *m_note;
    VChip *m_increaseChip = nullptr;
    VChip *m_decreaseChip = nullptr;
    VTextField *m_quantityField = nullptr;
    QComboBox *m_reasonBox = nullptr;
    VTextField *m_noteField = nullptr;
    VButton *m_save = nullptr;
};
