#pragma once

#include "core/utils/cached_value.h"
#include "features/reports/data/date_range_filter.h"
#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class KeptDateFilter;
class QLabel;
class QVBoxLayout;
class VIconButton;

// The one frame of the reports the server alone computes: the bar (back, title, then the period
// action when the report has one, refresh and the cloud action, both fetching again), the rows
// under it that the report adds (the period's banner, its chips or sort bar), and the report's
// content under where its fetch stands. The first fetch and one for a new question (another
// period, status or sort) show the loading view; a fetch again (refresh, cloud, Retry, a saved
// edit) leaves the report or the error on screen until its answer replaces it. Children are named
// after `prefix`: "<prefix>Range", "<prefix>Refresh", "<prefix>Cloud", "<prefix>Banner" and the
// states' "<prefix>Loading", "<prefix>Error".
class ServerReportFrame : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    ServerReportFrame(const QString &prefix, const QString &title, QWidget *content, QWidget *parent);

    // Offers the period action, which runs `pick`.
    void setOnPickRange(std::function<void()> pick);
    // What refresh, the cloud action and Retry do: fetch the report again.
    void setOnFetchAgain(std::function<void()> fetchAgain);
    // Adds a row under the bar.
    void addHeader(QWidget *header);
    // The "From: … To: …" banner, added under the bar the first time.
    void showRange(const DateRangeFilter &range);
    // Picks the period into the filter (ReportPeriod::pickRange) and shows it; true when one was
    // picked, the report then to be asked again even for the period it had.
    QCoro::Task<bool> pickInto(KeptDateFilter &dates, DateTime now);

    enum class Fetch { idle, loading, ready, error };
    // Follows a report's fetch (a CachedValue or KeptReportFigures): loading, its error, or the
    // content.
    template <class Figures> void follow(const Figures &figures)
    {
        using Status = decltype(figures.status());
        const Status status = figures.status();
        followFetch(status == Status::ready     ? Fetch::ready
                    : status == Status::error   ? Fetch::error
                    : status == Status::loading ? Fetch::loading
                                                : Fetch::idle,
                    figures.error());
    }
    void followFetch(Fetch fetch, const QString &error);
    // Runs the fetch again, the page shown staying until its answer.
    void fetchAgain();

    View view() const { return m_states->view(); }
    VListStates *states() const { return m_states; }
    VIconButton *rangeAction() const { return m_range; }
    VIconButton *refreshAction() const { return m_refresh; }
    VIconButton *cloudAction() const { return m_cloud; }
    QLabel *banner() const { return m_banner; }

private:
    QString tr(const QString &english, const QString &arabic) const;

    QVBoxLayout *m_column;
    int m_headerAt = 1;
    VIconButton *m_range;
    VIconButton *m_refresh;
    VIconButton *m_cloud;
    QLabel *m_banner = nullptr;
    VListStates *m_states;
    std::function<void()> m_fetchAgain;
    // A fetch again is under way: the page shown stays until it ends.
    bool m_keepShown = false;
};
