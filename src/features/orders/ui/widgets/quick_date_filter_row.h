#pragma once

#include "core/db/date_time.h"
#include "shared/filters/date_range.h"
#include "shared/widgets/v_icons.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QuickDateChip;

// The bar of date chips over the order list: All, Today, Week (Monday to Sunday) and Month,
// worked out from the clock at every refresh, and a chip for a range picked from a calendar.
// It holds no filter of its own: it shows the range it is given and reports the range the user
// chooses through rangeChosen.
class QuickDateFilterRow : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    enum class PresetKey { all, today, week, month };
    struct Preset
    {
        PresetKey key;
        QString label;
        DateRange range;
        VIconData icon;
    };

    static constexpr int chipGap = 6;

    explicit QuickDateFilterRow(Clock clock, QWidget *parent = nullptr);

    // The four presets at `now`, in local time, labelled in Arabic or English.
    static std::vector<Preset> presets(const DateTime &now, bool rightToLeft);
    // Both ends set and no preset covering the same days (OrdersDatePresets::matches).
    static bool isCustomActive(const DateRange &current, const std::vector<Preset> &presets);
    // Day and month of the local date, two digits each: "07/03".
    static QString dayMonth(const DateTime &value);

    const DateRange &range() const { return m_range; }
    void setRange(const DateRange &range);
    // Works the presets out again from the clock (a new day changes Today).
    void refresh();

    QuickDateChip *presetChip(PresetKey key) const;
    QuickDateChip *customChip() const { return m_custom; }

    // Opens the range picker; a confirmed range is reported, a cancel changes nothing.
    QCoro::Task<void> pickRange();

signals:
    void rangeChosen(const DateRange &range);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void tapPreset(PresetKey key);

    Clock m_clock;
    DateRange m_range;
    std::vector<QuickDateChip *> m_presetChips;
    QuickDateChip *m_custom;
};
