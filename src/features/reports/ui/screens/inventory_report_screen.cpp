/*
 * Shows the stock report kept in ReportState as a strip of four counts above a tree of products,
 * with filter chips in the frame's header. The constructor builds the widgets, connects to the
 * report entry, asks it to read and calls follow(), which copies the entry's state into the
 * widgets and runs again at each changed signal. A chip click goes through setStatus(), which
 * stores the status in ReportState and resets the entry. Chips, their labels and statusValues()
 * share one index order.
 */
#include "features/reports/ui/screens/inventory_report_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/inventory_item_delegate.h"
#include "features/reports/ui/widgets/report_summary_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

const std::vector<QString> &InventoryReportScreen::statusValues()
{
    // Position ties these to the chips: "low" is entry 2, so it belongs to labels[2] and
    // m_chips[2]. A new value needs a label at the same index in the constructor.
    static const std::vector<QString> values{QString(), u"ok"_qs, u"low"_qs, u"out"_qs};
    return values;
}

InventoryReportScreen::InventoryReportScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_report(scope.service<ReportState>().kept<InventoryReportFigures>())
{
    setObjectName(u"inventoryReportScreen"_qs);
    const AppTheme &theme = AppTheme::of(parent);
    const Brightness brightness = AppTheme::brightnessOf(parent);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The server's counts on their strip.
    const auto status = [brightness](InventoryStatus s) { return InventoryItemDelegate::statusColor(s, brightness); };
    auto *strip = new ReportSummaryRow({{tr(u"Total"_qs, u"إجمالي"_qs), ReportSummaryRow::Tone::primary},
                                        {tr(u"In Stock"_qs, u"متوفر"_qs), ReportSummaryRow::Tone::green,
                                         status(InventoryStatus::inStock)},
                                        {tr(u"Low Stock"_qs, u"مخزون منخفض"_qs), ReportSummaryRow::Tone::green,
                                         status(InventoryStatus::lowStock)},
                                        {tr(u"Out of Stock"_qs, u"غير متوفر"_qs), ReportSummaryRow::Tone::green,
                                         status(InventoryStatus::outOfStock)}},
                                       content);
    strip->setObjectName(u"inventoryReportCounts"_qs);
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, theme.colorScheme.surfaceContainerHighest);
    strip->setPalette(stripPalette);
    // follow() writes into these labels by position, so the cells above must stay in the order
    // total, in stock, low, out.
    m_counts = strip->values();
    const int side = int(ResponsiveContext::contentPadding(this));
    column->addWidget(strip);

    m_body = new QStackedWidget(content);
    m_model = new QStandardItemModel(this);
    m_tree = new QTreeView(m_body);
    m_tree->setObjectName(u"inventoryReportTree"_qs);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // setItemDelegate() does not take ownership, so the tree is made the delegate's parent to have
    // it deleted with the tree.
    m_tree->setItemDelegate(new InventoryItemDelegate(m_tree));
    // Qt then measures one row and reuses its height, so the delegate must give product and
    // variant rows the same height.
    m_tree->setUniformRowHeights(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // The click handler below already opens and closes a product; the tree's own double-click
    // toggle would work against it.
    m_tree->setExpandsOnDoubleClick(false);
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (m_model->hasChildren(index))
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
    });
    m_empty = new VEmptyState(tr(u"No products found"_qs, u"لا توجد منتجات"_qs), m_body);
    m_empty->setObjectName(u"inventoryReportEmpty"_qs);
    m_empty->setDsIcon(VIcons::inventory);
    m_empty->setTone(VEmptyTone::neutral);
    m_body->addWidget(m_tree);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    m_frame = new ServerReportFrame(u"inventoryReport"_qs, tr(u"Inventory Report"_qs, u"تقرير المخزون"_qs), content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setOnFetchAgain([this] { m_report.invalidate(); });

    // The status chips, scrolling sideways on a narrow window.
    auto *chips = new QWidget(this);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(side, 8, side, 8);
    chipRow->setSpacing(8);
    const QString labels[] = {tr(u"All"_qs, u"الكل"_qs), tr(u"In Stock"_qs, u"متوفر"_qs),
                              tr(u"Low Stock"_qs, u"مخزون منخفض"_qs), tr(u"Out of Stock"_qs, u"غير متوفر"_qs)};
    const QString current = scope.service<ReportState>().kept<InventoryStatusFilter>().value();
    for (std::size_t i = 0; i < statusValues().size(); ++i) {
        const QString value = statusValues()[i];
        auto *chip = new VChip(labels[i], value == current, chips);
        chip->setObjectName(u"inventoryReportChip:"_qs + (value.isEmpty() ? u"all"_qs : value));
        connect(chip, &VChip::clicked, this, [this, value] { setStatus(value); });
        chipRow->addWidget(chip);
        m_chips.push_back(chip);
    }
    chipRow->addStretch(1);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(u"inventoryReportChips"_qs);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Read only after the chips are in the row, since the size hint comes from them.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 4);
    m_frame->addHeader(chipScroll);

    // Connected before read(), so a change signalled during the read is not missed. The direct
    // follow() shows what the entry already holds, even when no signal comes.
    connect(&m_report, &KeptReportEntry::changed, this, &InventoryReportScreen::follow);
    m_report.read();
    follow();
}

// Hides QObject::tr() and picks between two texts given at the call, so these strings do not pass
// through Qt's translation files.
QString InventoryReportScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Finds the status by its position in statusValues() and returns the chip at that index, or
// nullptr for a status that is not listed.
VChip *InventoryReportScreen::chip(const QString &status) const
{
    for (std::size_t i = 0; i < statusValues().size(); ++i)
        if (statusValues()[i] == status)
            return m_chips[i];
    return nullptr;
}

// The status is stored before the report is reset, so whatever reads the filter in answer to the
// reset already sees the new one.
void InventoryReportScreen::setStatus(const QString &status)
{
    // Selecting the chip already selected asks again too.
    m_scope.service<ReportState>().kept<InventoryStatusFilter>().set(status);
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(statusValues()[i] == status);
    m_report.reset();
}

// Chips are set from the kept filter and not from the last click, so they also match a status
// stored elsewhere. Without a value the method stops after the frame, and the counts and rows from
// the last value stay as they were.
void InventoryReportScreen::follow()
{
    const QString current = m_scope.service<ReportState>().kept<InventoryStatusFilter>().value();
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(statusValues()[i] == current);
    m_frame->follow(m_report);
    if (!m_report.value())
        return;
    const InventoryReportData &data = *m_report.value();
    // Same order as the strip's cells: figures[2], the low stock count, goes to m_counts[2].
    const qint64 figures[] = {data.totalProducts, data.inStock, data.lowStock, data.outOfStock};
    for (std::size_t i = 0; i < 4; ++i)
        m_counts[i]->setText(QString::number(figures[i]));
    // Clearing resets the model, so products the user had opened are closed again after each
    // refill.
    m_model->clear();
    for (const InventoryItem &item : data.items)
        m_model->appendRow(InventoryItemDelegate::rowOf(item));
    // The cast gives both branches one type, as VEmptyState and QTreeView pointers have no common
    // type of their own in a conditional.
    m_body->setCurrentWidget(data.items.empty() ? static_cast<QWidget *>(m_empty) : m_tree);
}
