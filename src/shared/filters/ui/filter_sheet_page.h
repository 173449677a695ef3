#pragma once

#include "shared/filters/amount_range.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FilterAccordionRow;
class FilterGroupedCard;
class FilterSheetFooter;
class FilterSheetHeader;
class QueryWatch;
class VTextController;

// A list's filter editor on a sheet the user drags between half and nearly all of the window:
// the header with the title, the number of groups set and the close button, the sections as
// accordion rows with their summaries, and the footer with Reset and Apply carrying the count of
// what the working copy matches. The list's own filter is never touched from here. The working
// copy's type is FilterSheetPageOf's; this part holds everything that is the same for every list.
class FilterSheetPage : public QWidget
{
    Q_OBJECT

public:
    struct Section
    {
        QString key; // the row is "sectionRow_" + key, its body's holder "sectionHolder_" + key
        VIconData icon;
        QString en;
        QString ar;
    };
    struct Options
    {
        QString objectName;
        QString scrollName;
        QString titleEn;
        QString titleAr;
        std::vector<Section> sections;
        VSheet::DragRange heights;
        // The working copy's amounts, as the range fields show them when the sheet opens.
        AmountRange amount;
        std::function<QString(double)> amountText;
    };

    ~FilterSheetPage() override;

    FilterSheetHeader *header() const { return m_header; }
    FilterSheetFooter *footer() const { return m_footer; }
    FilterAccordionRow *row(int section) const { return m_rows[std::size_t(section)]; }
    // Where a section's body goes: it is shown while the row is open.
    QWidget *holder(int section) const { return m_holders[std::size_t(section)]; }
    VTextController *minController() const { return m_minCtrl; }
    VTextController *maxController() const { return m_maxCtrl; }

    bool isOpen(int section) const;
    // Opens a closed section or closes an open one; the working copy stays as it is. An opened
    // section gets the body makeBody gives; a closed one lets go of it (its field's text, its
    // watched lists) once the row has finished shrinking.
    virtual void toggle(int section);
    // The body of an open section, null while it is closed or has none.
    QWidget *body(int section) const { return m_bodies[std::size_t(section)]; }

    // Empties the working copy and both amount fields; open sections stay open.
    virtual void reset() = 0;
    // Closes the sheet with the working copy.
    virtual void apply() = 0;
    // Closes the sheet with nothing.
    virtual void dismiss() = 0;

protected:
    FilterSheetPage(Options options, QWidget *parent);

    // The body an opened section shows, made in `holder` from the working copy; none by default.
    virtual QWidget *makeBody(int section, QWidget *holder);

    // The working copy's groups set, and the summary of a section's row.
    virtual int activeCount() const = 0;
    virtual QString summary(int section) const = 0;
    // After every change of the working copy, once the header, footer and summaries show it.
    virtual void refreshed() {}

    // Shows the working copy: every subclass calls it once made, and after each change.
    void refresh();
    // The range fields' amounts.
    AmountRange amountFields() const;
    void clearAmountFields();
    // A new count for every working copy; the old watch goes with its answers, so only the
    // latest copy's count ever reaches the button.
    using CountWatch = std::function<std::unique_ptr<QueryWatch>(std::function<void(int)> onCount)>;
    void watchCount(const CountWatch &start);
    void setMatchCount(int count);
    void closeSheet();
    // Opens the sheet holding this page over the window of `context`.
    void present(QWidget *context);

private:
    Options m_options;
    VTextController *m_minCtrl;
    VTextController *m_maxCtrl;
    FilterSheetHeader *m_header = nullptr;
    FilterSheetFooter *m_footer = nullptr;
    std::vector<FilterAccordionRow *> m_rows;
    std::vector<QWidget *> m_holders;
    std::vector<QWidget *> m_bodies;
    std::vector<QPointer<QWidget>> m_closing;
    std::unique_ptr<QueryWatch> m_countWatch;
};

// The range a sheet's From and To fields edit: a state's amountRange unless the state's own
// header specializes this for a range of another name.
template <class State> struct FilterSheetRange
{
    static AmountRange of(const State &state) { return state.amountRange(); }
    static State with(const State &state, const AmountRange &range) { return state.copyWith({.amountRange = range}); }
};

// The working copy of one list's filter state: edited section by section, emptied by Reset,
// answered on Apply and dropped on any other close. State has empty(), activeCount() and the
// range FilterSheetRange reads and sets.
template <class State> class FilterSheetPageOf : public FilterSheetPage
{
public:
    const State &pending() const { return m_pending; }
    // Set once Apply was pressed.
    const std::optional<State> &result() const { return m_result; }

    void reset() override
    {
        // The copy first: clearing the fields commits their amounts again.
        m_pending = State::empty();
        clearAmountFields();
        setPending(State::empty());
    }
    void apply() override
    {
        m_result = m_pending;
        closeSheet();
    }
    void dismiss() override
    {
        m_result.reset();
        closeSheet();
    }

protected:
    FilterSheetPageOf(Options options, State initial, QWidget *parent)
        : FilterSheetPage(withAmount(std::move(options), initial), parent), m_pending(std::move(initial))
    {
    }

    void setPending(const State &next)
    {
        m_pending = next;
        refresh();
    }
    // The amount fields' text read into the working copy.
    void commitAmount() { setPending(FilterSheetRange<State>::with(m_pending, amountFields())); }
    int activeCount() const override { return m_pending.activeCount(); }

    // Waits for the sheet holding `page` to close: the working copy on Apply, else nothing.
    template <class Page> static QCoro::Task<std::optional<State>> answer(Page *page)
    {
        if (!page)
            co_return std::nullopt;
        auto closed =
            untilSheetClosed<Page, std::optional<State>>(page, [](const Page &sheet) { return sheet.result(); });
        co_return co_await closed;
    }

private:
    static Options withAmount(Options options, const State &initial)
    {
        options.amount = FilterSheetRange<State>::of(initial);
        return options;
    }

    State m_pending;
    std::optional<State> m_result;
};
