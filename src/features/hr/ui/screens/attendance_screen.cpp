/*
 * Keeps two stacked views over one shared selection: a card per employee for a day, or for a
 * month. The date bar and the view switch write to the selection, and its signals come back here
 * to restart the day's query, relabel the bar and refill the month. Two watches bring the
 * employees and the day's records, and the daily cards wait for both. A tap on a card joins the
 * stored record with the clock's time and hands the result to the repository; the new state
 * returns through the day's watch rather than being set on the card directly.
 */
#include "features/hr/ui/screens/attendance_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/local_days.h"
#include "features/contacts/data/contact_repository.h"
#include "features/hr/providers/attendance_selection.h"
#include "features/hr/ui/widgets/attendance_card.h"
#include "features/hr/ui/widgets/attendance_month_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_list_states.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Given with the same mode store to the header action and to both grids, so they all refer to one
// entry.
constexpr const char *screenKey = "attendance";

// The moment is made local before its day is taken. At UTC+3 the midnight that starts 2 May is
// 21:00 on 1 May in UTC, which would name the wrong day.
QDate dayOf(const DateTime &moment)
{
    return LocalDays::calendarDay(moment.toLocal());
}

} // namespace

// The widgets come first, then the selection's signals, then the watches, because the watch
// callbacks and showView() use the views and labels through plain pointers that must already be
// set.
AttendanceScreen::AttendanceScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("attendanceScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar = buildScreenBar(this, tr(u"Attendance"_qs, u"الحضور"_qs), QStringLiteral("attendanceBack"),
                                    QStringLiteral("attendanceTitle"));
    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    auto *modeAction = new ListViewModeAction(
        modes, QString::fromLatin1(screenKey),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    modeAction->setObjectName(QStringLiteral("attendanceViewMode"));
    bar.row->addWidget(modeAction);
    m_switch = new VIconButton(VIcons::calendar, QString(), VButtonVariant::ghost, this);
    m_switch->setObjectName(QStringLiteral("attendanceViewSwitch"));
    m_switch->setOnPressed([this] { toggleView(); });
    bar.row->addWidget(m_switch);
    column->addLayout(bar.row);

    // The date bar: a chevron back, the day or month in the middle (a tap picks one), a chevron on.
    auto *dateBar = new QWidget(this);
    dateBar->setObjectName(QStringLiteral("attendanceDateBar"));
    const QString border = AppTheme::of(this).mode.border.name(QColor::HexArgb);
    dateBar->setStyleSheet(QStringLiteral("#attendanceDateBar { border-bottom: 1px solid %1; }").arg(border));
    auto *dateRow = new QHBoxLayout(dateBar);
    dateRow->setContentsMargins(side, 6, side, 6);
    // In a right-to-left layout the row is mirrored, so the chevrons are swapped to keep pointing
    // outwards. The steps keep their meaning: back is -1 and forward is 1 in both directions.
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *back = new VIconButton(rtl ? VIcons::chevRight : VIcons::chevLeft, QString(), VButtonVariant::ghost, dateBar);
    back->setObjectName(QStringLiteral("attendanceDateBack"));
    back->setOnPressed([this] { step(-1); });
    m_label = new QPushButton(dateBar);
    m_label->setObjectName(QStringLiteral("attendanceDateLabel"));
    m_label->setFlat(true);
    m_label->setCursor(Qt::PointingHandCursor);
    auto *labelRow = new QHBoxLayout(m_label);
    labelRow->setContentsMargins(8, 0, 8, 0);
    m_labelText = new VText(QString(), AppTextStyle::sans(15, 600), m_label);
    m_labelText->setObjectName(QStringLiteral("attendanceDateText"));
    m_labelText->setThemedColor(AppColors::ink, AppColors::paper2);
    m_labelText->setAlignment(Qt::AlignCenter);
    labelRow->addWidget(m_labelText);
    // The button has no text of its own and its size hint does not count the label laid inside it,
    // so the height needs a floor.
    m_label->setMinimumHeight(36);
    connect(m_label, &QPushButton::clicked, this, [this] { pickDate(); });
    auto *forward =
        new VIconButton(rtl ? VIcons::chevLeft : VIcons::chevRight, QString(), VButtonVariant::ghost, dateBar);
    forward->setObjectName(QStringLiteral("attendanceDateForward"));
    forward->setOnPressed([this] { step(1); });
    dateRow->addWidget(back);
    dateRow->addWidget(m_label, 1);
    dateRow->addWidget(forward);
    column->addWidget(dateBar);

    auto *views = new QWidget(this);
    m_views = new QStackedLayout(views);
    m_dailyGrid = new AdaptiveItemGrid(
        modes, QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            // makeCard() gives null for an index past the employee list, but the grid's builder
            // returns a widget, so an empty one stands in. updateCards() later passes over it.
            if (AttendanceCard *card = makeCard(index, parent))
                return card;
            return new QWidget(parent);
        },
        QMargins(side, 12, side, side), views);
    m_dailyGrid->setObjectName(QStringLiteral("attendanceDailyGrid"));
    m_dailyGrid->setGridAspectRatio(1.6);
    m_daily = new VListStates(QStringLiteral("attendanceDaily"), m_dailyGrid, views);
    m_daily->emptyState()->setTitle(tr(u"No employees found"_qs, u"لا يوجد موظفون"_qs));
    m_daily->emptyState()->setDsIcon(VIcons::user);
    m_views->addWidget(m_daily);

    m_monthlyGrid = new AdaptiveItemGrid(
        modes, QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            if (!m_employees || index >= int(m_employees->size()))
                return new QWidget(parent);
            const Contact &employee = (*m_employees)[size_t(index)];
            // The month and year are read when the card is built, so the selection must hold the
            // right ones before refreshMonthly() fills the grid.
            return new AttendanceMonthCard(m_scope, employee.id, employee.name, selection().month(), selection().year(),
                                           parent);
        },
        QMargins(side, 12, side, side), views);
    m_monthlyGrid->setObjectName(QStringLiteral("attendanceMonthlyList"));
    m_monthlyGrid->setFixedMode(ListViewMode::list);
    m_monthly = new VListStates(QStringLiteral("attendanceMonthly"), m_monthlyGrid, views);
    m_monthly->emptyState()->setTitle(tr(u"No employees found"_qs, u"لا يوجد موظفون"_qs));
    m_monthly->emptyState()->setDsIcon(VIcons::user);
    m_views->addWidget(m_monthly);
    column->addWidget(views, 1);

    AttendanceSelection &chosen = selection();
    // The selection belongs to the scope and can outlive this screen. Naming the screen as the
    // receiver makes Qt drop these connections when it is destroyed.
    connect(&chosen, &AttendanceSelection::viewModeChanged, this, &AttendanceScreen::showView);
    // The day's query restarts in the monthly view too, so the daily cards already belong to the
    // new date when the user switches back.
    connect(&chosen, &AttendanceSelection::dateChanged, this, [this] {
        watchDay();
        showView();
    });
    connect(&chosen, &AttendanceSelection::monthChanged, this, &AttendanceScreen::refreshMonthly);
    connect(&chosen, &AttendanceSelection::yearChanged, this, &AttendanceScreen::refreshMonthly);

    // An answer clears the last error and a failure leaves the last rows in place, but both
    // refresh methods test the error first, so old rows stay hidden until a new answer comes. Both
    // views list employees, hence the two refreshes.
    m_employeesWatch = scope.service<ContactRepository>().watchEmployees(
        [this](const std::vector<Contact> &rows) {
            m_employees = rows;
            m_employeesError.clear();
            refreshDaily();
            refreshMonthly();
        },
        [this](const QString &error) {
            m_employeesError = error;
            refreshDaily();
            refreshMonthly();
        });
    watchDay();
    showView();
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the full
// type to delete it.
AttendanceScreen::~AttendanceScreen() = default;

// An overload beside the tr that Q_OBJECT declares: a pair of QStrings selects this one, which
// picks between the two wordings instead of looking up a translation.
QString AttendanceScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

AttendanceSelection &AttendanceScreen::selection() const
{
    return m_scope.service<AttendanceSelection>();
}

bool AttendanceScreen::monthly() const
{
    return selection().viewMode() == AttendanceViewMode::monthly;
}

VText *AttendanceScreen::dateLabel() const
{
    return m_labelText;
}

// Looks the card up by object name among the grid's children, so the result is null when no card
// for that contact is built.
AttendanceCard *AttendanceScreen::card(const QString &contactId) const
{
    return m_dailyGrid->findChild<AttendanceCard *>(u"attendanceCard:"_qs + contactId);
}

// Brings the bar and the visible page in line with the selection; it runs at construction and
// after a change of date or view. The switch shows where a tap leads, not where the user is: in
// the monthly view it offers the daily one.
void AttendanceScreen::showView()
{
    const bool month = monthly();
    const DateTime date = selection().date();
    m_switch->setDsIcon(month ? VIcons::calendar : VIcons::chart);
    m_switch->setTooltip(month ? tr(u"Daily View"_qs, u"عرض يومي"_qs) : tr(u"Monthly Summary"_qs, u"ملخص شهري"_qs));
    // The month's name in Arabic whatever the language, as the payroll periods are.
    m_labelText->setText(month ? QLocale(QLocale::Arabic).toString(dayOf(date), u"MMMM yyyy"_qs)
                               : Formatters::date(date));
    m_views->setCurrentWidget(month ? m_monthly : m_daily);
    // refreshMonthly() lays out no cards while the daily view is chosen, so they have to be
    // requested on entering the month.
    if (month)
        refreshMonthly();
}

// Going back to the daily view leaves the date as it is. Going to the month sets the view mode
// last, since that signal builds the monthly cards: from 14 March 2025, month 3 and year 2025 are
// in place before the view changes.
void AttendanceScreen::toggleView()
{
    AttendanceSelection &chosen = selection();
    if (monthly()) {
        chosen.setViewMode(AttendanceViewMode::daily);
        return;
    }
    // The summary covers the month the date bar shows.
    const QDate day = dayOf(chosen.date());
    chosen.setMonth(day.month());
    chosen.setYear(day.year());
    chosen.setViewMode(AttendanceViewMode::monthly);
}

void AttendanceScreen::step(int direction)
{
    const QDate day = dayOf(selection().date());
    if (monthly()) {
        // Stepping from the first of the month avoids Qt's clamping of short months: 31 January
        // plus one month is 28 February, and the next step would stay on the 28th. The date
        // therefore rests on the 1st after a monthly step.
        const QDate first(day.year(), day.month(), 1);
        setDate(LocalDays::midnight(first.addMonths(direction)));
        return;
    }
    // By calendar day, so a 23- or 25-hour day is one step too.
    setDate(LocalDays::midnight(day.addDays(direction)));
}

// The dialog is awaited, and the screen may be destroyed meanwhile, so the guarded pointer is
// tested before any member is touched. A cancelled pick gives no date and changes nothing. The
// range runs from 1 January 2020 to 365 days from today.
QCoro::Task<void> AttendanceScreen::pickDate()
{
    QPointer<AttendanceScreen> self(this);
    const QDate initial = dayOf(selection().date());
    auto picking =
        VDatePicker::pick(this, initial, QDate(2020, 1, 1), QDateTime::currentDateTime().addDays(365).date());
    const std::optional<QDate> chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // In the monthly view a picked day stands for its month, so 17 June becomes 1 June, the same
    // form step() produces.
    const QDate day = monthly() ? QDate(chosen->year(), chosen->month(), 1) : *chosen;
    setDate(LocalDays::midnight(day));
}

// Both stepping and picking end here. In the monthly view the month and year go first, because the
// date's signal relabels the bar and refreshes the summary, which reads them. In the daily view
// they are left alone until toggleView() copies them from the date.
void AttendanceScreen::setDate(DateTime day)
{
    AttendanceSelection &chosen = selection();
    if (monthly()) {
        const QDate date = dayOf(day);
        chosen.setMonth(date.month());
        chosen.setYear(date.year());
    }
    chosen.setDate(day);
}

void AttendanceScreen::watchDay()
{
    // An empty optional means the day has not answered yet, unlike an answer with no records.
    // Without the reset, recordOf() would go on giving the previous day's records under the new
    // date.
    m_day.reset();
    m_dayError.clear();
    // Assigning the new watch destroys the one for the previous date.
    m_dayWatch = m_scope.service<AttendanceRepository>().watchByDate(
        selection().date(),
        [this](const std::vector<AttendanceWithEmployee> &rows) {
            QHash<QString, Attendance> byEmployee;
            // Where an employee has two records the later one in the list wins.
            for (const AttendanceWithEmployee &row : rows)
                byEmployee.insert(row.attendance.contactId, row.attendance);
            m_day = std::move(byEmployee);
            m_dayError.clear();
            updateCards();
        },
        [this](const QString &error) {
            m_dayError = error;
            refreshDaily();
        });
    // Shows the loading state for the new date while its records are still on the way.
    refreshDaily();
}

// Picks one state from both sources: an error first, the employees' before the day's, then loading
// until both have answered, then rows. Cards are counted by employee, not by record, so 12
// employees and 3 records still give 12 cards, 9 of them without a record.
void AttendanceScreen::refreshDaily()
{
    const QString error = !m_employeesError.isEmpty() ? m_employeesError : m_dayError;
    if (!error.isEmpty()) {
        m_daily->show(ListStatus::error, 0, ResponsiveContext::failureText(this, error));
        return;
    }
    if (!m_employees || !m_day) {
        m_daily->show(ListStatus::loading, 0);
        return;
    }
    const int count = int(m_employees->size());
    // The grid is filled only if the states widget reports that rows are what it shows.
    if (m_daily->show(ListStatus::rows, count) == VListStates::View::rows)
        m_dailyGrid->setItemCount(count);
}

// Depends on the employees alone, since each month card is given the contact and the month and
// does not use m_day.
void AttendanceScreen::refreshMonthly()
{
    if (!m_employeesError.isEmpty()) {
        m_monthly->show(ListStatus::error, 0, ResponsiveContext::failureText(this, m_employeesError));
        return;
    }
    if (!m_employees) {
        m_monthly->show(ListStatus::loading, 0);
        return;
    }
    // Errors and loading are shown even while this view is hidden, but the cards wait until it is
    // chosen; showView() calls again at that point.
    if (!monthly())
        return;
    const int count = int(m_employees->size());
    if (m_monthly->show(ListStatus::rows, count) == VListStates::View::rows)
        m_monthlyGrid->setItemCount(count);
}

// After an error on the day's watch the view is not rows either, so the next answer goes through
// refreshDaily() and brings the cards back.
void AttendanceScreen::updateCards()
{
    // The first answer of the day lays the cards out; later ones only change the cards built.
    if (m_daily->view() != VListStates::View::rows) {
        refreshDaily();
        return;
    }
    for (QWidget *view : m_dailyGrid->itemViews())
        if (auto *card = qobject_cast<AttendanceCard *>(view))
            card->setRecord(recordOf(card->contactId()));
}

// Gives nothing both when the day has not answered and when the employee has no record, so callers
// treat the two alike.
std::optional<Attendance> AttendanceScreen::recordOf(const QString &contactId) const
{
    if (!m_day)
        return std::nullopt;
    const auto found = m_day->constFind(contactId);
    return found == m_day->cend() ? std::nullopt : std::optional<Attendance>(found.value());
}

AttendanceCard *AttendanceScreen::makeCard(int index, QWidget *parent)
{
    if (!m_employees || index >= int(m_employees->size()))
        return nullptr;
    const Contact &employee = (*m_employees)[size_t(index)];
    // The id is copied into the actions because the employee reference dies when the next answer
    // replaces m_employees, while the card may still be there.
    const QString id = employee.id;
    AttendanceCard::Actions actions;
    // Each action reads the record when tapped, not when the card is built, so it starts from the
    // latest answer of the watch.
    actions.status = [this, id](const QString &status) {
        const std::optional<Attendance> stored = recordOf(id);
        const QTime now = m_clock().time();
        // A first "present" of the day starts it now; any other keeps the stored check-in.
        std::optional<QString> checkIn = stored ? stored->checkIn : std::nullopt;
        // With no record, tapping present at 09:05 passes 9 and 5 as the check-in. If a record
        // exists without a check-in, it stays without one.
        if (!stored && status == AttendanceRepository::present)
            checkIn = AttendanceRepository::timeOfDay(now.hour(), now.minute());
        record(id, status, checkIn, stored ? stored->checkOut : std::nullopt, std::nullopt);
    };
    // Replaces the check-in with the current time and keeps the stored status and check-out. An
    // employee with no record yet becomes present.
    actions.checkIn = [this, id] {
        const std::optional<Attendance> stored = recordOf(id);
        const QTime now = m_clock().time();
        record(id, stored ? stored->status : AttendanceRepository::present,
               AttendanceRepository::timeOfDay(now.hour(), now.minute()), stored ? stored->checkOut : std::nullopt,
               std::nullopt);
    };
    // The one action that passes hours. They are computed from the stored check-in and the tap's
    // time, so at 17:30 hoursWorked() gets 17 and 30, with an empty check-in if none was stored.
    actions.checkOut = [this, id] {
        const std::optional<Attendance> stored = recordOf(id);
        const QTime now = m_clock().time();
        const std::optional<QString> checkIn = stored ? stored->checkIn : std::nullopt;
        record(id, stored ? stored->status : AttendanceRepository::present, checkIn,
               AttendanceRepository::timeOfDay(now.hour(), now.minute()),
               AttendanceRepository::hoursWorked(checkIn, now.hour(), now.minute()));
    };
    auto *card = new AttendanceCard(id, employee.name, std::move(actions), parent);
    card->setRecord(recordOf(id));
    return card;
}

// Starts the write and drops its task. A QCoro task starts at once and runs on without its handle,
// and write() reports its own failures.
void AttendanceScreen::record(const QString &contactId, const QString &status, std::optional<QString> checkIn,
                              std::optional<QString> checkOut, std::optional<double> hours)
{
    write(contactId, status, std::move(checkIn), std::move(checkOut), hours);
}

// The arguments are taken by value because the coroutine outlives the call that started it, and
// references to the caller's strings would dangle after the first suspension.
QCoro::Task<void> AttendanceScreen::write(QString contactId, QString status, std::optional<QString> checkIn,
                                          std::optional<QString> checkOut, std::optional<double> hours)
{
    QPointer<AttendanceScreen> self(this);
    ++m_writes;
    QString failure;
    try {
        // The selected date is read before the coroutine first suspends, so the record goes to the
        // day shown at the tap even if the user steps on while it is being stored.
        auto recording = m_scope.service<AttendanceRepository>().recordAttendance(contactId, selection().date(), status,
                                                                                  checkIn, checkOut, hours);
        co_await recording;
    } catch (const std::exception &e) {
        // The exception can arrive after the screen is gone, and the wording needs a living
        // widget.
        failure = self ? ResponsiveContext::failureText(self, e) : QString();
    }
    if (!self)
        co_return;
    // Reached on success and failure alike, so the counter returns to zero once every write has
    // ended.
    --m_writes;
    // The card changes when the day's watch brings the stored record.
    if (!failure.isEmpty())
        VSnackBar::show(this, failure, VSnackBarKind::error);
}
