/*
 * Wires a receivables or payables control and a figures area to the kept report state. The choice
 * lives in ReportState: the control writes it, and its changed signal sets the control again, so
 * the two agree whichever side moved first. LocalReportSource drives the rest through three
 * callbacks, which start the server request, parse its reply and show the figures. Each delivery
 * of figures replaces the whole content view.
 */
#include "features/reports/ui/screens/aging_report_screen.h"

#include "core/app_scope.h"
#include "features/reports/data/aging_reply.h"
#include "features/reports/providers/aging_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/aging_content_view.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_segmented_control.h"

#include <QVBoxLayout>

namespace {

// These identify the segments in the control's callback and in setValue; the labels the user reads
// are given separately.
const QString receivablesValue = u"receivables"_qs;
const QString payablesValue = u"payables"_qs;

} // namespace

AgingReportScreen::AgingReportScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent),
      m_frame(new LocalReportFrame(ResponsiveContext::localized(parent, u"Aging Report"_qs, u"تقرير أعمار الديون"_qs),
                                   u"aging"_qs, this))
{
    setObjectName(u"AgingReportScreen"_qs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    ReportState &state = scope.service<ReportState>();
    AgingTypeChoice &type = state.kept<AgingTypeChoice>();
    const int margin = int(ResponsiveContext::contentPadding(parent));
    // Above the figures, so the type can be changed while they are computed.
    auto *typeRow = new QWidget;
    auto *typeLayout = new QVBoxLayout(typeRow);
    typeLayout->setContentsMargins(margin, 12, margin, 0);
    m_type = new VSegmentedControl(
        {{receivablesValue, ResponsiveContext::localized(parent, u"↓ Receivables"_qs, u"↓ ذمم العملاء"_qs)},
         {payablesValue, ResponsiveContext::localized(parent, u"↑ Payables"_qs, u"↑ ذمم الموردين"_qs)}},
        [&type](const QString &value) {
            // Any value other than the payables one counts as receivables, so the kept type always
            // ends up as one of the two.
            type.set(value == payablesValue ? AgingType::payables : AgingType::receivables);
        },
        typeRow);
    m_type->setObjectName(u"agingType"_qs);
    m_type->setValue(type.value() == AgingType::payables ? payablesValue : receivablesValue);
    typeLayout->addWidget(m_type);
    m_frame->addHeader(typeRow);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(margin, 12, margin, 12);
    m_figures = new QWidget(content);
    auto *figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_figures, 1);
    m_frame->setContent(content);
    // A type chosen elsewhere (or dropped with the sign-in) shows on the control.
    connect(&type, &KeptReportEntry::changed, this, [this, &type] {
        m_type->setValue(type.value() == AgingType::payables ? payablesValue : receivablesValue);
    });

    // Made last because its callbacks use the figures widget and its layout, which have to exist
    // before one of them can run.
    m_source.emplace(
        scope, m_frame, state.kept<AgingReportFigures>(),
        [this, &type](ServerReportClient &client) {
            // Noted when the request starts, since the reply is parsed later. If payables are
            // asked for and the user switches to receivables before the answer comes, the reply is
            // still parsed as payables.
            m_pulledType = type.value();
            return m_pulledType == AgingType::payables ? client.agingPayables() : client.agingReceivables();
        },
        [this](const nlohmann::ordered_json &data) { return AgingReply::parse(data, m_pulledType); },
        [this](const AgingReportData &figures) { showFigures(figures); });
}

void AgingReportScreen::showFigures(const AgingReportData &figures)
{
    QLayout *layout = m_figures->layout();
    // takeAt hands over the layout item but not the widget it holds, so both are deleted. It
    // returns null once the layout is empty, which ends the loop, at once on the first call.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new AgingContentView(figures, m_figures));
}
