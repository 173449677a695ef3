#pragma once

#include "core/db/date_time.h"
#include "shared/widgets/v_card.h"

#include <QCoroTask>
#include <QDate>

class VText;

// A date with a calendar icon; a tap opens the date picker from `first` to some days after
// today, and a picked day (its local midnight) replaces the date ("<prefix>Date",
// "…DateText"). A field that is not editable shows its date and opens nothing.
class VDateField : public VCard
{
    Q_OBJECT

public:
    VDateField(DateTime date, QDate first, int daysAfterToday, const QString &prefix, QWidget *parent = nullptr);

    DateTime date() const { return m_date; }
    VText *text() const { return m_text; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    QCoro::Task<void> pick();

    // The local midnight that starts the day.
    static DateTime startOf(QDate day);

signals:
    void dateChanged();

private:
    DateTime m_date;
    QDate m_first;
    int m_daysAfterToday;
    VText *m_text;
    bool m_editable = true;
};
