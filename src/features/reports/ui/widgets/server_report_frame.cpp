/*
 * Builds the page the server's reports share and decides which of its states shows. A report gives
 * its fetch to setOnFetchAgain() and passes each stage of it to followFetch(). The flag
 * m_keepShown links the two: fetchAgain() sets it and an error or a ready answer clears it.
 * pickInto() changes only the filter and the banner; starting the fetch afterwards is left to its
 * caller.
 */
#include "features/reports/ui/widgets/server_report_frame.h"

#include "core/theme/app_theme.h"
#include "core/utils/local_days.h"
#include "shared/extensions/context_helpers.h"
#include "features/reports/providers/kept_date_filter.h"
#include "features/reports/ui/widgets/report_period.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

ServerReportFrame::ServerReportFrame(const QString &prefix, const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(prefix + u"Frame"_qs);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    const VScreenBar bar = buildScreenBar(this, title, prefix + u"Back"_qs, prefix + u"Title"_qs);
    m_range = new VIconButton(VIcons::calendar, tr(u"Date Range"_qs, u"نطاق التاريخ"_qs), VButtonVariant::ghost, this);
    m_range->setObjectName(prefix + u"Range"_qs);
    // Stays hidden until setOnPickRange() gives it something to run.
    m_range->hide();
    m_refresh = new VIconButton(VIcons::sync, tr(u"Refresh Data"_qs, u"تحديث البيانات"_qs), VButtonVariant::ghost, this);
    m_refresh->setObjectName(prefix + u"Refresh"_qs);
    // The same words in both languages, as the other report screens' pull action says them.
    m_cloud = new VIconButton(VIcons::download, u"سحب البيانات من السيرفر لمزيد من الدقة"_qs, VButtonVariant::ghost, this);
    m_cloud->setObjectName(prefix + u"Cloud"_qs);
    for (VIconButton *action : {m_range, m_refresh, m_cloud})
        bar.row->addWidget(action);
    m_column->addLayout(bar.row);

    m_states = new VListStates(prefix, content, this);
    m_column->addWidget(m_states, 1);
    m_refresh->setOnPressed([this] { fetchAgain(); });
    m_cloud->setOnPressed([this] { fetchAgain(); });
}

// Hides QObject::tr() inside this class: it takes both wordings and picks one by the widget's
// language.
QString ServerReportFrame::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

void ServerReportFrame::setOnPickRange(std::function<void()> pick)
{
    m_range->setOnPressed(std::move(pick));
    m_range->show();
}

void ServerReportFrame::setOnFetchAgain(std::function<void()> fetchAgain)
{
    m_fetchAgain = std::move(fetchAgain);
    // The parameter has the method's name and has just been moved from, so this-> is needed to
    // reach the method, which also sets m_keepShown.
    m_states->setOnRetry([this] { this->fetchAgain(); });
}

void ServerReportFrame::addHeader(QWidget *header)
{
    // Index 0 of the column is the bar, so headers start at 1, each below the one added before it
    // and above the states.
    m_column->insertWidget(m_headerAt++, header);
}

void ServerReportFrame::showRange(const DateRangeFilter &range)
{
    if (!m_banner) {
        m_banner = new QLabel(this);
        // Drops the 5 letters of "Frame" from the name set in the constructor to get the prefix
        // back: "salesFrame" gives "salesBanner". Renaming the frame would break this.
        m_banner->setObjectName(objectName().chopped(5) + u"Banner"_qs);
        m_banner->setTextFormat(Qt::PlainText);
        m_banner->setAutoFillBackground(true);
        const AppTheme &theme = AppTheme::of(this);
        QPalette palette = m_banner->palette();
        palette.setColor(QPalette::Window, theme.colorScheme.primaryContainer);
        palette.setColor(QPalette::WindowText, theme.colorScheme.onPrimaryContainer);
        m_banner->setPalette(palette);
        m_banner->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).font());
        const int side = int(ResponsiveContext::contentPadding(this));
        m_banner->setContentsMargins(side, 8, side, 8);
        // The first call fixes the banner's place, below the headers added before it.
        addHeader(m_banner);
    }
    // An empty period clears the text but leaves the label in the column.
    m_banner->setText(ReportPeriod::bannerText(this, range).value_or(QString()));
}

void ServerReportFrame::fetchAgain()
{
    // Set before the callback, which may report loading to followFetch() before it returns.
    m_keepShown = true;
    if (m_fetchAgain)
        m_fetchAgain();
}

void ServerReportFrame::followFetch(Fetch fetch, const QString &error)
{
    switch (fetch) {
    case Fetch::idle:
    case Fetch::loading:
        // Only rows or an error are worth keeping; a refresh during the first load goes on showing
        // the loading view.
        if (m_keepShown && (view() == View::rows || view() == View::error))
            return;
        m_states->show(ListStatus::loading, 0);
        return;
    case Fetch::error:
        m_keepShown = false;
        m_states->show(ListStatus::error, 0, ResponsiveContext::failureText(this, error));
        return;
    case Fetch::ready:
        // Done loading: the next fetch for a new question shows the loading view again.
        m_keepShown = false;
        m_states->show(ListStatus::rows, 1);
        return;
    }
}

QCoro::Task<bool> ServerReportFrame::pickInto(KeptDateFilter &dates, DateTime now)
{
    // The frame may be destroyed while the picker is open, so no member is touched after the wait
    // until this pointer is checked.
    QPointer<ServerReportFrame> self(this);
    auto picking = ReportPeriod::pickRange(this, dates, LocalDays::calendarDay(now));
    const bool picked = co_await picking;
    if (!self || !picked)
        co_return false;
    showRange(dates.filter());
    co_return true;
}
