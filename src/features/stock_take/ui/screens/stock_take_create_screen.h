/*
 * Declares the form widget that gathers a reference, a date, a count type and notes for a new
 * stock take. The getters hand out the live child widgets and the stored values. Reading the
 * reference, reading the choices, picking a date and creating are coroutines, so a call to one of
 * them can return before its work is done. The View value tells which stage the screen has
 * reached.
 */
#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class AppScope;
class QComboBox;
class QLabel;
class QListView;
class QStackedLayout;
class StockTakeProductChoice;
class VButton;
class VChip;
class VText;
class VTextController;
class VTextField;

// Starts a stock take: the next reference, the date, the count type (every product, a category
// or chosen products) and notes; "Start Count" makes the snapshot and opens its count in place of
// this form.
class StockTakeCreateScreen : public QWidget
{
    Q_OBJECT

public:
    // A new screen starts at loading, the initial value of m_view.
    enum class View { loading, error, form };

    explicit StockTakeCreateScreen(AppScope &scope, QWidget *parent = nullptr);
    ~StockTakeCreateScreen() override;

    View view() const { return m_view; }
    const QString &reference() const { return m_reference; }
    const DateTime &date() const { return m_date; }
    void setDate(const DateTime &date);
    const QString &scopeType() const { return m_scopeType; }
    // "full", "category" or "product".
    VChip *scopeChip(const QString &scopeType) const;
    void chooseScope(const QString &scopeType);
    QComboBox *categoryBox() const { return m_categories; }
    StockTakeProductChoice *productChoice() const { return m_products; }
    QListView *productList() const { return m_productList; }
    VTextField *productSearch() const { return m_productSearch; }
    QLabel *tickedCount() const { return m_ticked; }
    VTextField *referenceField() const { return m_referenceField; }
    VTextField *dateField() const { return m_dateField; }
    VTextField *notesField() const { return m_notesField; }
    VButton *startButton() const { return m_start; }
    QLabel *errorText() const { return m_errorText; }
    VButton *retryButton() const { return m_retry; }

    // What would be sent as the scope value now.
    std::optional<QString> scopeValue() const;
    bool canCreate() const;
    QCoro::Task<void> createStockTake();

protected:
    // Qt calls this for objects on which this screen was installed as a filter; returning true
    // stops the event from reaching the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildForm();
    QCoro::Task<void> loadReference();
    QCoro::Task<void> loadChoices();
    QCoro::Task<void> pickDate();
    void refreshScope();
    void refreshStart();
    // Both arguments must be QString. Two plain literals would select the tr that Q_OBJECT
    // declares, which takes its second argument as a disambiguation and not as Arabic text.
    QString tr(const QString &english, const QString &arabic) const;

    // Held by reference, so the scope must outlive this widget.
    AppScope &m_scope;
    QString m_reference;
    DateTime m_date;
    // Uses the same keys as scopeChip(); a new form starts with the full count.
    QString m_scopeType = QStringLiteral("full");
    bool m_creating = false;
    View m_view = View::loading;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    VButton *m_retry = nullptr;
    QWidget *m_form = nullptr;
    VTextController *m_referenceText = nullptr;
    VTextController *m_dateText = nullptr;
    VTextController *m_notesText = nullptr;
    VTextController *m_searchText = nullptr;
    VTextField *m_referenceField = nullptr;
    VTextField *m_dateField = nullptr;
    VTextField *m_notesField = nullptr;
    VTextField *m_productSearch = nullptr;
    std::map<QString, VChip *> m_chips;
    QWidget *m_categoryBlock = nullptr;
    QComboBox *m_categories = nullptr;
    QWidget *m_productBlock = nullptr;
    StockTakeProductChoice *m_products = nullptr;
    QListView *m_productList = nullptr;
    QLabel *m_ticked = nullptr;
    QLabel *m_noProducts = nullptr;
    VButton *m_start = nullptr;
};
