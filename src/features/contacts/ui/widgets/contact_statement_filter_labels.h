#pragma once

#include "core/db/date_time.h"
#include "features/contacts/data/contact_statement_filter_state.h"
#include "shared/filters/ui/filter_date_presets.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// The words and colours of the statement filter: the sheet's section summaries and options and
// the active chips, Arabic in a right-to-left layout and English otherwise. Pure functions of
// the filter, so the sheet recomputes them on every edit.
class ContactStatementFilterLabels
{
public:
    // The kinds' and statuses' dots.
    static constexpr QColor invoiceBlue{0x3B, 0x82, 0xF6};
    static constexpr QColor paymentGreen{0x10, 0xB9, 0x81};
    static constexpr QColor refundRed{0xEF, 0x44, 0x44};
    static constexpr QColor journalGrey{0x6B, 0x72, 0x80};
    static constexpr QColor paidGreen{0x43, 0xA0, 0x47};
    static constexpr QColor partialOrange{0xFB, 0x8C, 0x00};
    static constexpr QColor unpaidRed{0xE5, 0x39, 0x35};

    // Where a label is shown: the sheet's row summary, the sheet's option chip, the active chip.
    enum class Place { summary, option, chip };

    static QString kind(VoucherTxnKind kind, Place place, bool rtl);
    static QString status(PaymentStatus status, Place place, bool rtl);
    static QString sort(AmountSort sort, bool rtl);
    static std::optional<QColor> kindColor(VoucherTxnKind kind);
    static std::optional<QColor> statusColor(PaymentStatus status);

    // "All" without a bound; "03/01 → 03/31" with both; "Custom" with one.
    static QString dateSummary(const DateRange &range, bool rtl);
    // The date chip: the two days when both are set, else "Custom".
    static QString dateChip(const DateRange &range, bool rtl);
    // "All", "10 — 90", "≥ 10" or "≤ 90": whole numbers, an em dash.
    static QString amountSummary(const AmountRange &range, bool rtl);
    // The same with an en dash, for the chip; the range has a bound.
    static QString amountChip(const AmountRange &range);

    // The ready-made periods of the date section: "all", "today", "month", "last30".
    using Preset = FilterDatePresets::Preset;
    static const FilterDatePresets &datePresets();
    // All time, Today, Month, Last 30, worked out from one clock reading.
    static std::vector<Preset> presets(bool rtl, const DateTime &now);
    // Both ends set and no preset covers the same days.
    static bool isCustom(const DateRange &range, const DateTime &now);
    // The preset the range covers (calendar days compared, two empty ranges alike), else empty.
    static QString presetKey(const DateRange &range, const DateTime &now);
};
