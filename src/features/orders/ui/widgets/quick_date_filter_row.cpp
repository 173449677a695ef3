/*
 * Lays out a scrolling row of date chips and turns clicks into date ranges. A click does not alter
 * m_range: it emits rangeChosen, and the selection moves once setRange brings the new range back.
 * refresh then works out the presets from the clock and compares each with the range to choose the
 * selected chip. PresetKey values serve as indexes into both the preset list and the chip list, so
 * the enum and presets() must keep the same order.
 */
#include "features/orders/ui/widgets/quick_date_filter_row.h"

#include "shared/filters/ui/filter_labels.h"

#include "core/theme/app_theme.h"
#include "core/utils/local_days.h"
#include "features/orders/ui/widgets/orders_date_presets.h"
#include "features/orders/ui/widgets/quick_date_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_date_range_picker.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace {
constexpr qint64 daySecs = 86'400;
constexpr qint64 weekSecs = 604'800;

// The milliseconds since the epoch are read as system local time, so the day, weekday and year
// taken from the result are local ones.
QDateTime local(const DateTime &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toMSecs());
}

int indexOf(QuickDateFilterRow::PresetKey key)
{
    return int(key);
}
} // namespace

QuickDateFilterRow::QuickDateFilterRow(Clock clock, QWidget *parent)
    : QWidget(parent), m_clock(std::move(clock)), m_custom(nullptr)
{
    setObjectName(QStringLiteral("quickDateFilterRow"));
    auto *outer = new QHBoxLayout(this);
    // The one-pixel bottom margin keeps the scroll area off the line that paintEvent draws there.
    outer->setContentsMargins(0, 0, 0, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chip row scrolls by wheel or drag; a bar would take the row's height and clip the chips.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    const int side = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(side, 8, side, 8);
    row->setSpacing(0);

    const bool rtl = ResponsiveContext::isRtl(this);
    // Indexed by PresetKey, so a new key needs its name here at the same position.
    static const char *const names[] = {"all", "today", "week", "month"};
    for (const Preset &preset : presets(m_clock(), rtl)) {
        auto *chip = new QuickDateChip(preset.label, preset.icon, content);
        chip->setObjectName(QStringLiteral("quickDate_") + QLatin1String(names[indexOf(preset.key)]));
        const PresetKey key = preset.key;
        connect(chip, &QAbstractButton::clicked, this, [this, key] { tapPreset(key); });
        row->addWidget(chip);
        row->addSpacing(chipGap);
        m_presetChips.push_back(chip);
    }
    m_custom = new QuickDateChip(QString(), VIcons::calendar, content);
    m_custom->setObjectName(QStringLiteral("quickDate_custom"));
    // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without its
    // task object.
    connect(m_custom, &QAbstractButton::clicked, this, [this] { (void)pickRange(); });
    row->addWidget(m_custom);
    row->addStretch(1);
    scroll->setWidget(content);
    // 32 for the chip and 8 for each of the row's vertical margins make 48.
    scroll->setFixedHeight(QuickDateChip::chipHeight + 16);
    outer->addWidget(scroll);
    // Gives the custom chip, created with an empty label, its first text and sets the initial
    // selection.
    refresh();
}

std::vector<QuickDateFilterRow::Preset> QuickDateFilterRow::presets(const DateTime &now, bool rightToLeft)
{
    // Today and Month are the filter sheet's; this row's week starts on Monday, the sheet's on
    // Saturday.
    const DateTime midnight = LocalDays::startOfDay(now);
    // dayOfWeek is 1 on Monday and 7 on Sunday, so a Wednesday (3) goes back two days and a Monday
    // none.
    const DateTime weekStart = midnight.addSecs(-daySecs * (local(now).date().dayOfWeek() - 1));
    auto pick = [rightToLeft](const char16_t *en, const char16_t *ar) {
        return rightToLeft ? QString::fromUtf16(ar) : QString::fromUtf16(en);
    };
    return {
        {PresetKey::all, pick(u"All", u"الكل"), DateRange(), VIcons::grip},
        {PresetKey::today, pick(u"Today", u"اليوم"), OrdersDatePresets::today(now), VIcons::clock},
        {PresetKey::week, pick(u"Week", u"الأسبوع"), DateRange(weekStart, weekStart.addSecs(weekSecs - 1)),
         VIcons::calendar},
        {PresetKey::month, pick(u"Month", u"الشهر"), OrdersDatePresets::month(now), VIcons::report},
    };
}

bool QuickDateFilterRow::isCustomActive(const DateRange &current, const std::vector<Preset> &presets)
{
    // A range open at either end does not count as custom, so the custom chip stays unselected and
    // keeps its general label.
    if (!current.start() || !current.end())
        return false;
    return std::none_of(presets.begin(), presets.end(),
                        [&](const Preset &preset) { return OrdersDatePresets::matches(current, preset.range); });
}

QString QuickDateFilterRow::dayMonth(const DateTime &value)
{
    return local(value).date().toString(QStringLiteral("dd/MM"));
}

void QuickDateFilterRow::setRange(const DateRange &range)
{
    m_range = range;
    refresh();
}

void QuickDateFilterRow::refresh()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const std::vector<Preset> all = presets(m_clock(), rtl);
    const bool custom = isCustomActive(m_range, all);
    for (const Preset &preset : all) {
        QuickDateChip *chip = m_presetChips[size_t(indexOf(preset.key))];
        chip->setLabel(preset.label);
        chip->setSelected(!custom && OrdersDatePresets::matches(m_range, preset.range));
    }
    m_custom->setSelected(custom);
    // custom is true only when both ends are set, which is what allows them to be dereferenced
    // here. A range from 7 to 12 March gives "07/03", the arrow and "12/03".
    m_custom->setLabel(
        custom ? dayMonth(*m_range.start()) + FilterLabels::rangeArrow(rtl) + dayMonth(*m_range.end())
               : ResponsiveContext::localized(this, QStringLiteral("Specific date"), QStringLiteral("تاريخ محدد")));
}

QuickDateChip *QuickDateFilterRow::presetChip(PresetKey key) const
{
    return m_presetChips[size_t(indexOf(key))];
}

void QuickDateFilterRow::tapPreset(PresetKey key)
{
    // The presets are computed at the click and not taken from the last refresh. If the day has
    // changed since, a click on a Today that still looks selected reports the new day instead of
    // clearing the filter.
    const std::vector<Preset> all = presets(m_clock(), ResponsiveContext::isRtl(this));
    const Preset &preset = all[size_t(indexOf(key))];
    // A second tap on the selected Today, Week or Month takes the date filter off again.
    if (key != PresetKey::all && OrdersDatePresets::matches(m_range, preset.range)) {
        emit rangeChosen(DateRange());
        return;
    }
    emit rangeChosen(preset.range);
}

QCoro::Task<void> QuickDateFilterRow::pickRange()
{
    const int year = local(m_clock()).date().year();
    std::optional<VDateRangePicker::Range> initial;
    // The picker is given a range to start from only when both ends are known.
    if (m_range.start() && m_range.end())
        initial = VDateRangePicker::Range{local(*m_range.start()).date(), local(*m_range.end()).date()};
    // The row can be destroyed while the picker is open. The guard is checked after the wait,
    // before any member is used again.
    QPointer<QuickDateFilterRow> self(this);
    // In 2025 the limits passed are 1 January 2020 and 1 January 2026.
    auto picking = VDateRangePicker::pick(this, initial, QDate(year - 5, 1, 1), QDate(year + 1, 1, 1));
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!self || !picked)
        co_return;
    emit rangeChosen(DateRange::forDays(picked->start, picked->end));
}

void QuickDateFilterRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(AppTheme::of(this).mode.border, 1));
    // Half a pixel above the edge is the centre of the last pixel row, so the line fills exactly
    // that row.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void QuickDateFilterRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The labels, and the arrow between two dates, are chosen by reading direction and have to be
    // made again.
    if (event->type() == QEvent::LayoutDirectionChange)
        refresh();
}
