#pragma once

#include "core/app_scope.h"
#include "features/reports/data/server_report_client.h"
#include "features/reports/providers/kept_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "shared/widgets/v_snack_bar.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// Where a local report's screen takes its figures from: the kept local figures, or the server's
// figures of the same report pulled on demand and held by the screen alone (reopening the report
// starts from the local figures). A screen gives its kept figures, the client call (which reads
// the report's filter when it runs), the reply's parser and its view; this drives the frame.
//
// One pull at a time: while one runs the button is a spinner and a second press does nothing.
// Refresh and revert may run meanwhile, and a pull that succeeds after them still shows its
// figures. A failed pull keeps what was shown and says so; one that ends after the screen closed
// changes and shows nothing.
template <class T> class LocalReportSource
{
public:
    using Fetch = std::function<QCoro::Task<ServerReportResult>(ServerReportClient &)>;
    using Parse = std::function<T(const nlohmann::ordered_json &data)>;
    using Show = std::function<void(const T &figures)>;

    // The pull's failure, in Arabic whatever the interface language.
    static QString pullFailure() { return u"تعذر السحب — يعرض البيانات المحلية"_qs; }

    LocalReportSource(AppScope &scope, LocalReportFrame *frame, KeptReportFigures<T> &local, Fetch fetch, Parse parse,
                      Show show)
        : m_scope(scope), m_frame(frame), m_local(local), m_fetch(std::move(fetch)), m_parse(std::move(parse)),
          m_show(std::move(show)), m_context(std::make_unique<QObject>())
    {
        ReportState &state = scope.service<ReportState>();
        frame->setClock([&state] { return state.now(); });
        frame->setOnRefresh([this] { refresh(); });
        frame->setOnPull([this] { (void)pull(); });
        frame->setOnRetry([this] { m_local.invalidate(); });
        frame->setOnRevert([this] { revert(); });
        QObject::connect(&local, &KeptReportEntry::changed, m_context.get(), [this] { render(); });
        render();
    }
    LocalReportSource(const LocalReportSource &) = delete;
    LocalReportSource &operator=(const LocalReportSource &) = delete;

    ReportSource source() const { return m_source; }
    const std::optional<T> &serverData() const { return m_serverData; }
    const std::optional<DateTime> &computedAt() const { return m_computedAt; }
    bool isPulling() const { return m_pulling; }
    // The figures on screen now, from either source; none while there are none.
    const T *shown() const
    {
        if (m_source == ReportSource::server && m_serverData)
            return &*m_serverData;
        return m_local.value() ? &*m_local.value() : nullptr;
    }

    QCoro::Task<void> pull()
    {
        if (m_pulling)
            co_return;
        m_pulling = true;
        m_frame->setPulling(true);
        // The source lives with the screen, and the screen with its frame: while the frame is
        // there, so is this.
        const QPointer<LocalReportFrame> frame = m_frame;
        std::optional<T> parsed;
        DateTime computedAt;
        try {
            auto fetching = m_fetch(m_scope.service<ServerReportClient>());
            const ServerReportResult result = co_await fetching;
            if (frame) {
                parsed.emplace(m_parse(result.data));
                computedAt = result.computedAt;
            }
        } catch (...) {
            parsed.reset();
        }
        if (!frame)
            co_return;
        if (parsed) {
            m_source = ReportSource::server;
            m_serverData = std::move(parsed);
            m_computedAt = computedAt;
        } else {
            VSnackBar::show(frame, pullFailure(), VSnackBarKind::normal, VSnackBar::defaultDuration);
        }
        m_pulling = false;
        m_frame->setPulling(false);
        render();
    }

    void revert()
    {
        m_source = ReportSource::local;
        m_serverData.reset();
        m_computedAt.reset();
        render();
    }

    // The local figures computed again from the database, and shown in place of the server's.
    void refresh()
    {
        m_local.invalidate();
        revert();
    }

    // Shows what the sources hold now.
    void render()
    {
        m_frame->setSource(m_source, m_computedAt);
        if (m_source == ReportSource::server && m_serverData) {
            m_show(*m_serverData);
            m_frame->showContent();
            return;
        }
        switch (m_local.status()) {
        case KeptReportFigures<T>::Value::Status::idle:
            // Asked for the first time, or dropped with the sign-in: read, which tells again.
            m_local.read();
            return;
        case KeptReportFigures<T>::Value::Status::loading:
            m_frame->showLoading();
            return;
        case KeptReportFigures<T>::Value::Status::error:
            m_frame->showError(m_local.error());
            return;
        case KeptReportFigures<T>::Value::Status::ready:
            if (!m_local.value()) {
                m_frame->showLoading();
                return;
            }
            m_show(*m_local.value());
            m_frame->showContent();
            return;
        }
    }

private:
    AppScope &m_scope;
    LocalReportFrame *m_frame;
    KeptReportFigures<T> &m_local;
    Fetch m_fetch;
    Parse m_parse;
    Show m_show;
    ReportSource m_source = ReportSource::local;
    std::optional<T> m_serverData;
    std::optional<DateTime> m_computedAt;
    bool m_pulling = false;
    // The receiver of the figures' news: goes with this, so nothing reaches it afterwards.
    std::unique_ptr<QObject> m_context;
};
