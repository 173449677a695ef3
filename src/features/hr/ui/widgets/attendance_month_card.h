#pragma once

#include "features/hr/data/attendance_repository.h"

#include "shared/widgets/v_card.h"

class AppScope;
class QHBoxLayout;
class QStackedLayout;

// One employee's month: the avatar and name over the five counts of the month in the status
// order, asked for once when the card is made; a progress indicator stands in until they come
// (and stays when the read fails). Named "attendanceMonthCard:<contact id>".
class AttendanceMonthCard : public VCard
{
    Q_OBJECT
public:
    AttendanceMonthCard(AppScope &scope, const QString &contactId, const QString &name, int month, int year,
                        QWidget *parent = nullptr);

    // The counts shown, or none while they are not there.
    const std::optional<AttendanceMonthSummary> &summary() const { return m_summary; }

private:
    QCoro::Task<void> load(AppScope &scope, QString contactId, int month, int year);
    void show(const AttendanceMonthSummary &summary);

    std::optional<AttendanceMonthSummary> m_summary;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_counts = nullptr;
};
