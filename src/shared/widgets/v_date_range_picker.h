#pragma once

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class VButton;
class VText;

// A period picked in a sheet: the first tap on a day starts it, the next one ends it (a day
// before the start begins a new period instead), Cancel and OK. One month calendar on a narrow
// window, two months side by side on a wide one.
class VDateRangePicker : public QWidget
{
    Q_OBJECT

public:
    struct Range
    {
        QDate start;
        QDate end;
        bool operator==(const Range &) const = default;
    };

    // Windows at least this wide show two months.
    static constexpr int twoMonthWidth = 720;

    // Opens over the window of `context`, offering first to last and showing `initial` when
    // given; completes with the picked period, or none when the sheet was closed any other way.
    static QCoro::Task<std::optional<Range>> pick(QWidget *context, std::optional<Range> initial, QDate first,
                                                  QDate last);

    VDateRangePicker(std::optional<Range> initial, QDate first, QDate last, bool twoMonths, QWidget *parent = nullptr);

    // A tap on a day of either calendar.
    void tapDay(QDate day);
    // The period as tapped so far: a start alone ends on the same day.
    std::optional<Range> selection() const;
    std::optional<Range> picked() const { return m_picked; }

    QCalendarWidget *calendar() const { return m_calendar; }
    // The second month, on a wide window; else null.
    QCalendarWidget *secondCalendar() const { return m_second; }
    VButton *okButton() const { return m_ok; }
    VButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    void paintSelection(QCalendarWidget *calendar);

    QDate m_first;
    QDate m_last;
    QDate m_start;
    QDate m_end;
    QCalendarWidget *m_calendar;
    QCalendarWidget *m_second = nullptr;
    VText *m_summary;
    VButton *m_cancel;
    VButton *m_ok;
    std::optional<Range> m_picked;
};
