#pragma once

#include "categories_table.h"

#include <QWidget>

#include <optional>

class AppScope;
class PosCatalogueFilter;
class PosCategories;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class TillSpinner;
class VChip;

// The till's two rows of category chips: "All" and the root categories, and, while a category
// that has children is chosen, "All" and those children. A chip narrows the grid by its category
// and drops the search; a second tap on the marked chip clears it. The rows scroll sideways.
class CategoryTabs : public QWidget
{
    Q_OBJECT

public:
    static constexpr int firstRowHeight = 44;
    static constexpr int secondRowHeight = 40;
    static constexpr int rowGap = 2;
    static constexpr int chipGap = 6;

    CategoryTabs(AppScope &scope, const PosCategories &categories, QWidget *parent = nullptr);

    // The Arabic name in a right-to-left layout when there is one, else the name.
    static QString catName(const Category &category, bool rtl);

    // The chip of a category in a row ("all" for the first chip), or null.
    VChip *rootChip(const QString &id) const;
    VChip *childChip(const QString &id) const;
    bool childRowShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildRow(QHBoxLayout *row, const std::vector<const Category *> &categories, bool children);
    void refreshMarks();
    void tapRoot(const std::optional<QString> &id);
    void tapChild(const std::optional<QString> &id);
    QScrollArea *makeRow(QWidget *content, int height);

    PosCatalogueFilter &m_filter;
    const PosCategories &m_categories;
    QWidget *m_rootContent;
    QHBoxLayout *m_roots;
    QScrollArea *m_rootArea;
    QStackedLayout *m_firstRow = nullptr;
    TillSpinner *m_spinner;
    QWidget *m_childContent;
    QHBoxLayout *m_children;
    QScrollArea *m_childArea;
    QWidget *m_childGap;
    // What the rows were last built from, so a change of the marks alone keeps the chips.
    std::vector<Category> m_builtFrom;
    std::optional<QString> m_childrenOf;
    bool m_built = false;
};
