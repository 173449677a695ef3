#pragma once

#include "features/products/ui/grid/product_grid_column_choice.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppScope;
class ProductEntryModel;
class ProductGridView;
class VButton;
class VChip;
class VIconButton;
class VText;

// "Quick Product Entry": many new products typed in one grid, each complete row created by Save All.
// Rows that were not created stay, so a second Save All never makes a product twice; leaving with
// typed rows asks first.
class QuickProductEntryScreen : public QWidget
{
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("qpe_visible_cols");
    static inline const QString openingInventory = QStringLiteral("opening_inventory");
    static inline const QString purchaseInvoice = QStringLiteral("purchase_invoice");

    explicit QuickProductEntryScreen(AppScope &scope, QWidget *parent = nullptr);
    ~QuickProductEntryScreen() override;

    ProductEntryModel *model() const { return m_model; }
    ProductGridView *grid() const { return m_grid; }
    const ProductGridColumnChoice &columnChoice() const { return m_columns; }
    bool isSaving() const { return m_saving; }
    // The option lists were read at least once (or their read failed).
    bool referencesRead() const { return m_referencesRead; }
    // Shown in the bar and the footer; nothing else reads it.
    const QString &invoiceType() const { return m_invoiceType; }
    void setInvoiceType(const QString &type);

    // Save All: creates the product of every complete row, one after another, and removes the
    // rows that were created.
    QCoro::Task<void> submit();
    // The columns dialog, and what its Save does with the working copy.
    QCoro::Task<void> showColumnDialog();
    void chooseColumns(const QStringList &workingCopy);
    // Asks for a new category, brand or unit ("category", "brand", any other kind a unit) and
    // gives its local id once the option lists hold it; none when cancelled or refused.
    QCoro::Task<std::optional<QString>> quickCreate(QString kind);
    // The scanner's code into that row's code cell.
    QCoro::Task<void> scanForRow(int row);
    // Only while more than one row is left.
    bool removeRow(int row);
    // The back button and Escape: asks first when a row holds an entry.
    QCoro::Task<void> leave();
    // Whether the typed rows may be dropped: at once without any, else the user's answer.
    QCoro::Task<bool> mayLeave();
    QCoro::Task<void> loadRefData();

signals:
    void referencesChanged();
    // A Save All came to its end with the screen still open.
    void submitFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildBar();
    QWidget *buildInvoiceBar();
    QWidget *buildFooter();
    void loadPrefs();
    QCoro::Task<void> quickCreateForRow(int row, QString kind);
    void refreshSaveButton();
    void refreshFooter();
    void closeRoute();
    QString tr2(const QString &english, const QString &arabic) const;
    QString invoiceTypeLabel(const QString &type) const;

    AppScope &m_scope;
    ProductGridColumnChoice m_columns;
    ProductEntryModel *m_model;
    ProductGridView *m_grid = nullptr;
    QString m_invoiceType = openingInventory;
    bool m_saving = false;
    bool m_referencesRead = false;
    bool m_leaving = false;

    VIconButton *m_back = nullptr;
    VIconButton *m_columnsButton = nullptr;
    VButton *m_saveAll = nullptr;
    VButton *m_addRow = nullptr;
    VChip *m_opening = nullptr;
    VChip *m_purchase = nullptr;
    VText *m_count = nullptr;
    VText *m_invoiceLabel = nullptr;
};
