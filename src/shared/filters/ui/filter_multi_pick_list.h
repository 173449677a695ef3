#pragma once

#include "shared/filters/text_filter.h"
#include "shared/filters/ui/filter_pick_item.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

// A pick list over records the screen has loaded: the picked ones first, whatever the query,
// then those whose label passes the query, at most maxRows rows (eight unless the sheet says)
// and a line for the rest.
class FilterMultiPickList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultMaxRows = 8;

    FilterMultiPickList(std::vector<FilterPickItem> items, TextFilter query, QStringList selectedIds,
                        std::function<void(const QString &id)> onToggle, QString emptyText, QWidget *parent = nullptr);

    void setItems(std::vector<FilterPickItem> items);
    void setQuery(const TextFilter &query);
    void setSelectedIds(const QStringList &ids);
    int maxRows() const { return m_maxRows; }
    void setMaxRows(int rows);

    // The rows in the order shown, and how many matches did not fit.
    struct Shown
    {
        std::vector<FilterPickItem> rows;
        int hidden = 0;
    };
    static Shown arrange(const std::vector<FilterPickItem> &items, const TextFilter &query,
                         const QStringList &selectedIds, int maxRows = defaultMaxRows);

private:
    void rebuild();

    QVBoxLayout *m_layout;
    std::vector<FilterPickItem> m_items;
    TextFilter m_query;
    QStringList m_selected;
    std::function<void(const QString &)> m_onToggle;
    QString m_emptyText;
    int m_maxRows = defaultMaxRows;
};
