/*
 * Puts together a contact's statement tab and keeps it in step with two sources: the watch that
 * loads the entries and the filter kept per contact in a shared service. The sheet, the active
 * chips and the presets write their result to that service, and its change signal leads back to
 * refresh(). There the strip, button and chips are updated and one of four pages is shown:
 * loading, error, empty or rows. Applying the sheet also sets the statement period. Coroutines
 * that wait for a sheet check that the tab still exists before they go on.
 */
#include "features/contacts/ui/widgets/contact_statement_tab.h"

#include "core/app_scope.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/contacts/providers/contact_statement_filters.h"
#include "features/contacts/providers/statement_watch.h"
#include "features/contacts/ui/widgets/contact_statement_active_chips.h"
#include "features/contacts/ui/widgets/contact_statement_filter_button.h"
#include "features/contacts/ui/widgets/contact_statement_filter_page.h"
#include "features/contacts/ui/widgets/contact_statement_list.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/manage_saved_filters_sheet.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace {
constexpr std::chrono::milliseconds savedSnackDuration{2000};

// The equal stretches above and below hold the children in the vertical middle. Adding them to the
// column also makes them children of the page, so they can be passed without a parent.
QWidget *centredPage(QWidget *parent, std::initializer_list<QWidget *> children)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget *child : children)
        column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// A preset's last use is noted on the side: a failed note costs the user nothing.
QCoro::Task<void> noteQuietly(QCoro::Task<void> noting)
{
    // A failed write is thrown again at the co_await. The caller discards this task, so the
    // failure is caught and logged here.
    try {
        co_await noting;
    } catch (...) {
        qWarning().noquote() << u"ContactStatement: preset use not noted: "_qs + currentError();
    }
}

// Turns epoch milliseconds into the machine's local time, the form in which openFilter() hands
// over the period.
QDateTime localTime(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs(), Qt::LocalTime);
}
} // namespace

ContactStatementTab::ContactStatementTab(AppScope &scope, QString contactId, QWidget *parent)
    : ContactStatementTab(scope, std::move(contactId), &DateTime::now, parent)
{
}

// Members are initialised in the order the class declares them. The watch reads m_contactId and
// the controller reads the repository, so each of these must be declared before its user. The
// parameter has been moved from, which is why the watch is given the member.
ContactStatementTab::ContactStatementTab(AppScope &scope, QString contactId, Clock clock, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_contactId(std::move(contactId)),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now)),
      m_watch(scope.service<ContactStatementWatches>().watch(m_contactId)),
      m_savedFiltersRepository(std::make_unique<SavedFiltersRepository>(scope.appDatabase())),
      m_savedFilters(new SavedFiltersController(*m_savedFiltersRepository, this))
{
    setObjectName(QStringLiteral("contactStatementTab"));
    const auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const int side = int(ResponsiveContext::contentPadding(this));

    // Presets belong to whoever is signed in, on every contact's statement.
    CurrentUserProfileNotifier &profile = scope.currentUserProfile();
    // Set once by hand, because the signal below reports only later changes of the profile.
    m_savedFilters->setUserServerId(profile.state().serverId);
    connect(&profile, &CurrentUserProfileNotifier::changed, this,
            [this, &profile] { m_savedFilters->setUserServerId(profile.state().serverId); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_strip = new SavedFiltersStrip(*m_savedFilters->list(screenKey),
                                    {[this](const SavedFilter &preset) { applyPreset(preset); },
                                     [this] { (void)openSaveSheet(); },
                                     [this] { ManageSavedFiltersSheet::open(this, *m_savedFilters, screenKey); }},
                                    this);
    column->addWidget(m_strip);

    auto *buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(side, 8, side, 4);
    m_filterButton = new ContactStatementFilterButton([this] { (void)openFilter(); }, this);
    buttonRow->addWidget(m_filterButton);
    column->addLayout(buttonRow);

    // The chips hand over an edited filter and do not redraw the tab: it goes to the service, and
    // filterChanged brings it back through refresh().
    m_chips = new ContactStatementActiveChips(
        [this](ContactStatementFilterState next) {
            m_scope.service<ContactStatementFilters>().setFilter(m_contactId, std::move(next));
        },
        this);
    column->addWidget(m_chips);

    m_pages = new QStackedWidget(this);
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("contactStatementLoading"));
    // Equal minimum and maximum turn a QProgressBar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(140, 4);
    m_loadingPage = centredPage(m_pages, {spinner});
    m_pages->addWidget(m_loadingPage);

    m_errorText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}));
    m_errorText->setObjectName(QStringLiteral("contactStatementErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setMaxLines(6);
    m_retry = new VButton(tr(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::outlined, VButtonSize::md);
    m_retry->setObjectName(QStringLiteral("contactStatementRetry"));
    // Only asks for a new load; the page shown changes when statementChanged calls refresh().
    m_retry->setOnPressed([this] { m_watch->reloadStatement(); });
    m_errorPage = centredPage(m_pages, {m_errorText, m_retry});
    m_pages->addWidget(m_errorPage);

    m_empty = new VEmptyState(tr(u"No transactions found"_qs, u"لا توجد حركات"_qs));
    m_empty->setObjectName(QStringLiteral("contactStatementEmpty"));
    m_empty->setDsIcon(VIcons::invoice);
    m_empty->setTone(VEmptyTone::neutral);
    m_emptyPage = new QWidget(m_pages);
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(side, 0, side, 0);
    emptyColumn->addWidget(m_empty);
    m_pages->addWidget(m_emptyPage);

    m_list = new ContactStatementList(scope, m_pages);
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    // Connected after the pages are built, because refresh() uses them. The direct call at the end
    // draws the first state without waiting for a signal.
    connect(m_watch.get(), &ContactStatementWatch::statementChanged, this, &ContactStatementTab::refresh);
    connect(&scope.service<ContactStatementFilters>(), &ContactStatementFilters::filterChanged, this,
            [this](const QString &contactId) {
                // The service holds the filters of many contacts, so changes to another contact's
                // filter are passed over.
                if (contactId == m_contactId)
                    refresh();
            });
    refresh();
}

ContactStatementTab::~ContactStatementTab() = default;

// Redraws the whole tab from the current filter and the state of the watch, so it can be called at
// any time after construction. The strip, button and chips come before the phase is looked at, and
// so show the filter during loading and after a failure too.
void ContactStatementTab::refresh()
{
    const ContactStatementFilterState &filter = m_scope.service<ContactStatementFilters>().filter(m_contactId);
    // The strip gets the filter as JSON, the same form in which openSaveSheet() stores a preset.
    m_strip->setCurrent(filter.toJson(), !filter.isEmpty());
    m_filterButton->setActiveCount(filter.activeCount());
    m_chips->setFilter(filter);

    switch (m_watch->statementPhase()) {
    case ContactStatementWatch::Phase::loading:
        m_view = View::loading;
        // The list is emptied although another page covers it, so that its model does not keep
        // rows of an earlier state.
        m_list->setEntries({});
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    case ContactStatementWatch::Phase::failed:
        m_view = View::error;
        m_list->setEntries({});
        m_errorText->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                             m_watch->statementError());
        m_pages->setCurrentWidget(m_errorPage);
        return;
    case ContactStatementWatch::Phase::ready:
        break;
    }
    // Starts from the watch's entries at each refresh, so loosening the filter brings rows back
    // without a new load.
    std::vector<StatementEntry> rows = filter.apply(m_watch->entries());
    // Covers both a statement without entries and a filter that lets none through.
    if (rows.empty()) {
        m_view = View::empty;
        m_list->setEntries({});
        m_pages->setCurrentWidget(m_emptyPage);
        return;
    }
    m_view = View::rows;
    m_list->setEntries(std::move(rows));
    m_pages->setCurrentWidget(m_list);
}

// Lets the user edit a copy of the filter and, on Apply, stores it and derives the statement
// period from its dates.
QCoro::Task<void> ContactStatementTab::openFilter()
{
    // The tab can be destroyed while the sheet is open, so this is checked before a member is used
    // again.
    QPointer<ContactStatementTab> self(this);
    const bool loaded = m_watch->statementPhase() == ContactStatementWatch::Phase::ready;
    // Counts the loaded entries before filtering. While loading or after a failure the sheet is
    // given 0.
    const int rows = loaded ? int(m_watch->entries().size()) : 0;
    const QString contactId = m_contactId;
    auto answering = ContactStatementFilterPage::show(
        this, m_scope.service<ContactStatementFilters>().filter(contactId), rows, m_clock);
    const std::optional<ContactStatementFilterState> applied = co_await answering;
    // A sheet closed without Apply gives no value and leaves both filter and period as they were.
    if (!self || !applied)
        co_return;
    // The filter is stored before the period, so a reload caused by the period is already shown
    // through the new filter.
    m_scope.service<ContactStatementFilters>().setFilter(contactId, *applied);
    const DateRange &range = applied->dateRange();
    // A period needs both ends. With one bound or none it stays empty and is still passed on,
    // which clears a period set earlier.
    std::optional<StatementPeriod> period;
    if (range.start() && range.end())
        period = StatementPeriod{localTime(*range.start()), localTime(*range.end())};
    // The one period of the application: the statement loads again for it.
    m_scope.service<StatementDateRangeState>().setPeriod(period);
}

void ContactStatementTab::applyPreset(const SavedFilter &preset)
{
    // Not waited for: the preset applies at once whatever the write does.
    (void)noteQuietly(m_savedFilters->touchLastUsed(preset.id()));
    // The preset's filter replaces the current one as a whole; the two are not merged.
    m_scope.service<ContactStatementFilters>().setFilter(m_contactId,
                                                         ContactStatementFilterState::fromJson(preset.filterJson()));
}

// Asks for a name, icon and colour, then stores the contact's current filter as a preset under the
// screen's key.
QCoro::Task<void> ContactStatementTab::openSaveSheet()
{
    QPointer<ContactStatementTab> self(this);
    auto asking = SaveFilterSheet::show(this);
    const std::optional<SaveFilterResult> result = co_await asking;
    if (!self || !result)
        co_return;
    // Read after the sheet has closed, so the preset holds the filter of that moment and not the
    // one from when the sheet opened.
    const QString json = m_scope.service<ContactStatementFilters>().filter(m_contactId).toJson();
    try {
        auto creating = m_savedFilters->create(screenKey, result->name, json, result->icon, result->color);
        co_await creating;
    } catch (...) {
        const QString error = currentError();
        // The message needs the tab to show on and to choose its language, so it is dropped if the
        // tab has gone during the write.
        if (self)
            VSnackBar::show(
                this,
                ResponsiveContext::localized(this, u"Could not save the filter: "_qs, u"تعذر حفظ الفلتر: "_qs) +
                    ResponsiveContext::failureText(this, error),
                VSnackBarKind::error);
        co_return;
    }
    // The write was a second wait, so the earlier check no longer holds and is made again.
    if (!self)
        co_return;
    VSnackBar::show(this, ResponsiveContext::localized(this, u"Filter saved"_qs, u"تم حفظ الفلتر"_qs),
                    VSnackBarKind::normal, savedSnackDuration);
}
