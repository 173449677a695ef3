#pragma once

#include "features/contacts/data/contact_statement_filter_state.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

// The row of removable chips over the statement: one for each part of the filter that is set,
// in a fixed order, then "Clear all". It never changes the filter itself: removing a chip hands
// the filter without that part to the change action. With nothing set it takes no height.
class ContactStatementActiveChips : public QWidget
{
    Q_OBJECT

public:
    using Change = std::function<void(ContactStatementFilterState)>;

    explicit ContactStatementActiveChips(Change onChange, QWidget *parent = nullptr);

    void setFilter(const ContactStatementFilterState &filter);
    const ContactStatementFilterState &filter() const { return m_filter; }

    // The chips shown, in order ("activeChip_date", "activeChip_amount", "activeChip_kind",
    // "activeChip_status", "activeChip_sort", then "activeChip_clearAll"); each remove button is
    // "activeChipRemove_" and the chip's key.
    QList<QWidget *> chips() const;
    // The label a chip shows in full (its text may be cut short on screen).
    static QString chipText(const QWidget *chip);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    Change m_onChange;
    ContactStatementFilterState m_filter;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
};
