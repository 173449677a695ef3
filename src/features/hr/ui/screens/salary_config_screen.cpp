/*
 * Lists the employees' salary settings and lets the user add, edit and delete them. A WatchedRows
 * list gets its rows from the repository, and its changed signal runs refresh, which chooses the
 * view and gives the grid its count; the grid builds each card from the row at its index. Adding
 * and editing share one form dialog, told apart by whether an entry is passed. Deleting is a
 * coroutine that asks first, then awaits the repository and reports the outcome in a snack bar.
 */
#include "features/hr/ui/screens/salary_config_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/hr/ui/widgets/salary_card.h"
#include "features/hr/ui/widgets/salary_form_dialog.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Room under the last card for the floating add button.
constexpr int roomUnderSalaries = 80;

} // namespace

SalaryConfigScreen::SalaryConfigScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("salaryConfigScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    VScreenBar bar = buildScreenBar(this, words("Employee Salaries", "رواتب الموظفين"), QStringLiteral("salaryBack"),
                                    QStringLiteral("salaryTitle"));
    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    // Takes the same store and screenKey as the grid below; they are what ties the chosen mode to
    // this screen's grid.
    m_viewMode = new ListViewModeAction(
        modes, QString::fromLatin1(screenKey),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    m_viewMode->setObjectName(QStringLiteral("salaryViewMode"));
    bar.row->addWidget(m_viewMode);
    column->addLayout(bar.row);

    // The builder looks at m_list each time it runs. The list is created further down, so no card
    // may be asked for until the constructor has set it.
    m_grid = new AdaptiveItemGrid(
        modes, QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            // The grid's count can lag behind the rows, since refresh leaves it alone outside the
            // rows view. An index past the end, such as 3 when there are 3 rows, gets a blank
            // widget.
            if (index < 0 || std::size_t(index) >= m_list->rows().size())
                return new QWidget(parent);
            // A copy, not a reference: the handlers below outlive this call, and the rows may be
            // replaced while the card is still on screen. Edit therefore opens with the values the
            // card was built from.
            const SalaryWithEmployee entry = m_list->rows()[std::size_t(index)];
            return new SalaryCard(
                entry, [this, entry] { showSalaryDialog(entry); }, [this, id = entry.salary.id] { deleteSalary(id); },
                parent);
        },
        QMargins(side, 12, side, roomUnderSalaries), this);
    m_grid->setObjectName(QStringLiteral("salaryGrid"));
    m_grid->setGridAspectRatio(1.9);

    m_states = new VListStates(QStringLiteral("salary"), m_grid, this);
    m_states->emptyState()->setTitle(words("No salary configurations found", "لا توجد إعدادات رواتب"));
    m_states->emptyState()->setDsIcon(VIcons::cash);
    m_states->emptyState()->setTone(VEmptyTone::neutral);
    m_states->emptyState()->setActionLabel(words("Add Salary", "إضافة راتب"));
    m_states->emptyState()->setOnAction([this] { showSalaryDialog(std::nullopt); });
    m_states->setOnRetry([this] { m_list->restart(); });
    column->addWidget(m_states, 1);

    // The button is a child of the screen but is not added to the column, so it takes no room
    // there; the grid's bottom margin keeps the last card clear of it.
    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("salaryAdd"));
    m_add->setTooltip(words("Add Salary", "إضافة راتب"));
    m_add->setOnPressed([this] { showSalaryDialog(std::nullopt); });
    // The callback keeps a reference to scope, which must therefore live longer than this screen
    // and its list.
    m_list = new WatchedRows<SalaryWithEmployee>(
        [&scope](WatchedRows<SalaryWithEmployee>::Rows onRows, WatchedRows<SalaryWithEmployee>::Failure onError) {
            return scope.service<SalaryRepository>().watchAll(std::move(onRows), std::move(onError));
        },
        this);
    connect(m_list, &WatchedRowsBase::changed, this, &SalaryConfigScreen::refresh);
    // Shows the first state directly instead of waiting for a change. It must follow the creation
    // of m_states, m_grid and m_list, all of which refresh uses unchecked.
    refresh();
}

SalaryConfigScreen::~SalaryConfigScreen() = default;

// The literals are read as UTF-8 because the Arabic ones do not fit in Latin-1, unlike the keys
// and object names elsewhere.
QString SalaryConfigScreen::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(this, QString::fromUtf8(english), QString::fromUtf8(arabic));
}

void SalaryConfigScreen::refresh()
{
    if (m_states->show(m_list->status(), int(m_list->rows().size()), ResponsiveContext::failureText(this, m_list->error())) == View::rows)
        m_grid->setItemCount(int(m_list->rows().size()));
}

// Without an entry the form opens to add a salary; with one it opens to edit it. Nothing is
// reloaded here, as the list redraws through its changed signal.
void SalaryConfigScreen::showSalaryDialog(std::optional<SalaryWithEmployee> existing)
{
    SalaryFormDialog::open(this, m_scope, std::move(existing));
}

// The id is taken by value because the coroutine outlives the call: a reference could dangle once
// the card that started it is rebuilt during the wait.
QCoro::Task<void> SalaryConfigScreen::deleteSalary(QString id)
{
    QPointer<SalaryConfigScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    auto asking = VConfirmDialog::show(this,
                                       words("Are you sure you want to delete this salary configuration?",
                                          "هل أنت متأكد من حذف إعداد الراتب هذا؟"),
                                       words("Delete", "حذف"), options);
    const bool yes = co_await asking;
    // The screen may close while the question is open. Checking self along with the answer is what
    // makes the use of m_scope below valid.
    if (!yes || !self)
        co_return;
    QString failure;
    try {
        auto deleting = m_scope.service<SalaryRepository>().remove(id);
        co_await deleting;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The second wait needs its own check. If the screen went away during the delete, the row may
    // well be gone, but there is no place left to report it.
    if (!self)
        co_return;
    // The string stays null unless something was thrown, so null means the delete went through.
    if (failure.isNull())
        VSnackBar::show(this, words("Salary configuration deleted", "تم حذف إعداد الراتب"));
    else
        VSnackBar::show(this, failure, VSnackBarKind::error);
}
