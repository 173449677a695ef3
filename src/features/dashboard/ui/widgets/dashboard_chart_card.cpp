/*
 * Keeps a chart card's results held and its drawing current while it is shown. Showing the card
 * runs rewatch(), which connects to and holds the results the subclass names in shownResults(),
 * then calls its refresh(). A changed result or the symbol watch's callback leads to refresh()
 * again; hiding drops connections and holds together.
 */
#include "features/dashboard/ui/widgets/dashboard_chart_card.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "core/theme/app_theme.h"
#include "core/utils/local_days.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/base_symbol_watch.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"

#include <QEvent>

DashboardChartCard::DashboardChartCard(AppScope &scope, Clock clock, QWidget *parent)
    : VCard(nullptr, parent), m_providers(scope.service<DashboardProviders>()),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now)),
      m_symbol(new BaseSymbolWatch(scope, [this] { refresh(); }, this)),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {})))
{
    m_title->setMaxLines(1);
}

DashboardChartCard::~DashboardChartCard()
{
    // The subclass part is already gone here and refresh() is pure virtual, so no result may still
    // reach it while the members are destroyed; QObject would disconnect only later.
    for (const QMetaObject::Connection &connection : m_followed)
        disconnect(connection);
}

void DashboardChartCard::rewatch()
{
    for (const QMetaObject::Connection &connection : m_followed)
        disconnect(connection);
    m_followed.clear();
    std::vector<DashboardResultBase::Watch> previous = std::move(m_watches);
    m_watches.clear();
    // A hidden card takes no new holds, so calling this while hidden only releases the old ones
    // and draws.
    if (isVisible()) {
        for (DashboardResultBase *result : shownResults()) {
            m_followed.push_back(connect(result, &DashboardResultBase::changed, this, [this] { refresh(); }));
            m_watches.push_back(result->watch());
        }
    }
    // The old holds go only now, so a result still shown is never left unwatched in between.
    previous.clear();
    refresh();
}

QString DashboardChartCard::symbol() const
{
    return m_symbol->symbol();
}

QString DashboardChartCard::localized(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

bool DashboardChartCard::english() const
{
    return !ResponsiveContext::isRtl(this);
}

QDate DashboardChartCard::today() const
{
    return LocalDays::calendarDay(m_clock().toLocal());
}

void DashboardChartCard::setTitle(const QString &english, const QString &arabic)
{
    // Both texts are kept so that changeEvent() can set the title again in the other language.
    m_titleEnglish = english;
    m_titleArabic = arabic;
    m_title->setText(localized(english, arabic));
}

void DashboardChartCard::showEvent(QShowEvent *event)
{
    VCard::showEvent(event);
    // Qt has marked the widget visible before this event, so rewatch() passes its isVisible()
    // test.
    rewatch();
}

void DashboardChartCard::hideEvent(QHideEvent *event)
{
    VCard::hideEvent(event);
    // Connections go before the holds, so letting go of a result cannot trigger a redraw of the
    // hidden card.
    for (const QMetaObject::Connection &connection : m_followed)
        disconnect(connection);
    m_followed.clear();
    m_watches.clear();
}

void DashboardChartCard::changeEvent(QEvent *event)
{
    VCard::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange) {
        m_title->setText(localized(m_titleEnglish, m_titleArabic));
        refresh();
    }
}
