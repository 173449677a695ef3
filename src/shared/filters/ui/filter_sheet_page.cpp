/*
 * Runs the accordion sheet on which a list's filter is edited: it builds header, section rows and
 * footer, and makes a section's body only when that section is opened. Rows, holders, bodies and
 * closing bodies are kept in parallel vectors under the section's index. A subclass holds the
 * filter being edited and calls refresh after changing it, and refresh reads it back through
 * activeCount and summary. Counts of matching rows arrive separately through watchCount and end at
 * the footer.
 */
#include "shared/filters/ui/filter_sheet_page.h"

#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_grouped_card.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/widgets/v_text_controller.h"

#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {
// The thin line between the header and the sections.
class FilterSheetDivider : public QWidget
{
public:
    explicit FilterSheetDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.outlineVariant);
    }
};

// Blank without a bound or a formatter. A bound of 0 still counts as one and is shown.
QString fieldText(const std::optional<double> &bound, const std::function<QString(double)> &text)
{
    return bound && text ? text(*bound) : QString();
}
} // namespace

// m_options is declared before the two controllers and so is filled first; they read their texts
// from it because `options` has been moved away.
FilterSheetPage::FilterSheetPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)),
      m_minCtrl(new VTextController(fieldText(m_options.amount.min(), m_options.amountText), this)),
      m_maxCtrl(new VTextController(fieldText(m_options.amount.max(), m_options.amountText), this))
{
    setObjectName(m_options.objectName);
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Starts at 0 because activeCount is pure virtual and cannot be called from this constructor;
    // the subclass's first refresh puts in the real number.
    m_header = new FilterSheetHeader(
        ResponsiveContext::localized(this, m_options.titleEn, m_options.titleAr), 0, [this] { dismiss(); }, this);
    layout->addWidget(m_header);
    layout->addWidget(new FilterSheetDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(m_options.scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    auto *card = new FilterGroupedCard({}, content);
    const int count = int(m_options.sections.size());
    for (int i = 0; i < count; ++i) {
        const Section &info = m_options.sections[std::size_t(i)];
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("sectionHolder_") + info.key);
        auto *holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        m_holders.push_back(holder);
        m_bodies.push_back(nullptr);
        m_closing.emplace_back();

        FilterAccordionRow::Options row;
        row.icon = info.icon;
        row.title = rtl ? info.ar : info.en;
        row.onTap = [this, i] { toggle(i); };
        row.body = holder;
        row.isLast = i == count - 1;
        auto *accordion = new FilterAccordionRow(row, card);
        accordion->setObjectName(QStringLiteral("sectionRow_") + info.key);
        m_rows.push_back(accordion);
        card->addRow(accordion);
    }
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_footer = new FilterSheetFooter(
        {}, [this] { apply(); }, this);
    layout->addWidget(m_footer);
}

FilterSheetPage::~FilterSheetPage() = default;

bool FilterSheetPage::isOpen(int section) const
{
    return m_rows[std::size_t(section)]->isExpanded();
}

QWidget *FilterSheetPage::makeBody(int, QWidget *)
{
    return nullptr;
}

void FilterSheetPage::toggle(int section)
{
    const std::size_t i = std::size_t(section);
    FilterAccordionRow *row = m_rows[i];
    if (row->isExpanded()) {
        row->setExpanded(false);
        // The slot is emptied at once, so body() returns null while the old widget is still
        // shrinking away.
        QWidget *body = std::exchange(m_bodies[i], nullptr);
        if (!body)
            return;
        // The body waits for the row to finish shrinking, so it does not vanish mid-way.
        QVariantAnimation *shrinking = row->sizeTransition();
        if (shrinking && shrinking->state() == QAbstractAnimation::Running) {
            // With the body as receiver, this connection ends by itself if reopening the section
            // deletes the body first.
            connect(shrinking, &QVariantAnimation::finished, body, &QObject::deleteLater);
            body->setEnabled(false);
            // A QPointer turns null when the body is deleted, so the delete on the next opening
            // finds either a live widget or nothing.
            m_closing[i] = body;
        } else {
            body->deleteLater();
        }
        return;
    }
    // A body still shrinking away from an earlier close goes now.
    delete m_closing[i].data();
    // Without a body the row still opens, over an empty holder.
    if (QWidget *body = makeBody(section, m_holders[i])) {
        m_holders[i]->layout()->addWidget(body);
        m_bodies[i] = body;
    }
    row->setExpanded(true);
}

void FilterSheetPage::refresh()
{
    m_header->setActiveCount(activeCount());
    // Reset has an action only while a group is set; the empty function disables its button.
    if (activeCount() == 0)
        m_footer->setOnReset({});
    else
        m_footer->setOnReset([this] { reset(); });
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_rows[std::size_t(i)]->setSummary(summary(i));
    refreshed();
}

AmountRange FilterSheetPage::amountFields() const
{
    return AmountRange(AmountRange::parseBound(m_minCtrl->text()), AmountRange::parseBound(m_maxCtrl->text()));
}

// Two separate steps: after the first, amountFields still reads the old maximum.
// FilterSheetPageOf::reset sets its empty copy again afterwards.
void FilterSheetPage::clearAmountFields()
{
    m_minCtrl->clear();
    m_maxCtrl->clear();
}

void FilterSheetPage::watchCount(const CountWatch &start)
{
    // Dropped before `start` runs; by assignment alone the old watch would live until the new one
    // was made and could still deliver its count. The footer keeps the last number until the new
    // count arrives.
    m_countWatch.reset();
    m_countWatch = start([this](int count) { setMatchCount(count); });
}

void FilterSheetPage::setMatchCount(int count)
{
    m_footer->setMatchCount(count);
}

void FilterSheetPage::closeSheet()
{
    VSheet::closeHolding(this);
}

void FilterSheetPage::present(QWidget *context)
{
    VSheet::openDraggable(context, this, m_options.heights);
}
