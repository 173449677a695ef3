/*
 * Turns one set of aging figures into either an empty state or a tinted grand-total card over a
 * table. AgingTableModel keeps its own copy of the figures and answers the view from it, with the
 * totals as one extra row after the contacts. NameColumnFill watches the table's viewport and
 * gives the name column the spare width. Nothing is updated in place: new figures, or another
 * language, need a new view.
 */
#include "features/reports/ui/widgets/aging_content_view.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The literals are UTF-8, so both go through fromUtf8(); the Arabic would be garbled if read as
// Latin-1.
QString pairText(bool rtl, const char *english, const char *arabic)
{
    return rtl ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
}

// Gives the names' column what the figures leave, never less than `least`: the table fills a wide
// frame, and a narrow one scrolls sideways.
class NameColumnFill : public QObject
{
public:
    // The table is the parent, so the filter lives exactly as long as the table it points to. It
    // watches the viewport because that width already leaves out a vertical scroll bar.
    NameColumnFill(QTableView *table, int least) : QObject(table), m_table(table), m_least(least)
    {
        table->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            QHeaderView *header = m_table->horizontalHeader();
            int figures = 0;
            for (int i = 0; i < header->count(); ++i)
                if (i != AgingTableModel::name)
                    figures += header->sectionSize(i);
            // With least at 144 and figure columns adding up to 450, a viewport of 800 gives the
            // names 350. A viewport of 500 would leave only 50, so the names keep 144 and the
            // table, now 594 wide, scrolls sideways.
            header->resizeSection(AgingTableModel::name, std::max(m_least, m_table->viewport()->width() - figures));
        }
        // The resize is only observed; returning false lets the viewport handle it as usual.
        return false;
    }

private:
    QTableView *m_table;
    int m_least;
};

} // namespace

AgingTableModel::AgingTableModel(AgingReportData data, bool rtl, QObject *parent)
    : QAbstractTableModel(parent), m_data(std::move(data)), m_rtl(rtl)
{
}

int AgingTableModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the totals, present even without contacts. The table is flat, so a valid
    // parent has no children.
    return parent.isValid() ? 0 : int(m_data.entries.size()) + 1;
}

int AgingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QString AgingTableModel::amountText(double value)
{
    // Amounts that would round to zero are set to zero first; otherwise -0.004 would print as
    // "-0.00".
    return QString::number(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

QVariant AgingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool totals = index.row() == int(m_data.entries.size());
    const int column = index.column();
    // Null in the totals row alone, so each use of entry below has to be guarded by totals.
    const AgingEntry *entry = totals ? nullptr : &m_data.entries[std::size_t(index.row())];
    // Indexed by Column, so the order must be that of the enum. The leading 0 fills the place of
    // the name column: days61To90 is 3 and picks the fourth value.
    const double amounts[] = {0,
                              totals ? m_data.currentTotal : entry->current,
                              totals ? m_data.days31To60Total : entry->days31To60,
                              totals ? m_data.days61To90Total : entry->days61To90,
                              totals ? m_data.over90Total : entry->over90,
                              totals ? m_data.grandTotal : entry->total};
    const double amount = amounts[column];
    switch (role) {
    case Qt::DisplayRole:
        if (column == name)
            return totals ? pairText(m_rtl, "Total", "الإجمالي") : entry->contactName;
        // A contact's empty or negative bucket reads "-"; the totals and the contact's total
        // show their figure whatever it is.
        if (!totals && column != total && amount <= 0)
            return u"-"_qs;
        return amountText(amount);
    case Qt::TextAlignmentRole:
        // Passed as an int, a form in which views accept an alignment. Leading turns to the
        // right-hand side in a right-to-left layout.
        return int((column == name ? Qt::AlignLeading : Qt::AlignCenter) | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font = QApplication::font();
        // The test for totals comes first, so the whole last row is bold, its name cell included.
        // In a contact's row the total is bold, the name normal and the buckets medium.
        font.setWeight(totals || column == total ? QFont::Bold : column == name ? QFont::Normal : QFont::Medium);
        return font;
    }
    case Qt::ForegroundRole:
        // The oldest bucket is red in the totals row as well, while the two middle buckets are
        // coloured for contacts only. Zero and negative amounts keep the default colour, which the
        // empty value returned below stands for.
        if (column == over90 && amount > 0)
            return QBrush(AppColors::danger);
        if (!totals && (column == days31To60 || column == days61To90) && amount > 0)
            return QBrush(AppColors::warnDeep);
        return {};
    case Qt::BackgroundRole:
        return totals ? QVariant(QBrush(AppColors::withOpacity(AppColors::muted, 0.12))) : QVariant();
    case Qt::ToolTipRole:
        // Long names are cut with an ellipsis in the table, and the tooltip gives them in full.
        return column == name && !totals ? QVariant(entry->contactName) : QVariant();
    default:
        return {};
    }
}

QVariant AgingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::FontRole) {
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole)
        return int((section == name ? Qt::AlignLeading : Qt::AlignCenter) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case name:
        return pairText(m_rtl, "Name", "الاسم");
    case current:
        return pairText(m_rtl, "Current\n(0-30)", "جاري (0-30)");
    case days31To60:
        return u"31-60"_qs;
    case days61To90:
        return u"61-90"_qs;
    case over90:
        return u"90+"_qs;
    case total:
        return pairText(m_rtl, "Total", "الإجمالي");
    default:
        return {};
    }
}

AgingContentView::AgingContentView(const AgingReportData &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"agingContent"_qs);
    const bool rtl = ResponsiveContext::isRtl(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (data.entries.empty()) {
        auto *empty = new VEmptyState(pairText(rtl, "No data available", "لا توجد بيانات"), this);
        empty->setObjectName(u"agingEmpty"_qs);
        empty->setDsIcon(VIcons::check);
        column->addWidget(empty, 1);
        return;
    }

    const bool receivables = data.type == AgingType::receivables;
    const QColor tint = receivables ? AppColors::info : AppColors::warn;
    auto *card = new QWidget(this);
    card->setObjectName(u"agingGrandTotal"_qs);
    // Makes a plain QWidget paint the background and border from its style sheet.
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background off the labels inside the card. The colours
    // are written with their alpha, since the short #rrggbb form would drop the opacity and give a
    // solid tint.
    card->setStyleSheet(u"#agingGrandTotal { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs.arg(
        AppColors::withOpacity(tint, 0.10).name(QColor::HexArgb),
        AppColors::withOpacity(tint, 0.35).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    auto *icon = new QLabel(card);
    icon->setPixmap(VIcon::toPixmap(receivables ? VIcons::cash : VIcons::invoice, 28, tint, devicePixelRatioF()));
    row->addWidget(icon);
    auto *figures = new QVBoxLayout;
    auto *caption =
        new VText(pairText(rtl, "Total Outstanding", "إجمالي المستحقات"), AppTextStyle::sans(12, 500), card);
    caption->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    figures->addWidget(caption);
    auto *grand = new VText(AgingTableModel::amountText(data.grandTotal), AppTextStyle::sans(22, 700, tint), card);
    grand->setObjectName(u"agingGrandTotalValue"_qs);
    figures->addWidget(grand);
    row->addLayout(figures, 1);
    auto *counts = new QVBoxLayout;
    auto *count = new VText(QString::number(data.entries.size()), AppTextStyle::sans(20, 700, tint), card);
    count->setObjectName(u"agingContactCount"_qs);
    counts->addWidget(count, 0, Qt::AlignTrailing);
    auto *kind = new VText(receivables ? pairText(rtl, "Customers", "العملاء") : pairText(rtl, "Suppliers", "الموردون"),
                           AppTextStyle::sans(12, 500), card);
    kind->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    counts->addWidget(kind, 0, Qt::AlignTrailing);
    row->addLayout(counts);
    column->addWidget(card);

    auto *table = new QTableView(this);
    table->setObjectName(u"agingTable"_qs);
    // A view does not take ownership of its model, so the table is made its parent to have both
    // deleted together.
    table->setModel(new AgingTableModel(data, rtl, table));
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Half the gap goes on each side of a cell: 24 gives 12 px of padding and a least name width
    // of 144, while 16 gives 8 px and 136.
    const int gap = ResponsiveContext::isTablet(parent) ? 24 : 16;
    QHeaderView *header = table->horizontalHeader();
    header->setMinimumHeight(44);
    // The figure columns follow their contents. The name column is then set apart as Fixed, which
    // stops the header from measuring it and lets the width set from code stand; NameColumnFill
    // relies on that.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AgingTableModel::name, QHeaderView::Fixed);
    header->resizeSection(AgingTableModel::name, 120 + gap);
    new NameColumnFill(table, 120 + gap);
    table->setStyleSheet(
        u"QTableView::item { padding: 0 %1px; } QHeaderView::section { padding: 4px %1px; }"_qs.arg(gap / 2));
    column->addWidget(table, 1);
}
