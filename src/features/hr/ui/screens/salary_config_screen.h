#pragma once

#include "features/hr/data/salary_repository.h"
#include "core/db/watched_rows.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <vector>

class AdaptiveItemGrid;
class AppScope;
class ListViewModeAction;
class VEmptyState;
class VIconButton;

// The salary configurations by employee name, each a card that edits it; the add button and
// the empty list's action open the dialog for a new one.
class SalaryConfigScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "employee_salaries";
    using View = VListStates::View;

    explicit SalaryConfigScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SalaryConfigScreen() override;

    AdaptiveItemGrid *grid() const { return m_grid; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    VListStates *states() const { return m_states; }
    VIconButton *addButton() const { return m_add; }
    View view() const { return m_states->view(); }
    const std::vector<SalaryWithEmployee> &rows() const { return m_list->rows(); }

    void showSalaryDialog(std::optional<SalaryWithEmployee> existing);
    // Asks, then deletes; tests call it directly.
    QCoro::Task<void> deleteSalary(QString id);

private:
    void refresh();
    QString words(const char *english, const char *arabic) const;

    AppScope &m_scope;
    WatchedRows<SalaryWithEmployee> *m_list = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    VListStates *m_states = nullptr;
    AdaptiveItemGrid *m_grid = nullptr;
    VIconButton *m_add = nullptr;
};
