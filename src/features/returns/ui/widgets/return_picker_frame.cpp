/*
 * Holds the list, the empty text and the single choice of a picker together. A picker hands
 * setRows a row count and an optional test; the model resets, and the stack then shows the list,
 * or the empty text for a count of 0. Typing only emits searchChanged, so a picker has to call
 * setRows again to narrow the list. Clicks and keyboard activation both end in pickRow, which
 * calls the picker's choose and then closes the sheet.
 */
#include "features/returns/ui/widgets/return_picker_frame.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

class ReturnPickerFrame::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(int count, std::function<bool(int)> enabled)
    {
        // The count and the test change inside one reset, so the view never pairs the new count
        // with the old test. The reset also drops the view's current row and selection.
        beginResetModel();
        m_count = count;
        m_enabled = std::move(enabled);
        endResetModel();
    }
    // The range is checked before the test runs, so a picker's test only sees listed rows: with 3
    // rows, -1 and 3 are refused without asking it.
    bool isEnabled(int row) const { return row >= 0 && row < m_count && (!m_enabled || m_enabled(row)); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    // The model has no content to give; a delegate must take what it paints from the picker, by
    // row number.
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

ReturnPickerFrame::ReturnPickerFrame(const QString &title, bool searchable, const QString &emptyText,
                                     QWidget *parent)
    : QWidget(parent), m_pages(new QStackedWidget(this)), m_list(new QListView(m_pages)),
      m_empty(new QLabel(m_pages)), m_model(new Model(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, 4, sideMargin, 8);
    column->setSpacing(12);
    if (!title.isEmpty()) {
        m_title = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), this);
        m_title->setObjectName(QStringLiteral("returnPickerTitle"));
        column->addWidget(m_title);
    }
    if (searchable) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("returnPickerSearch"));
        m_search->setPlaceholderText(ResponsiveContext::localized(parent, u"Search"_qs, u"بحث"_qs));
        m_search->setClearButtonEnabled(true);
        m_search->setMinimumHeight(44);
        m_search->addAction(VIcon::toIcon(VIcons::search, AppTheme::of(parent).mode.text2),
                            QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::textChanged, this, &ReturnPickerFrame::searchChanged);
        column->addWidget(m_search);
    }

    m_list->setObjectName(QStringLiteral("returnPickerList"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that size for all of them, so a delegate must give every
    // row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    m_pages->addWidget(m_list);

    m_empty->setObjectName(QStringLiteral("returnPickerEmpty"));
    m_empty->setText(emptyText);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(120);
    m_pages->addWidget(m_empty);
    m_pages->setCurrentWidget(m_empty);
    column->addWidget(m_pages, 1);
}

ReturnPickerFrame::~ReturnPickerFrame() = default;

bool ReturnPickerFrame::showsEmpty() const
{
    return m_pages->currentWidget() == m_empty;
}

int ReturnPickerFrame::rowCount() const
{
    return m_model->rowCount();
}

bool ReturnPickerFrame::isRowEnabled(int row) const
{
    return m_model->isEnabled(row);
}

void ReturnPickerFrame::pickRow(int row)
{
    // One click can raise both clicked and activated on platforms where a single click activates.
    // The flag is set before choose runs and is not cleared, so a frame yields at most one choice.
    if (m_chosen || !isRowEnabled(row))
        return;
    m_chosen = true;
    choose(row);
    VSheet::closeHolding(this);
}

void ReturnPickerFrame::setRowDelegate(QAbstractItemDelegate *delegate)
{
    // The view does not take ownership of the delegate, so the picker must give it a parent.
    m_list->setItemDelegate(delegate);
}

void ReturnPickerFrame::setRows(int count, std::function<bool(int)> enabled)
{
    m_model->setRows(count, std::move(enabled));
    m_pages->setCurrentWidget(count == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

void ReturnPickerFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_search)
        m_search->setFocus();
}
