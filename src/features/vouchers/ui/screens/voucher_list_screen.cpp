/*
 * Builds the voucher list page and keeps its widgets in step with three sources: the shared
 * filters, the stored view mode and the list model. Chips and the search field only write to the
 * filters, and the filters' change signal then marks the matching chips. Model signals choose
 * which page is visible, and once the rows show, the card cell is worked out again from the
 * viewport width. The same calculation runs when the screen is resized, shown or switched to
 * another view mode. Cards and menu tiles leave the screen through the router.
 */
#include "features/vouchers/ui/screens/voucher_list_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/vouchers/providers/voucher_list_filters.h"
#include "features/vouchers/providers/voucher_list_model.h"
#include "features/vouchers/ui/widgets/voucher_card_delegate.h"
#include "features/vouchers/ui/widgets/voucher_filter_chip.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Turns a 0xRRGGBB number into an opaque colour, so 0xF59E0B becomes red 245, green 158, blue 11.
QColor hex(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// Wraps a row of chips so that a row wider than the screen scrolls sideways instead of forcing the
// window wider. The row must already hold its chips, because the height is taken once from its
// size hint. The scroll area takes ownership of the row.
QScrollArea *chipRow(QWidget *row, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A narrow row is stretched to the full width, which lets its trailing stretch keep the chips
    // at the leading edge.
    area->setWidgetResizable(true);
    area->setWidget(row);
    area->setFixedHeight(row->sizeHint().height());
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns background filling on for the widget it receives, so this has
    // to come after that call or the row would paint its own background.
    row->setAutoFillBackground(false);
    return area;
}
} // namespace

// The initialisers depend on the member order in the header: the modes must be bound before the
// view mode action uses them, and the model must exist before the delegate that refers to it.
// Filters and modes are references to services of the scope, so they must stay valid for as long
// as the screen lives.
VoucherListScreen::VoucherListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_filters(scope.service<VoucherListFilters>()),
      m_modes(scope.service<ListViewModeStore>()), m_model(new VoucherListModel(scope, this)),
      m_delegate(new VoucherCardDelegate(*m_model, this)),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_search(new VSearchBar(new VTextController(this), this)),
      m_searchToggle(new VIconButton(VIcons::search, QString(), VButtonVariant::ghost, this)),
      m_viewMode(new ListViewModeAction(m_modes, QString::fromLatin1(screenKey), ListViewModeInfo::offered(), this)),
      m_list(new QListView(this)), m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("voucherListScreen"));
    auto tr = [this](const QString &en, const QString &ar) { return VoucherLooks::pick(this, en, ar); };
    const int side = int(ResponsiveContext::contentPadding(this));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(side, 12, side - 4, 0);
    m_title->setObjectName(QStringLiteral("voucherListTitle"));
    m_title->setText(tr(u"Voucher List"_qs, u"قائمة القيود"_qs));
    m_title->setMaxLines(1);
    m_search->setObjectName(QStringLiteral("voucherSearchBar"));
    m_search->setHint(tr(u"Search"_qs, u"بحث"_qs));
    bar->addWidget(m_title, 1);
    bar->addWidget(m_search, 1);
    m_viewMode->setObjectName(QStringLiteral("voucherViewMode"));
    bar->addWidget(m_viewMode);
    m_searchToggle->setObjectName(QStringLiteral("voucherSearchToggle"));
    m_searchToggle->setOnPressed([this] { setSearchOpen(!m_searchOpen); });
    bar->addWidget(m_searchToggle);
    column->addLayout(bar);
    column->addWidget(buildChips());

    m_list->setObjectName(QStringLiteral("voucherCards"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    // The view may measure one item and reuse that size for the others. This holds because
    // relayout gives the delegate a single cell size for the whole list.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport width independent of the number of vouchers,
    // so the cell computed from that width still fits after rows come or go.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, &VoucherListScreen::openVoucher);
    connect(m_list, &QListView::activated, this, &VoucherListScreen::openVoucher);

    auto *listPage = new QWidget(this);
    auto *listColumn = new QVBoxLayout(listPage);
    // The 5 pixels taken off each side are half of the 10-pixel gap that relayout counts into a
    // cell in the modes other than compact.
    listColumn->setContentsMargins(side - 5, 0, side - 5, 0);
    listColumn->addWidget(m_list);
    // Loading, failed, empty, or the cards. The pages sit in a holder of their own: the stack
    // raises the page it shows, which must not lift it over the floating add button.
    m_states = new VListStates(QStringLiteral("voucherList"), listPage, this);
    // Retry and the refresh shortcut below both end in the same model reload.
    m_states->setOnRetry([this] { m_model->reload(); });
    m_states->emptyState()->setTitle(tr(u"No vouchers found"_qs, u"لا توجد قيود"_qs));
    m_states->emptyState()->setDsIcon(VIcons::invoice);
    column->addWidget(m_states, 1);

    m_add->setObjectName(QStringLiteral("voucherAddButton"));
    m_add->setTooltip(AppLocalizations::lookup(VoucherLooks::english(this) ? u"en"_qs : u"ar"_qs).newVoucher());
    m_add->setOnPressed([this] { openMenu(); });

    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while the focus is in this screen or one of its children, so other
    // pages in the same window do not reload this list.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { m_model->reload(); });

    // Both signals lead to the same method, since either a new status or a new set of rows can
    // change which page has to be visible. The states widget must exist by now, because
    // refreshState uses it unchecked.
    connect(m_model, &VoucherListModel::statusChanged, this, &VoucherListScreen::refreshState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &VoucherListScreen::refreshState);
    connect(&m_filters, &VoucherListFilters::changed, this, &VoucherListScreen::refreshChips);
    // Text changes count only while the field is open. This lets the code fill or clear the field
    // without the change being written to the filters a second time.
    connect(m_search, &VSearchBar::changed, this, [this](const QString &text) {
        if (m_searchOpen)
            m_filters.setSearch(text);
    });
    // The store reports changes by screen key, so changes made for other screens are skipped.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            relayout();
    });

    // A search kept from an earlier visit still narrows the list, so the field opens showing it.
    m_search->controller()->setText(m_filters.search());
    // This runs after the text is set. While the field still counts as closed, restoring the kept
    // text does not write it back to the filters. With no kept search the call takes the closing
    // path, which leaves an empty search empty.
    setSearchOpen(!m_filters.search().isEmpty());
    refreshChips();
    refreshState();
}

VoucherListScreen::~VoucherListScreen() = default;

// Builds two rows of chips, types above statuses, and records each chip under its key so that
// refreshChips and the lookup methods can find it. No chip is marked here; the constructor calls
// refreshChips afterwards.
QWidget *VoucherListScreen::buildChips()
{
    auto tr = [this](const QString &en, const QString &ar) { return VoucherLooks::pick(this, en, ar); };
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *rows = new QWidget(this);
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The row is created without a parent and filled before chipRow wraps it, since chipRow reads
    // its height and then hands it to the scroll area.
    auto makeRow = [&](auto fill) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(side, 0, side, 0);
        line->setSpacing(8);
        fill(row, line);
        line->addStretch(1);
        column->addWidget(chipRow(row, rows));
    };
    makeRow([&](QWidget *row, QHBoxLayout *line) {
        // A click does not select the chip itself. It sets the filter, and the resulting change
        // signal updates the whole row. The key "all" stands for no filter and is stored as
        // nullopt, while "RV" is stored as it is.
        auto add = [&](const QString &key, const QString &label, std::optional<QColor> accent) {
            auto *chip = new VoucherFilterChip(
                label, accent,
                [this, key] { m_filters.setType(key == u"all" ? std::nullopt : std::optional<QString>(key)); }, row);
            chip->setObjectName(u"voucherTypeChip:"_qs + key);
            m_typeChips[key] = chip;
            line->addWidget(chip);
        };
        add(u"all"_qs, tr(u"View All"_qs, u"عرض الكل"_qs), std::nullopt);
        for (const QString &code : {u"RV"_qs, u"PV"_qs, u"JV"_qs, u"CV"_qs})
            add(code, VoucherLooks::type(code, VoucherLooks::english(this), Brightness::Light).label,
                VoucherLooks::typeAccent(code));
    });
    makeRow([&](QWidget *row, QHBoxLayout *line) {
        // Works like the type row but sets the status filter, so one type and one status can be
        // active together.
        auto add = [&](const QString &key, const QString &label, std::optional<QColor> accent) {
            auto *chip = new VoucherFilterChip(
                label, accent,
                [this, key] { m_filters.setStatus(key == u"all" ? std::nullopt : std::optional<QString>(key)); }, row);
            chip->setObjectName(u"voucherStatusChip:"_qs + key);
            m_statusChips[key] = chip;
            line->addWidget(chip);
        };
        add(u"all"_qs, tr(u"View All"_qs, u"عرض الكل"_qs), std::nullopt);
        add(u"draft"_qs, tr(u"Draft"_qs, u"مسودة"_qs), hex(0xF59E0B));
        add(u"approved"_qs, tr(u"Approved"_qs, u"معتمد"_qs), hex(0x22C55E));
        add(u"reversed"_qs, tr(u"Reversed"_qs, u"معكوس"_qs), hex(0x64748B));
    });
    return rows;
}

// Returns null for a key that has no chip, so callers must check. The lookup uses find, because
// operator[] would insert an empty entry that refreshChips would later dereference.
VoucherFilterChip *VoucherListScreen::typeChip(const QString &key) const
{
    const auto it = m_typeChips.find(key);
    return it == m_typeChips.end() ? nullptr : it->second;
}

VoucherFilterChip *VoucherListScreen::statusChip(const QString &key) const
{
    const auto it = m_statusChips.find(key);
    return it == m_statusChips.end() ? nullptr : it->second;
}

// Marks the chip whose key equals the current filter and unmarks the others. A missing filter is
// read as "all", the reverse of what the chip clicks store. A filter value without a chip leaves
// its row with nothing marked.
void VoucherListScreen::refreshChips()
{
    const QString type = m_filters.type().value_or(u"all"_qs);
    for (auto &[key, chip] : m_typeChips)
        chip->setSelected(key == type);
    const QString status = m_filters.status().value_or(u"all"_qs);
    for (auto &[key, chip] : m_statusChips)
        chip->setSelected(key == status);
}

// Swaps the title for the search field or back. Closing also drops the search, so the list is not
// narrowed by text the user can no longer see.
void VoucherListScreen::setSearchOpen(bool open)
{
    // The flag is set first because the search handler reads it. On closing, clearing the field is
    // then ignored there, and the filter is cleared once by the last line.
    m_searchOpen = open;
    m_title->setVisible(!open);
    m_search->setVisible(open);
    m_searchToggle->setDsIcon(open ? VIcons::close : VIcons::search);
    if (open) {
        m_search->setFocus();
        return;
    }
    m_search->controller()->setText(QString());
    m_filters.setSearch(QString());
}

// Lets the states widget pick the page from the model. The cards are laid out only when their page
// is the one shown.
void VoucherListScreen::refreshState()
{
    if (m_states->follow(*m_model) == View::rows)
        relayout();
}

QSize VoucherListScreen::cellSize() const
{
    return m_delegate->cell();
}

// Computes one cell for the current mode, hands it to the delegate and has the view place the
// cards again. The cell includes the gap, so the view's own spacing stays 0.
void VoucherListScreen::relayout()
{
    const ListViewMode mode = m_modes.mode(QString::fromLatin1(screenKey));
    // One pixel is held back so that the cells of a line stay narrower than the viewport and do
    // not wrap early. The floor of 120 keeps the sizes positive while the view has no real width
    // yet.
    const int width = std::max(120, m_list->viewport()->width() - 1);
    QSize cell;
    int spacing = 10;
    switch (mode) {
    case ListViewMode::grid2:
        cell = QSize(width / 2, 0);
        // The ratio applies to the card without its gap. With a width of 400 the cell is 200 wide,
        // the card 190, and 190 / 1.3 gives 146, so the cell is 156 high.
        cell.setHeight(int((cell.width() - spacing) / 1.3) + spacing);
        break;
    case ListViewMode::grid3:
        cell = QSize(width / 3, 0);
        // With a width of 400 the cell is 133 wide and the card 123; 123 / 1.05 gives 117, so the
        // cell is 127 high.
        cell.setHeight(int((cell.width() - spacing) / 1.05) + spacing);
        break;
    case ListViewMode::compact:
        spacing = 4;
        cell = QSize(width, VoucherCardDelegate::rowCardHeight + spacing);
        break;
    default:
        cell = QSize(width, VoucherCardDelegate::rowCardHeight + spacing);
        break;
    }
    const bool grid = mode == ListViewMode::grid2 || mode == ListViewMode::grid3;
    // Both grids and compact are passed on unchanged; any other mode reaches the delegate as list,
    // matching the default case above.
    m_delegate->setCell(cell, spacing, grid ? mode : (mode == ListViewMode::compact ? mode : ListViewMode::list));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

void VoucherListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The viewport may not have its final width while the screen is hidden, so the cell is computed
// again on showing.
void VoucherListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

// An invalid index or a row without an id gives an empty string and opens nothing. The same holds
// when no router is found for this screen.
void VoucherListScreen::openVoucher(const QModelIndex &index)
{
    const QString id = index.data(VoucherListModel::IdRole).toString();
    if (id.isEmpty())
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
}

// Builds the sheet with the ways to create a voucher. Each tile closes the sheet first and then
// pushes its route.
void VoucherListScreen::openMenu()
{
    const bool english = VoucherLooks::english(this);
    const AppLocalizations &m = AppLocalizations::lookup(english ? u"en"_qs : u"ar"_qs);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("voucherMenu"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(4);
    auto *title = new VText(m.newVoucher(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), content);
    title->setObjectName(QStringLiteral("voucherMenuTitle"));
    column->addWidget(title);
    column->addSpacing(8);
    // The sheet can outlive the screen, so the tiles hold a guarded pointer and check it before
    // looking for the router.
    QPointer<VoucherListScreen> self(this);
    auto entry = [&](const QString &name, const QString &label, const QString &subtitle, const QColor &color,
                     VIconData icon, const QString &route) {
        auto *tile = new QPushButton(content);
        tile->setObjectName(u"voucherMenu:"_qs + name);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(60);
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        auto *iconBox = new QLabel(tile);
        iconBox->setFixedSize(40, 40);
        iconBox->setAlignment(Qt::AlignCenter);
        // The colour is written with its alpha part, because the default name of a QColor leaves
        // it out and the tint would become solid.
        iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                   .arg(AppColors::withOpacity(color, 0.15).name(QColor::HexArgb)));
        iconBox->setPixmap(VIcon::toPixmap(icon, 22, color, devicePixelRatioF()));
        line->addWidget(iconBox);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), tile));
        auto *sub = new VText(subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), tile);
        sub->setThemedColor(AppColors::muted, AppColors::darkInk2);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        // Everything is captured by value, since the locals of openMenu are gone by the time a
        // tile is clicked.
        connect(tile, &QPushButton::clicked, tile, [self, content, route] {
            VSheet::closeHolding(content);
            if (!self)
                return;
            if (Router *router = Router::of(self))
                (void)router->pushNamed(route);
        });
        column->addWidget(tile);
    };
    entry(u"quick-receipt"_qs, m.quickReceipt(), m.quickReceiptDesc(), hex(0x22C55E), VIcons::arrowDown,
          u"quick-receipt"_qs);
    entry(u"quick-payment"_qs, m.quickPayment(), m.quickPaymentDesc(), hex(0xEF4444), VIcons::arrowUp,
          u"quick-payment"_qs);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("voucherMenuDivider"));
    column->addWidget(divider);
    entry(u"journal-entry"_qs, m.journalEntry(), m.voucherItems(), hex(0x3B82F6), VIcons::exchange,
          u"journal-entry"_qs);
    // The content was created without a parent and so could not inherit the screen's direction; it
    // is copied to keep right-to-left menus mirrored.
    content->setLayoutDirection(layoutDirection());
    VSheet::open(this, content, 0.5);
}
