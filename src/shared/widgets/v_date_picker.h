#pragma once

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class VButton;

// A day picked from a month calendar in a sheet, with Cancel and OK (the expiry dates of the
// product form, the dates of vouchers).
class VDatePicker : public QWidget
{
    Q_OBJECT

public:
    // The expiry pickers offer up to this many days ahead of today and open this many days ahead
    // when there is no date yet.
    static constexpr int expiryDays = 3650;
    static constexpr int expiryDefaultDays = 30;
    struct Range
    {
        QDate first;
        QDate last;
        QDate initial;
    };
    // The days an expiry picker offers, from `first` to ten years after today, opening on
    // `current` or 30 days ahead; a current day outside that widens the range to take it in, so
    // an expired product opens at its own date.
    static Range expiryRange(const std::optional<QDate> &current, QDate first, QDate today);

    // Opens over the window of `context` at `initial`, offering first to last; completes with the
    // picked day, or none when the sheet was closed any other way.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *context, QDate initial, QDate first, QDate last);

    VDatePicker(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    VButton *okButton() const { return m_ok; }
    VButton *cancelButton() const { return m_cancel; }
    std::optional<QDate> picked() const { return m_picked; }

private:
    void closeHost();

    QCalendarWidget *m_calendar;
    VButton *m_cancel;
    VButton *m_ok;
    std::optional<QDate> m_picked;
};
