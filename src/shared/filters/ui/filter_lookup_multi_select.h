#pragma once

#include "shared/filters/ui/filter_pick_item.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class VChip;
class VWrapLayout;

// A chip cloud over a reference list (categories, brands, units). The screen feeds it every list
// its query delivers; picked chips come first, the rest by label, and only ten until the user
// asks for the others, which stays so while the view lives. The chips wrap like words; a chip
// keeps its place in the cloud's widgets across lists, so a change of selection fades.
class FilterLookupMultiSelect : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shortListSize = 10;

    FilterLookupMultiSelect(QStringList selectedIds, std::function<void(const QStringList &)> onChanged,
                            QString emptyText, QWidget *parent = nullptr);

    // The latest list the source delivered.
    void setItems(std::vector<FilterPickItem> items);
    void setSelectedIds(const QStringList &ids);
    bool showsAll() const { return m_showAll; }

    static std::vector<FilterPickItem> ordered(const std::vector<FilterPickItem> &items,
                                               const QStringList &selectedIds);

private:
    void rebuild();

    VChip *chipFor(const FilterPickItem &item);

    VWrapLayout *m_layout;
    QHash<QString, VChip *> m_chips;
    VChip *m_more = nullptr;
    QLabel *m_empty = nullptr;
    std::optional<std::vector<FilterPickItem>> m_items;
    QStringList m_selected;
    std::function<void(const QStringList &)> m_onChanged;
    QString m_emptyText;
    bool m_showAll = false;
};
