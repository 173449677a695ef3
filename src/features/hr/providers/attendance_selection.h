#pragma once

#include "core/db/date_time.h"

#include <QObject>

class AppScope;

enum class AttendanceViewMode { daily, monthly };

// What the attendance screen shows, kept for the life of the scope so the screen reopens on the
// day, month and view last chosen: the selected day (a local midnight), the month and year of
// the monthly summary, and the view.
class AttendanceSelection : public QObject
{
    Q_OBJECT
public:
    explicit AttendanceSelection(AppScope &scope);

    DateTime date() const { return m_date; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    AttendanceViewMode viewMode() const { return m_viewMode; }

    // Takes the local midnight that starts the day of `day`.
    void setDate(DateTime day);
    void setMonth(int month);
    void setYear(int year);
    void setViewMode(AttendanceViewMode mode);

signals:
    void dateChanged();
    void monthChanged();
    void yearChanged();
    void viewModeChanged();

private:
    DateTime m_date;
    int m_month;
    int m_year;
    AttendanceViewMode m_viewMode = AttendanceViewMode::daily;
};
