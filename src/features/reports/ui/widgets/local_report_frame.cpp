/*
 * Builds the fixed column of a report screen and switches what its body shows. The constructor
 * lays out the bar, the hidden banner, a stack of pages and the source chip; the loading and error
 * pages exist from the start, while the report's own page arrives later through setContent(). The
 * view last asked for is remembered, so setContent() and showContent() may come in either order.
 * The remaining setters pass values and callbacks on to the child widgets, and nothing here
 * decides which figures are shown.
 */
#include "features/reports/ui/widgets/local_report_frame.h"

#include "core/theme/app_theme.h"
#include "features/reports/ui/widgets/pull_from_server_button.h"
#include "features/reports/ui/widgets/report_source_indicator.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A strip filled with the primary container colour of the theme it is shown in.
class BannerStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The theme is looked up at each paint, not stored, so a repaint is enough to pick up a
    // changed one.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).colorScheme.primaryContainer);
    }
};

// Equal stretches above and below keep the content in the middle at any height. Adding a widget to
// the layout makes the page its parent, which is why the spinner, the error text and the retry
// button can be created without one.
QWidget *centred(QWidget *parent, std::initializer_list<QWidget *> content)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget *widget : content)
        column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

LocalReportFrame::LocalReportFrame(const QString &title, const QString &namePrefix, QWidget *parent) : QWidget(parent)
{
    setObjectName(namePrefix + u"Frame"_qs);
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar = buildScreenBar(this, title, namePrefix + u"Back"_qs, namePrefix + u"Title"_qs);
    m_bar = bar.row;
    m_title = bar.title;
    m_title->setMaxLines(1);
    // Taken before refresh and pull are added, so it marks the place where refresh will stand. If
    // the bar holds 3 entries now, the first action goes in at 3, the next at 4, and refresh moves
    // to 5.
    m_actionIndex = m_bar->count();
    m_refresh = new VIconButton(VIcons::sync, tr(u"Refresh Data"_qs, u"تحديث البيانات"_qs), VButtonVariant::ghost, this);
    m_refresh->setObjectName(namePrefix + u"Refresh"_qs);
    m_bar->addWidget(m_refresh);
    m_pull = new PullFromServerButton(this);
    m_bar->addWidget(m_pull);
    column->addLayout(m_bar);

    m_bannerStrip = new BannerStrip(this);
    auto *bannerRow = new QHBoxLayout(m_bannerStrip);
    // Read once while building; the banner and the chip row share it so that their sides line up.
    const int side = int(ResponsiveContext::contentPadding(this));
    bannerRow->setContentsMargins(side, 8, side, 8);
    m_banner = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), m_bannerStrip);
    m_banner->setObjectName(namePrefix + u"Banner"_qs);
    m_banner->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.onPrimaryContainer,
                             AppTheme::of(Brightness::Dark).colorScheme.onPrimaryContainer);
    bannerRow->addWidget(m_banner, 1);
    m_bannerStrip->hide();
    column->addWidget(m_bannerStrip);

    m_pages = new QStackedWidget(this);
    auto *spinner = new VSpinner(36);
    spinner->setObjectName(namePrefix + u"Loading"_qs);
    m_loadingPage = centred(m_pages, {spinner});
    m_pages->addWidget(m_loadingPage);
    m_errorText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}));
    m_errorText->setObjectName(namePrefix + u"ErrorText"_qs);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setMaxLines(6);
    m_errorText->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.error,
                                AppTheme::of(Brightness::Dark).colorScheme.error);
    m_retry = new VButton(tr(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::primary, VButtonSize::md);
    m_retry->setObjectName(namePrefix + u"Retry"_qs);
    m_errorPage = centred(m_pages, {m_errorText, m_retry});
    m_pages->addWidget(m_errorPage);
    // The stack has the only stretch in the column, so it takes the spare height and keeps the
    // chip at the bottom.
    column->addWidget(m_pages, 1);

    m_indicator = new ReportSourceIndicator(this);
    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(side, 8, side, 12);
    chipRow->addStretch(1);
    chipRow->addWidget(m_indicator);
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    m_pages->setCurrentWidget(m_loadingPage);
}

void LocalReportFrame::addAction(QWidget *action)
{
    action->setParent(this);
    // The index moves on with each insertion; otherwise a later action would land in front of the
    // earlier ones.
    m_bar->insertWidget(m_actionIndex++, action);
}

void LocalReportFrame::addHeader(QWidget *header)
{
    header->setParent(this);
    // The position of the pages is looked up on each call, as every header added pushes them down.
    // Headers therefore stay in the order they were added.
    m_column->insertWidget(m_column->indexOf(m_pages), header);
}

// Takes over the page and replaces any earlier one. It must be a different widget from the current
// page, which is scheduled for deletion here.
void LocalReportFrame::setContent(QWidget *content)
{
    if (m_content) {
        m_pages->removeWidget(m_content);
        // Removing a page from the stack does not delete it. Deletion waits for the event loop, so
        // a handler running inside the old page can still return.
        m_content->deleteLater();
    }
    m_content = content;
    m_pages->addWidget(content);
    // While loading or an error is shown the new page only waits in the stack, until showContent()
    // brings it up.
    if (m_view == View::content)
        m_pages->setCurrentWidget(content);
}

void LocalReportFrame::setBanner(const std::optional<QString> &text)
{
    m_banner->setText(text.value_or(QString()));
    // Visibility follows whether there is a value, not whether it has text: an empty string still
    // shows the strip.
    m_bannerStrip->setVisible(text.has_value());
}

void LocalReportFrame::showLoading()
{
    m_view = View::loading;
    m_pages->setCurrentWidget(m_loadingPage);
}

void LocalReportFrame::showError(const QString &text)
{
    m_view = View::error;
    m_errorText->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                         ResponsiveContext::failureText(this, text));
    m_pages->setCurrentWidget(m_errorPage);
}

void LocalReportFrame::showContent()
{
    m_view = View::content;
    // With no page set yet the body stays as it is; the view is already recorded, so setContent()
    // completes the switch.
    if (m_content)
        m_pages->setCurrentWidget(m_content);
}

void LocalReportFrame::setSource(ReportSource source, std::optional<DateTime> computedAt)
{
    // LocalReportSource passes a time only with the server's figures and none with the local ones.
    m_indicator->setSource(source, computedAt);
}

void LocalReportFrame::setPulling(bool pulling)
{
    m_pull->setLoading(pulling);
}

void LocalReportFrame::setOnRefresh(std::function<void()> refresh)
{
    m_refresh->setOnPressed(std::move(refresh));
}

void LocalReportFrame::setOnPull(std::function<void()> pull)
{
    m_pull->setOnPressed(std::move(pull));
}

void LocalReportFrame::setOnRetry(std::function<void()> retry)
{
    m_retry->setOnPressed(std::move(retry));
}

void LocalReportFrame::setOnRevert(std::function<void()> revert)
{
    m_indicator->setOnRevert(std::move(revert));
}

void LocalReportFrame::setClock(std::function<DateTime()> clock)
{
    // The chip gets its time from this function; LocalReportSource hands it the clock of the
    // report state.
    m_indicator->setClock(std::move(clock));
}
