/*
 * Shows the catalogue's categories as a row of chips, with a second row for the children of the
 * chosen one. Changes of the category list and of the filter both lead to refresh, which rebuilds
 * a row when its contents differ and then sets the marks again. Taps do not touch the chips: they
 * write to the filter, and the marks are read back from there. The chosen category and subcategory
 * are therefore kept in the filter, while this widget remembers only what its rows were built
 * from.
 */
#include "features/pos/ui/widgets/category_tabs.h"

#include "core/app_scope.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/till_glyph.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QString allKey = QStringLiteral("all");

// A missing parent id and an empty one both mean a top-level category.
bool isRoot(const Category &category)
{
    return !category.parentId || category.parentId->isEmpty();
}
} // namespace

// Members are initialised in the order the class declares them, so each content widget must be
// declared before the layout that is built on it.
CategoryTabs::CategoryTabs(AppScope &scope, const PosCategories &categories, QWidget *parent)
    : QWidget(parent), m_filter(scope.service<PosCatalogueFilter>()), m_categories(categories),
      m_rootContent(new QWidget), m_roots(new QHBoxLayout(m_rootContent)), m_rootArea(nullptr),
      m_spinner(new TillSpinner(18, 2, this)), m_childContent(new QWidget), m_children(new QHBoxLayout(m_childContent)),
      m_childArea(nullptr), m_childGap(new QWidget(this))
{
    setObjectName(QStringLiteral("categoryTabs"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    for (QHBoxLayout *row : {m_roots, m_children}) {
        row->setContentsMargins(side, 0, side, 0);
        row->setSpacing(chipGap);
    }
    m_rootArea = makeRow(m_rootContent, firstRowHeight);
    m_rootArea->setObjectName(QStringLiteral("categoryRootRow"));
    m_childArea = makeRow(m_childContent, secondRowHeight);
    m_childArea->setObjectName(QStringLiteral("categoryChildRow"));

    // The first row holds the spinner while the list loads, the chips once it is there, and
    // nothing after a failed read.
    auto *first = new QWidget(this);
    first->setFixedHeight(firstRowHeight);
    m_firstRow = new QStackedLayout(first);
    m_firstRow->setContentsMargins(0, 0, 0, 0);
    auto *loading = new QWidget(first);
    auto *spinnerLine = new QHBoxLayout(loading);
    spinnerLine->setContentsMargins(side, 0, side, 0);
    m_spinner->setParent(loading);
    m_spinner->setObjectName(QStringLiteral("categoryTabsLoading"));
    spinnerLine->addWidget(m_spinner, 0, Qt::AlignVCenter);
    spinnerLine->addStretch(1);
    // The order of the three pages matters, as refresh picks them by index: 0 the spinner, 1 the
    // chips, 2 the blank page.
    m_firstRow->addWidget(loading);
    m_firstRow->addWidget(m_rootArea);
    m_firstRow->addWidget(new QWidget(first));
    column->addWidget(first);
    // The gap is a widget and not layout spacing, so that it can be hidden together with the
    // second row.
    m_childGap->setFixedHeight(rowGap);
    column->addWidget(m_childGap);
    column->addWidget(m_childArea);

    connect(&categories, &PosCategories::changed, this, &CategoryTabs::refresh);
    connect(&m_filter, &PosCatalogueFilter::changed, this, &CategoryTabs::refresh);
    // Shows whatever is already loaded or chosen, without waiting for a first signal.
    refresh();
}

// The scroll area takes ownership of the content. Both scroll bars stay hidden, so a row too long
// for the window is moved by the wheel filter below.
QScrollArea *CategoryTabs::makeRow(QWidget *content, int height)
{
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(content);
    area->setFixedHeight(height);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    // Must follow setWidget, which switches the content's background filling on.
    content->setAutoFillBackground(false);
    // A wheel turned over a row scrolls it sideways.
    area->viewport()->installEventFilter(this);
    return area;
}

bool CategoryTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        for (QScrollArea *area : {m_rootArea, m_childArea}) {
            if (watched != area->viewport())
                continue;
            const auto *wheel = static_cast<QWheelEvent *>(event);
            const QPoint delta = wheel->angleDelta();
            // A sideways delta goes first, and an ordinary wheel supplies the vertical one. A
            // notch down is usually -120, which moves the row 60 pixels towards its end; the
            // scroll bar keeps the value in range.
            const int step = delta.x() != 0 ? delta.x() : delta.y();
            QScrollBar *bar = area->horizontalScrollBar();
            bar->setValue(bar->value() - step / 2);
            // Consumes the event, so turning the wheel over a row does not scroll anything around
            // it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The Arabic name is optional; when it is missing or empty the chip falls back to the main name.
QString CategoryTabs::catName(const Category &category, bool rtl)
{
    if (rtl && category.nameAr && !category.nameAr->isEmpty())
        return *category.nameAr;
    return category.name;
}

void CategoryTabs::refresh()
{
    // A failed read leaves the row empty: the grid still works without the tabs.
    m_firstRow->setCurrentIndex(!m_categories.isLoaded() ? 0 : m_categories.error().isEmpty() ? 1 : 2);

    const std::vector<Category> &all = m_categories.categories();
    const std::optional<QString> &chosen = m_filter.selectedCategory();
    // Without m_built a first run with an empty list would equal the empty m_builtFrom, and the
    // row would never get its "All" chip.
    const bool sameList = m_built && all == m_builtFrom;
    if (!sameList) {
        // These pointers lead into the provider's list and serve only during this call; the chips
        // take copies of the id and the label.
        std::vector<const Category *> roots;
        for (const Category &category : all)
            if (isRoot(category))
                roots.push_back(&category);
        rebuildRow(m_roots, roots, false);
    }
    std::vector<const Category *> children;
    if (chosen)
        for (const Category &category : all)
            if (category.parentId == *chosen)
                children.push_back(&category);
    // Stays empty when the chosen category has no children, so going from one childless category
    // to another rebuilds nothing and the second row stays hidden.
    const std::optional<QString> childrenOf = children.empty() ? std::nullopt : chosen;
    if (!sameList || childrenOf != m_childrenOf)
        rebuildRow(m_children, children, true);
    // Recorded only after the comparisons above, which need the values of the previous run.
    m_childrenOf = childrenOf;
    m_builtFrom = all;
    m_built = true;
    const bool childRow = childrenOf.has_value();
    m_childGap->setVisible(childRow);
    m_childArea->setVisible(childRow);
    // Needed even when nothing was rebuilt, since the filter may have changed; new chips also
    // start out unmarked.
    refreshMarks();
}

void CategoryTabs::rebuildRow(QHBoxLayout *row, const std::vector<const Category *> &categories, bool children)
{
    // The chips go later: this may run inside one of their own taps.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            // Deletion waits for the event loop, so the chip is hidden now or it would still show
            // beside the new ones.
            chip->hide();
            chip->deleteLater();
        }
        // takeAt hands the item over to the caller; deleting it leaves its widget alone.
        delete item;
    }
    // An empty second row gets no chips at all, while the first row has its "All" chip even
    // without categories.
    if (categories.empty() && children)
        return;
    QWidget *content = children ? m_childContent : m_rootContent;
    const QString prefix = children ? u"categoryChildChip:"_qs : u"categoryChip:"_qs;
    auto add = [&](const std::optional<QString> &id, const QString &label) {
        auto *chip = new VChip(label, false, content);
        chip->setKind(VChipKind::toggle);
        chip->setObjectName(prefix + id.value_or(allKey));
        // The "All" chip carries an invalid QVariant in place of an id, and refreshMarks
        // recognises it by that.
        chip->setProperty("categoryId", id ? QVariant(*id) : QVariant());
        connect(chip, &VChip::clicked, this, [this, id, children] { children ? tapChild(id) : tapRoot(id); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
    };
    add(std::nullopt, ResponsiveContext::localized(this, u"All"_qs, u"الكل"_qs));
    const bool rtl = ResponsiveContext::isRtl(this);
    for (const Category *category : categories)
        add(category->id, catName(*category, rtl));
    row->addStretch(1);
}

void CategoryTabs::refreshMarks()
{
    auto mark = [](QHBoxLayout *row, const std::optional<QString> &chosen) {
        for (int i = 0; i < row->count(); ++i) {
            auto *chip = qobject_cast<VChip *>(row->itemAt(i)->widget());
            // The stretch at the end of the row has no widget and is passed over.
            if (!chip)
                continue;
            const QVariant id = chip->property("categoryId");
            // With nothing chosen the "All" chip is marked; otherwise the chip whose id equals the
            // choice.
            chip->setSelected(id.isValid() ? chosen == id.toString() : !chosen.has_value());
        }
    };
    mark(m_roots, m_filter.selectedCategory());
    mark(m_children, m_filter.selectedSubcategory());
}

void CategoryTabs::tapRoot(const std::optional<QString> &id)
{
    // A second tap on the chosen category clears it, with the same result as a tap on "All".
    const std::optional<QString> chosen = !id || m_filter.selectedCategory() == id ? std::nullopt : id;
    m_filter.setSelectedCategory(chosen);
    // The subcategory belonged to the category just left, so keeping it would filter by a child
    // that the row no longer offers.
    m_filter.setSelectedSubcategory(std::nullopt);
    m_filter.setSearchQuery(QString());
}

void CategoryTabs::tapChild(const std::optional<QString> &id)
{
    // Works like tapRoot one level down, but leaves the category alone: "All" in this row goes
    // back to the whole of the chosen category.
    const std::optional<QString> chosen = !id || m_filter.selectedSubcategory() == id ? std::nullopt : id;
    m_filter.setSelectedSubcategory(chosen);
    m_filter.setSearchQuery(QString());
}

namespace {
// The chip of the row now: chips of an earlier build may still wait for their deletion.
VChip *chipIn(QHBoxLayout *row, const QString &name)
{
    for (int i = 0; i < row->count(); ++i)
        if (auto *chip = qobject_cast<VChip *>(row->itemAt(i)->widget()); chip && chip->objectName() == name)
            return chip;
    return nullptr;
}
} // namespace

// Takes a category id, or "all" for the first chip; null when the row has no such chip.
VChip *CategoryTabs::rootChip(const QString &id) const
{
    return chipIn(m_roots, u"categoryChip:"_qs + id);
}

VChip *CategoryTabs::childChip(const QString &id) const
{
    return chipIn(m_children, u"categoryChildChip:"_qs + id);
}

bool CategoryTabs::childRowShown() const
{
    // Asks about the row relative to this widget, so the answer holds even while the tabs
    // themselves are not on screen.
    return m_childArea->isVisibleTo(const_cast<CategoryTabs *>(this));
}
