#pragma once

#include "features/hr/data/attendance_repository.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AdaptiveItemGrid;
class AppScope;
class AttendanceCard;
class AttendanceSelection;
class ListViewModeAction;
class QPushButton;
class QStackedLayout;
class QueryWatch;
class VIconButton;
class VListStates;
class VText;

// "/hr/attendance": the day's attendance of every employee, a card each with the status chips
// and the check-in and check-out buttons, or each employee's counts of a month. The day, the
// month and the view are the scope's (AttendanceSelection), so the screen reopens where it was
// left. Every tap is stored and queued through AttendanceRepository.
class AttendanceScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AttendanceScreen(AppScope &scope, QWidget *parent = nullptr);
    ~AttendanceScreen() override;

    // Where "now" comes from for the times a tap stores; the wall clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    AttendanceCard *card(const QString &contactId) const;
    VListStates *dailyStates() const { return m_daily; }
    VListStates *monthlyStates() const { return m_monthly; }
    AdaptiveItemGrid *dailyGrid() const { return m_dailyGrid; }
    AdaptiveItemGrid *monthlyGrid() const { return m_monthlyGrid; }
    VText *dateLabel() const;
    // Answered when every write started by a tap so far has finished; for tests and benches.
    int writesInFlight() const { return m_writes; }

private:
    QString tr(const QString &english, const QString &arabic) const;
    AttendanceSelection &selection() const;
    bool monthly() const;
    void showView();
    void toggleView();
    void step(int direction);
    QCoro::Task<void> pickDate();
    void setDate(DateTime day);
    void watchDay();
    void refreshDaily();
    void refreshMonthly();
    void updateCards();
    AttendanceCard *makeCard(int index, QWidget *parent);
    void record(const QString &contactId, const QString &status, std::optional<QString> checkIn,
                std::optional<QString> checkOut, std::optional<double> hours);
    QCoro::Task<void> write(QString contactId, QString status, std::optional<QString> checkIn,
                            std::optional<QString> checkOut, std::optional<double> hours);
    std::optional<Attendance> recordOf(const QString &contactId) const;

    AppScope &m_scope;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    VIconButton *m_switch = nullptr;
    QPushButton *m_label = nullptr;
    VText *m_labelText = nullptr;
    QStackedLayout *m_views = nullptr;
    VListStates *m_daily = nullptr;
    VListStates *m_monthly = nullptr;
    AdaptiveItemGrid *m_dailyGrid = nullptr;
    AdaptiveItemGrid *m_monthlyGrid = nullptr;
    std::unique_ptr<QueryWatch> m_employeesWatch;
    std::unique_ptr<QueryWatch> m_dayWatch;
    std::optional<std::vector<Contact>> m_employees;
    std::optional<QHash<QString, Attendance>> m_day;
    QString m_employeesError;
    QString m_dayError;
    int m_writes = 0;
};
