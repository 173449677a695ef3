#pragma once

#include "shared/widgets/v_icons.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class AppDatabase;
class QHBoxLayout;
class QScrollArea;

// The row of removable chips over a filtered list: one for each part of the filter that is set,
// in the order the screen gives, then "Clear all". It never changes the filter itself: a chip's
// remove button and "Clear all" call back, and the screen applies the change and sets the row
// again. With no chip the row takes no height at all. A change of direction or theme builds the
// chips again in the new words and colours.
class FilterActiveChips : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        int labelMaxWidth = 200; // a label longer than this is cut short on screen
        int sideMargin = 12;
    };

    // One set part of the filter; the chip is named "activeChip_" + key, its remove button
    // "activeChipRemove_" + key.
    struct Chip
    {
        QString key;
        VIconData icon;
        QString text;
        std::function<void()> remove;
    };

    explicit FilterActiveChips(Options options, QWidget *parent = nullptr);

    // The chips shown, in order, "Clear all" ("activeChip_clearAll") last.
    QList<QWidget *> chips() const;
    // The label a chip shows in full (its text may be cut short on screen).
    static QString chipText(const QWidget *chip);
    // A shown chip's new label, such as a name looked up after the row was built.
    void setChipText(const QString &key, const QString &text);

protected:
    // The chips of the present filter, in order; none hides the row.
    virtual std::vector<Chip> currentChips() = 0;
    virtual void clearAll() = 0;
    // Subclasses call this once made and after every change of their filter.
    void rebuild();
    // Reads the name of the one row `id` of `table` (a table the program names, never text from
    // the filter) and shows the chip `chipKey` as prefix + name; a row that is missing or cannot
    // be read leaves the chip as built. A name read for an earlier build lands nowhere.
    QCoro::Task<void> lookUpName(AppDatabase &db, QString table, QString id, QString chipKey, QString prefix);
    void changeEvent(QEvent *event) override;

private:
    Options m_options;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    int m_build = 0;
};
