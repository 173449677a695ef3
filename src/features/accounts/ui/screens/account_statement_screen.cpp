/*
 * Shows one account's statement on a stack of four pages (spinner, error, empty, entry list) and
 * changes page as the provider's state changes. The constructor builds the widgets once, connects
 * the provider to showState and the shared date range to showRange, then runs both by hand for the
 * first display. The period belongs to the AccountStatementDateRange service, not to the screen:
 * pickRange and the clear button only write it, and the period row is redrawn when the service
 * reports the change.
 */
#include "features/accounts/ui/screens/account_statement_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/accounts/providers/account_statement_date_range.h"
#include "features/accounts/providers/account_statement_provider.h"
#include "features/accounts/ui/widgets/statement_entry_list.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The first day the period picker offers.
const QDate firstStatementDay(2020, 1, 1);

// Equal stretches above and below hold the content in the middle. Widgets may be passed without a
// parent, since adding them to the layout makes them children of the page.
QWidget *centredPage(QWidget *parent, std::initializer_list<QWidget *> content)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget *widget : content)
        column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Noon stays clear of clock changes around midnight, where a local time of 00:00 may not exist on
// some days.
QString dayText(const QDate &day)
{
    return Formatters::date(QDateTime(day, QTime(12, 0)));
}
} // namespace

// The provider is built from m_accountId, not from the parameter, which has already been moved
// from by then. This relies on m_accountId being declared before m_provider in the class.
AccountStatementScreen::AccountStatementScreen(AppScope &scope, QString accountId, std::optional<QString> title,
                                               QWidget *parent)
    : QWidget(parent), m_scope(scope), m_accountId(std::move(accountId)),
      m_provider(new AccountStatementProvider(scope, m_accountId, this))
{
    setObjectName(QStringLiteral("accountStatementScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(this);
    const int side = int(ResponsiveContext::contentPadding(this));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An empty title counts as none, so the bar never starts out blank.
    VScreenBar bar = buildScreenBar(this, title && !title->isEmpty() ? *title : tr(u"Statement"_qs, u"كشف حساب"_qs),
                                    u"statementBack"_qs, u"statementTitle"_qs);
    m_back = bar.back;
    m_title = bar.title;
    m_title->setMaxLines(1);
    column->addLayout(bar.row);

    auto *period = new QHBoxLayout;
    period->setContentsMargins(side, 4, side, 8);
    period->setSpacing(8);
    m_rangeButton = new VButton(QString(), VButtonVariant::outlined, VButtonSize::md, this);
    m_rangeButton->setObjectName(QStringLiteral("statementRangeButton"));
    m_rangeButton->setDsIcon(VIcons::calendar);
    m_rangeButton->setFullWidth(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    m_rangeButton->setOnPressed([this] { pickRange(); });
    period->addWidget(m_rangeButton, 1);
    m_clearButton = new VIconButton(VIcons::close, tr(u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::ghost, this);
    m_clearButton->setObjectName(QStringLiteral("statementRangeClear"));
    m_clearButton->setColor(theme.colorScheme.error);
    // Only the service is written here. Its changed signal leads to showRange, which resets the
    // label and hides this button.
    m_clearButton->setOnPressed([this] { m_scope.service<AccountStatementDateRange>().setRange(std::nullopt); });
    period->addWidget(m_clearButton);
    column->addLayout(period);

    m_pages = new QStackedWidget(this);
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("statementLoading"));
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(140, 4);
    m_loadingPage = centredPage(m_pages, {spinner});
    m_pages->addWidget(m_loadingPage);

    m_errorText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}));
    m_errorText->setObjectName(QStringLiteral("statementErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setMaxLines(6);
    m_retry = new VButton(tr(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::outlined, VButtonSize::md);
    m_retry->setObjectName(QStringLiteral("statementRetryButton"));
    m_retry->setOnPressed([this] { m_provider->refresh(); });
    m_errorPage = centredPage(m_pages, {m_errorText, m_retry});
    m_pages->addWidget(m_errorPage);

    m_empty = new VEmptyState(tr(u"No transactions found"_qs, u"لا توجد حركات"_qs));
    m_empty->setObjectName(QStringLiteral("statementEmpty"));
    m_empty->setDsIcon(VIcons::invoice);
    m_empty->setTone(VEmptyTone::neutral);
    // The handler stays set for good; showState decides through the action label whether a retry
    // is offered.
    m_empty->setOnAction([this] { m_provider->refresh(); });
    m_emptyPage = new QWidget(m_pages);
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(side, 0, side, 0);
    emptyColumn->addWidget(m_empty);
    m_pages->addWidget(m_emptyPage);

    m_list = new StatementEntryList(scope, m_pages);
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    // Connected only after the pages and buttons exist, because both slots write to them without
    // checking for null.
    connect(m_provider, &AccountStatementProvider::changed, this, &AccountStatementScreen::showState);
    connect(&scope.service<AccountStatementDateRange>(), &AccountStatementDateRange::changed, this,
            &AccountStatementScreen::showRange);
    showRange();
    showState();
}

QString AccountStatementScreen::title() const
{
    return m_title->text();
}

void AccountStatementScreen::showRange()
{
    const auto &range = m_scope.service<AccountStatementDateRange>().range();
    m_rangeButton->setLabel(range ? dayText(range->start) + u" - "_qs + dayText(range->end)
                                  : ResponsiveContext::localized(this, u"Date Range"_qs, u"نطاق التاريخ"_qs));
    // Without a range there is nothing to clear, so the button is hidden.
    m_clearButton->setVisible(range.has_value());
}

// The order of the tests is the priority: loading hides an error, and an error hides the entries.
// Each branch sets m_view together with the page, so view() and the visible page agree.
void AccountStatementScreen::showState()
{
    const AccountStatementProvider::State &state = m_provider->state();
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    if (state.loading) {
        m_view = View::loading;
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    if (state.error) {
        m_view = View::error;
        m_errorText->setText(tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *state.error);
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    if (state.result.entries.empty()) {
        m_view = View::empty;
        // A server that could not be asked is not a statement without lines: say so, and let
        // the user ask again once the connection is back.
        const bool failed = state.result.serverFailed;
        m_empty->setMessage(failed ? std::optional<QString>(tr(u"Could not load the statement from the server"_qs,
                                                               u"تعذر تحميل كشف الحساب من الخادم"_qs))
                                   : std::nullopt);
        m_empty->setActionLabel(failed ? std::optional<QString>(tr(u"Retry"_qs, u"إعادة المحاولة"_qs)) : std::nullopt);
        // The hidden list is given an empty result as well, so it does not keep the lines of the
        // last period. The loading and error branches leave it as it was.
        m_list->setResult({});
        m_pages->setCurrentWidget(m_emptyPage);
        return;
    }
    m_view = View::content;
    m_list->setResult(state.result);
    m_pages->setCurrentWidget(m_list);
}

// Runs across the time the picker is open, so the screen may be destroyed before it resumes.
QCoro::Task<void> AccountStatementScreen::pickRange()
{
    // A second press while the picker is open ends here instead of opening another one.
    if (m_picking)
        co_return;
    m_picking = true;
    QPointer<AccountStatementScreen> self(this);
    // The range is copied into the picker's own type before the wait; this reference is not used
    // after it, when the service may hold another range.
    const auto &current = m_scope.service<AccountStatementDateRange>().range();
    std::optional<VDateRangePicker::Range> initial;
    if (current)
        initial = VDateRangePicker::Range{current->start, current->end};
    auto picking = VDateRangePicker::pick(this, initial, firstStatementDay, QDate::currentDate());
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    // Must come before any member is touched: if the screen is gone, m_picking is gone with it.
    if (!self)
        co_return;
    m_picking = false;
    // Closing the picker without a choice leaves the kept range alone; removing it is the clear
    // button's job.
    if (picked)
        m_scope.service<AccountStatementDateRange>().setRange(
            AccountStatementDateRange::Range{picked->start, picked->end});
}
