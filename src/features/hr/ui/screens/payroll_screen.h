#pragma once

#include "hr_tables.h"
#include "core/db/watched_rows.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AdaptiveItemGrid;
class AppScope;
class VButton;
class VEmptyState;

// The payrolls, newest month first, each a card that opens its detail; Generate Payroll asks for
// a month and makes its draft.
class PayrollScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "payrolls";
    using View = VListStates::View;

    explicit PayrollScreen(AppScope &scope, QWidget *parent = nullptr);
    ~PayrollScreen() override;

    // The day the generate dialog starts from; today unless a test says otherwise.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    AdaptiveItemGrid *grid() const { return m_grid; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VButton *generateButton() const { return m_generate; }
    View view() const { return m_states->view(); }
    const std::vector<Payroll> &rows() const { return m_list->rows(); }

    void showGenerateDialog();
    // Generates the month's payroll and opens it, or says why not.
    QCoro::Task<void> generate(int month, int year);

private:
    void refresh();
    QString words(const char *english, const char *arabic) const;

    AppScope &m_scope;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    WatchedRows<Payroll> *m_list = nullptr;
    VListStates *m_states = nullptr;
    AdaptiveItemGrid *m_grid = nullptr;
    VButton *m_generate = nullptr;
};
