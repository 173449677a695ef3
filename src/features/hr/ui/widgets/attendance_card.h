#pragma once

#include "hr_tables.h"

#include "shared/widgets/v_card.h"

#include <functional>
#include <optional>

class AttendanceStatusChip;
class QPushButton;
class VText;

// One employee's day: the avatar and name, the stored check-in and check-out, the check-in or
// check-out button while the day is "present" or "late" and a time is missing, and the five
// status chips with the stored one selected. Named "attendanceCard:<contact id>".
class AttendanceCard : public VCard
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const QString &status)> status;
        std::function<void()> checkIn;
        std::function<void()> checkOut;
    };

    AttendanceCard(const QString &contactId, const QString &name, Actions actions, QWidget *parent = nullptr);

    QString contactId() const { return m_contactId; }
    // The day's record, or none: the chips, the time line and the buttons follow it.
    void setRecord(const std::optional<Attendance> &record);
    const std::optional<Attendance> &record() const { return m_record; }

    AttendanceStatusChip *chip(const QString &status) const;
    QPushButton *checkInButton() const { return m_checkIn; }
    QPushButton *checkOutButton() const { return m_checkOut; }
    VText *timeLine() const { return m_times; }

private:
    QString tr(const QString &english, const QString &arabic) const;

    QString m_contactId;
    std::optional<Attendance> m_record;
    VText *m_times = nullptr;
    QPushButton *m_checkIn = nullptr;
    QPushButton *m_checkOut = nullptr;
    std::vector<std::pair<QString, AttendanceStatusChip *>> m_chips;
};
