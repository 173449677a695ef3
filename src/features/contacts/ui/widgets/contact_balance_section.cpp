/*
 * Shows a contact's balance as one of three stacked pages: a spinner, an empty page or the
 * summary. The setters for the contact and the summary store their part and call refresh, which
 * picks the page and derives figure, wording, icon and colour from the sign of the balance and the
 * supplier flag. They may come in either order, since refresh works from all the stored state. The
 * colour it leaves in m_color is what paintEvent uses for the box.
 */
#include "features/contacts/ui/widgets/contact_balance_section.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/contacts/ui/widgets/contact_balance_freshness_line.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

// A freshness line passed in is moved under the summary page, which then owns it and shows it only
// together with the figure. Without one, the section makes its own. The phase starts as loading,
// so the first refresh shows the spinner.
ContactBalanceSection::ContactBalanceSection(QWidget *parent, ContactBalanceFreshnessLine *freshness)
    : QWidget(parent), m_pages(new QStackedLayout(this)), m_spinnerPage(new QWidget(this)),
      m_emptyPage(new QWidget(this)), m_summaryPage(new QWidget(this)),
      m_icon(new VIcon(VIcons::check, 28, m_summaryPage)),
      m_figure(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::headlineMedium, {}).withWeight(800),
                         m_summaryPage)),
      m_status(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600),
                         m_summaryPage)),
      m_freshness(freshness ? freshness : new ContactBalanceFreshnessLine(m_summaryPage))
{
    setObjectName(QStringLiteral("contactBalanceSection"));
    auto *spinnerColumn = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new QProgressBar(m_spinnerPage);
    spinner->setObjectName(QStringLiteral("contactBalanceLoading"));
    // An equal minimum and maximum makes Qt draw a busy bar without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 4);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_spinnerPage->setMinimumHeight(48);

    m_figure->setObjectName(QStringLiteral("contactBalanceFigure"));
    m_figure->setAlignment(Qt::AlignCenter);
    // A figure reads left to right in both languages.
    m_figure->setLayoutDirection(Qt::LeftToRight);
    m_status->setObjectName(QStringLiteral("contactBalanceStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_freshness->setParent(m_summaryPage);
    auto *column = new QVBoxLayout(m_summaryPage);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(4);
    // Beside the info card on a wide window the box is as tall as the card: the figure stays
    // in its middle.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_figure);
    column->addWidget(m_status);
    column->addSpacing(4);
    column->addWidget(m_freshness, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_pages->addWidget(m_spinnerPage);
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_summaryPage);
    refresh();
}

// Only an exact zero falls back: a summary of 0 with 120 stored shows 120, while a summary of -5
// shows -5 whatever is stored. The account reads as settled only when both are 0.
double ContactBalanceSection::shownBalance(double summaryBalance, double storedBalance)
{
    return summaryBalance == 0 ? storedBalance : summaryBalance;
}

// The sign means opposite things for the two roles. A balance of 50 is owed to us by a customer
// but by us to a supplier; -50 turns both around. The arrow and colour follow the direction of the
// debt, not the sign: down when it is owed to us, up when we owe it.
ContactBalanceSection::Status ContactBalanceSection::statusOf(double balance, bool supplier)
{
    if (balance == 0)
        return {VIcons::check, u"Account Settled"_qs, u"الحساب مسوّى"_qs, ContactDetailColors::settled};
    if (balance > 0)
        return supplier ? Status{VIcons::arrowUp, u"You owe supplier"_qs, u"مستحق للمورد"_qs, ContactDetailColors::weOwe}
                        : Status{VIcons::arrowDown, u"Customer owes you"_qs, u"مستحق لك من العميل"_qs,
                                 ContactDetailColors::owedToUs};
    return supplier ? Status{VIcons::arrowDown, u"Supplier owes you"_qs, u"مستحق لك من المورد"_qs,
                             ContactDetailColors::owedToUs}
                    : Status{VIcons::arrowUp, u"You owe customer"_qs, u"مستحق للعميل"_qs, ContactDetailColors::weOwe};
}

// The sign is dropped because the status text, arrow and colour already tell the direction: -50
// and 50 give the same figure.
QString ContactBalanceSection::figure(double balance)
{
    // Written as the statement's rows write their amounts.
    return Formatters::amount(std::abs(balance));
}

void ContactBalanceSection::setContact(double storedBalance, bool supplier)
{
    m_stored = storedBalance;
    m_supplier = supplier;
    refresh();
}

void ContactBalanceSection::setSummary(Phase phase, std::optional<ContactBalanceSummary> summary)
{
    m_phase = phase;
    m_summary = std::move(summary);
    // Ready without a summary counts as failed. This keeps the rule that ready implies a summary,
    // which refresh relies on when it dereferences it.
    if (m_phase == Phase::ready && !m_summary)
        m_phase = Phase::failed;
    refresh();
}

void ContactBalanceSection::setFreshness(bool online, std::optional<QDateTime> lastUpdated)
{
    m_freshness->setState(online, std::move(lastUpdated));
}

QString ContactBalanceSection::figureText() const
{
    // The label keeps its last text while loading or failed, so the phase decides whether that
    // text counts.
    return m_phase == Phase::ready ? m_figure->text() : QString();
}

QString ContactBalanceSection::statusText() const
{
    return m_phase == Phase::ready ? m_status->text() : QString();
}

void ContactBalanceSection::refresh()
{
    switch (m_phase) {
    case Phase::loading:
        m_pages->setCurrentWidget(m_spinnerPage);
        break;
    case Phase::failed:
        m_pages->setCurrentWidget(m_emptyPage);
        break;
    case Phase::ready: {
        // The same chosen value feeds both status and figure, so the two can't disagree.
        const double value = shownBalance(m_summary->balance, m_stored);
        const Status status = statusOf(value, m_supplier);
        m_color = status.color;
        m_icon->setIcon(status.icon);
        m_icon->setColor(status.color);
        m_figure->setText(figure(value));
        m_figure->setThemedColor(status.color, status.color);
        m_status->setText(ResponsiveContext::isRtl(this) ? status.arabic : status.english);
        m_status->setThemedColor(status.color, status.color);
        m_pages->setCurrentWidget(m_summaryPage);
        break;
    }
    }
    // A failed balance takes no room at all. A section not placed yet is not shown on its own.
    const bool hidden = m_phase == Phase::failed;
    // A widget without a parent would open as a window of its own if shown, so showing waits for a
    // parent, while hiding is always allowed. The comparison with isHidden skips calls that would
    // change nothing.
    if (hidden != isHidden() && (hidden || parentWidget()))
        setHidden(hidden);
    update();
}

void ContactBalanceSection::paintEvent(QPaintEvent *)
{
    if (m_phase != Phase::ready)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::withOpacity(m_color, 0.35), 1));
    // The fill is stronger on a dark theme, looked up at each paint.
    painter.setBrush(AppColors::withOpacity(m_color, AppTheme::of(this).isDark() ? 0.14 : 0.08));
    painter.drawRoundedRect(box, 14, 14);
}

void ContactBalanceSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The direction selects the language of the status text, so it has to be set again.
    if (event->type() == QEvent::LayoutDirectionChange)
        refresh();
}
