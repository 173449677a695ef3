#pragma once

#include "features/reports/providers/kept_date_filter.h"
#include "features/reports/providers/kept_report_value.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

class AppScope;

// The one place where the reports keep what outlives their screens: the periods, the balance
// sheet's date, the local figures and fetched reports. Kept for the scope; all of it goes back to
// its first value when the sign-in ends or another tenant signs in, so the next user never sees
// the last one's figures, while a renewed token (the same sign-in) keeps it all.
//
// A report keeps more through kept<T>(): one T per type, made from the scope on first use (a
// KeptReportValue, KeptReportFigures or any other KeptReportEntry) and dropped with the rest.
class ReportState : public QObject
{
    Q_OBJECT

public:
    explicit ReportState(AppScope &scope);
    ~ReportState() override;

    KeptDateFilter &trialBalanceDates() { return *m_trialBalanceDates; }
    KeptDateFilter &profitLossDates() { return *m_profitLossDates; }
    KeptDateFilter &dailySalesDates() { return *m_dailySalesDates; }
    KeptDateFilter &soldGoodsDates() { return *m_soldGoodsDates; }
    KeptDateFilter &purchasedGoodsDates() { return *m_purchasedGoodsDates; }
    KeptDateFilter &salesPerformanceDates() { return *m_salesPerformanceDates; }
    // The balance sheet's as-of day; none: as of now, every voucher.
    KeptReportValue<std::optional<QDate>> &balanceSheetDate() { return *m_balanceSheetDate; }

    template <class T>
        requires std::derived_from<T, KeptReportEntry> && std::constructible_from<T, AppScope &>
    T &kept()
    {
        for (const Slot &slot : m_kept)
            if (slot.type == typeid(T))
                return static_cast<T &>(*slot.entry);
        auto made = std::make_unique<T>(m_scope);
        T &entry = *made;
        m_kept.push_back(Slot{typeid(T), std::move(made)});
        return entry;
    }

    // The moment every report reads as now; tests set their own.
    DateTime now() const { return m_clock(); }
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

    // Everything back to its first value; told by dropped().
    void dropAll();

signals:
    void dropped();

private:
    void followSignIn();

    struct Slot
    {
        std::type_index type;
        std::unique_ptr<KeptReportEntry> entry;
    };

    AppScope &m_scope;
    std::function<DateTime()> m_clock = &DateTime::now;
    std::unique_ptr<KeptDateFilter> m_trialBalanceDates;
    std::unique_ptr<KeptDateFilter> m_profitLossDates;
    std::unique_ptr<KeptDateFilter> m_dailySalesDates;
    std::unique_ptr<KeptDateFilter> m_soldGoodsDates;
    std::unique_ptr<KeptDateFilter> m_purchasedGoodsDates;
    std::unique_ptr<KeptDateFilter> m_salesPerformanceDates;
    std::unique_ptr<KeptReportValue<std::optional<QDate>>> m_balanceSheetDate;
    std::vector<Slot> m_kept;
    // The tenant of the sign-in the kept values belong to (none: signed out); unset until the
    // saved sign-in has been read.
    std::optional<std::optional<QString>> m_tenant;
};
