/*
 * Builds a picker's body: an optional title and search field above a stack that shows the progress
 * bar, the list or the empty page, one at a time. Rows come in through setRows() or setRowModel(),
 * and both end in showRows(), which picks the list or the empty page by the row count. Typing only
 * emits searchChanged() and leaves the rows as they are. Clicks and keyboard activation meet in
 * pickRow(), which passes the row to choose() once and then closes the sheet.
 */
#include "shared/widgets/v_picker_frame.h"

#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

// Holds a count and a predicate but no content: data() is always empty, so whatever a row shows
// has to come from the delegate.
class VPickerFrame::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(int count, std::function<bool(int)> enabled)
    {
        // Count and predicate change together inside one reset, so the view never pairs the new
        // count with the old predicate.
        beginResetModel();
        m_count = count;
        m_enabled = std::move(enabled);
        endResetModel();
    }
    // The range check comes first, so the predicate is never asked about a row that is not listed.
    // An empty predicate enables every row in range.
    bool isEnabled(int row) const { return row >= 0 && row < m_count && (!m_enabled || m_enabled(row)); }

    // Rows have no children, which keeps the model a flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // A row that may not be chosen takes no click and no keyboard selection.
        return isEnabled(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    int m_count = 0;
    std::function<bool(int)> m_enabled;
};

VPickerFrame::VPickerFrame(const Options &options, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_pages(new QStackedWidget(this)),
      m_loading(new QWidget(m_pages)), m_list(new QListView(m_pages)), m_emptyPage(new QWidget(m_pages)),
      m_empty(new QLabel(m_emptyPage)), m_model(new Model(this))
{
    const QString &prefix = options.namePrefix;
    m_column->setContentsMargins(sideMargin, 4, sideMargin, 8);
    m_column->setSpacing(options.spacing);
    if (!options.title.isEmpty()) {
        AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {});
        // A titleWeight of 0 keeps the weight that titleMedium brings.
        if (options.titleWeight)
            style = style.withWeight(options.titleWeight);
        m_title = new VText(options.title, style, this);
        m_title->setObjectName(prefix + QStringLiteral("Title"));
        m_column->addWidget(m_title);
    }
    if (options.searchable) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(prefix + QStringLiteral("Search"));
        m_search->setPlaceholderText(options.searchHint.isEmpty()
                                         ? ResponsiveContext::localized(parent, u"Search"_qs, u"بحث"_qs)
                                         : options.searchHint);
        m_search->setClearButtonEnabled(true);
        m_search->setMaxLength(SearchText::maxLength);
        m_search->setMinimumHeight(44);
        m_search->addAction(VIcon::toIcon(VIcons::search, AppTheme::of(parent).mode.text2), QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::textChanged, this, &VPickerFrame::searchChanged);
        m_column->addWidget(m_search);
    }

    auto *loadingColumn = new QVBoxLayout(m_loading);
    auto *progress = new QProgressBar(m_loading);
    progress->setObjectName(prefix + QStringLiteral("Loading"));
    // Equal ends put the bar in Qt's busy mode, which shows activity without a known total.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 4);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);

    m_list->setObjectName(prefix + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view may measure one row and use its size for all, so a delegate must give every row the
    // same height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    // Where the platform activates on a single click, one click emits both signals; m_chosen in
    // pickRow() keeps that to one choice.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    m_pages->addWidget(m_list);

    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    m_empty->setObjectName(prefix + QStringLiteral("Empty"));
    m_empty->setText(options.emptyText);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(120);
    emptyColumn->addWidget(m_empty);
    m_pages->addWidget(m_emptyPage);
    // Until rows are set or setLoading() is called, the frame shows the empty page.
    m_pages->setCurrentWidget(m_emptyPage);
    m_column->addWidget(m_pages, 1);
}

VPickerFrame::~VPickerFrame() = default;

bool VPickerFrame::showsEmpty() const
{
    return m_pages->currentWidget() == m_emptyPage;
}

bool VPickerFrame::isLoading() const
{
    return m_pages->currentWidget() == m_loading;
}

int VPickerFrame::rowCount() const
{
    // Asks the list's current model, not m_model, so the answer also holds after setRowModel().
    return m_list->model()->rowCount();
}

bool VPickerFrame::isRowEnabled(int row) const
{
    const QModelIndex index = m_list->model()->index(row, 0);
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled);
}

void VPickerFrame::pickRow(int row)
{
    if (m_chosen || !isRowEnabled(row))
        return;
    // Set before choose(), so a further signal arriving during that call is ignored. Nothing sets
    // it back: one frame serves one choice.
    m_chosen = true;
    choose(row);
    VSheet::closeHolding(this);
}

void VPickerFrame::setRowDelegate(QAbstractItemDelegate *delegate)
{
    // The view does not take ownership of the delegate, so it has to be kept alive elsewhere, for
    // instance by a parent.
    m_list->setItemDelegate(delegate);
}

void VPickerFrame::setRows(int count, std::function<bool(int)> enabled)
{
    m_model->setRows(count, std::move(enabled));
    showRows();
}

void VPickerFrame::setRowModel(QAbstractItemModel *model)
{
    m_list->setModel(model);
    // Only resets are followed. A model that goes between no rows and some rows has to announce it
    // with a reset for the page to switch.
    connect(model, &QAbstractItemModel::modelReset, this, &VPickerFrame::showRows);
    // A model that already holds rows lists them now, not only after its next reset.
    showRows();
}

// This also ends the loading state, since it replaces whichever page is current.
void VPickerFrame::showRows()
{
    m_pages->setCurrentWidget(rowCount() == 0 ? m_emptyPage : static_cast<QWidget *>(m_list));
}

void VPickerFrame::setLoading()
{
    m_pages->setCurrentWidget(m_loading);
}

void VPickerFrame::setEmptyText(const QString &text)
{
    m_empty->setText(text);
}

void VPickerFrame::setEmptyWidget(QWidget *widget)
{
    auto *column = static_cast<QVBoxLayout *>(m_emptyPage->layout());
    // The label is hidden, not deleted, so setEmptyText() and emptyLabel() still have a valid
    // object. The stretches on both sides centre the widget vertically.
    m_empty->hide();
    column->addStretch(1);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void VPickerFrame::addAboveList(QWidget *widget)
{
    // Inserting at the stack's own index pushes the stack down. With a title at 0, a search field
    // at 1 and the stack at 2, the widget takes 2 and the stack moves to 3, so a later widget
    // lands below an earlier one.
    m_column->insertWidget(m_column->indexOf(m_pages), widget);
}

void VPickerFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_search)
        m_search->setFocus();
}
