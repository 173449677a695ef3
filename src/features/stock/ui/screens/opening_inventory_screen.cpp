/*
 * Builds a column of title bar, info card, list and save bar over one OpeningInventoryModel, and
 * lets the model's signals decide what shows. Text typed in the search field goes to the model,
 * status changes and resets choose the view, and pending changes show or hide the save bar. Saving
 * copies the pending values, hands them to the repository in a coroutine and, on success, tells
 * the model which ones were saved. The builders run before the first refresh because the refreshes
 * use the widgets they create.
 */
#include "features/stock/ui/screens/opening_inventory_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "core/utils/current_error.h"
#include "core/utils/search_text.h"
#include "features/stock/data/opening_inventory_repository.h"
#include "features/stock/providers/opening_inventory_model.h"
#include "features/stock/ui/widgets/inventory_card_delegate.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int maxContentWidth = 820;

} // namespace

OpeningInventoryScreen::OpeningInventoryScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_model(new OpeningInventoryModel(scope, this)),
      m_cards(new InventoryCardDelegate(*m_model, this))
{
    setObjectName(u"openingInventoryScreen"_qs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildBar());
    column->addWidget(buildInfo());
    column->addWidget(buildStates(), 1);
    column->addWidget(buildSaveBar());
    connect(m_model, &OpeningInventoryModel::statusChanged, this, &OpeningInventoryScreen::refreshState);
    // A reset can fill or empty the list without a status change, so it leads to the same refresh.
    connect(m_model, &QAbstractItemModel::modelReset, this, &OpeningInventoryScreen::refreshState);
    connect(m_model, &OpeningInventoryModel::pendingChanged, this, &OpeningInventoryScreen::refreshSaveBar);
    // The connections report later changes only, so the view and the save bar are brought in line
    // with the model once by hand.
    refreshState();
    refreshSaveBar();
}

OpeningInventoryScreen::~OpeningInventoryScreen() = default;

// Hides QObject::tr in this class: both texts are given in place and the widget's context picks
// one.
QString OpeningInventoryScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *OpeningInventoryScreen::buildBar()
{
    auto *holder = new QWidget(this);
    VScreenBar bar = buildScreenBar(this, tr(u"Opening Inventory"_qs, u"مخزون افتتاحي"_qs),
                                    u"openingInventoryBack"_qs, u"openingInventoryTitle"_qs);
    m_title = bar.title;
    holder->setLayout(bar.row);
    m_search = new QLineEdit(holder);
    m_search->setObjectName(u"openingInventorySearch"_qs);
    m_search->setMaxLength(SearchText::maxLength);
    m_search->setPlaceholderText(tr(u"Search"_qs, u"بحث"_qs));
    m_search->setFrame(false);
    m_search->setVisible(false);
    // textChanged also fires when the text is changed from code, which setSearchOpen relies on to
    // reset the model's search.
    connect(m_search, &QLineEdit::textChanged, m_model, &OpeningInventoryModel::setSearch);
    // Stands right after the title, so it takes the title's place when setSearchOpen swaps the
    // two.
    bar.row->insertWidget(bar.row->indexOf(bar.title) + 1, m_search, 1);
    m_searchButton = new VIconButton(VIcons::search, tr(u"Search"_qs, u"بحث"_qs), VButtonVariant::ghost, holder);
    m_searchButton->setObjectName(u"openingInventorySearchToggle"_qs);
    m_searchButton->setOnPressed([this] { setSearchOpen(!m_searchOpen); });
    bar.row->addWidget(m_searchButton);
    return holder;
}

void OpeningInventoryScreen::setSearchOpen(bool open)
{
    m_searchOpen = open;
    m_title->setVisible(!open);
    m_search->setVisible(open);
    m_searchButton->setDsIcon(open ? VIcons::close : VIcons::search);
    if (open) {
        m_search->setFocus();
        return;
    }
    // Clearing a field that holds text sends an empty search to the model, so closing the search
    // brings the full list back.
    m_search->clear();
}

QWidget *OpeningInventoryScreen::buildInfo()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(side, 0, side, 0);
    auto *card = new QFrame(holder);
    card->setObjectName(u"openingInventoryInfo"_qs);
    const AppTheme &theme = AppTheme::of(this);
    // The selector names the card, so the border and background do not spread to the icon and text
    // inside it. HexArgb keeps the alpha in the colour's name; the default format would drop it
    // and paint the card in the full primary colour.
    card->setStyleSheet(u"#openingInventoryInfo { background: %1; border: 1px solid %2; border-radius: 10px; }"_qs.arg(
        AppColors::withOpacity(theme.colorScheme.primary, 0.08).name(QColor::HexArgb),
        AppColors::withOpacity(theme.colorScheme.primary, 0.25).name(QColor::HexArgb)));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(10);
    auto *icon = new VIcon(VIcons::alert, 20, card);
    icon->setColor(theme.colorScheme.primary);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new VText(tr(u"Set initial product quantities for first-time setup"_qs,
                              u"تعيين الكميات الأولية للمنتجات للإعداد الأولي"_qs),
                           theme.textTheme.bodyMedium, card);
    text->setMaxLines(3);
    line->addWidget(text, 1);
    row->addWidget(card, 1);
    return holder;
}

QWidget *OpeningInventoryScreen::buildStates()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_listPage = new QWidget(this);
    auto *listRow = new QHBoxLayout(m_listPage);
    listRow->setContentsMargins(side, 0, side, 0);
    m_list = new QListView(m_listPage);
    m_list->setObjectName(u"openingInventoryCards"_qs);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_cards);
    // The view takes one row's size for all of them, so the delegate has to give every card the
    // same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving to a card by click or arrow key opens its editor at once; the other two triggers open
    // it again on a card that is already current.
    m_list->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::AnyKeyPressed);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    listRow->addStretch(1);
    // The list gets 100 of 102 parts of the width, about 588 of 600, until it meets the maximum
    // set in resizeEvent. What is left then goes to the two equal stretches, which keeps the list
    // centred.
    listRow->addWidget(m_list, 100);
    listRow->addStretch(1);

    m_states = new VListStates(u"openingInventory"_qs, m_listPage, this);
    m_states->setOnRetry([this] { m_model->refresh(); });
    m_states->emptyState()->setTitle(tr(u"No data available"_qs, u"لا توجد بيانات"_qs));
    m_states->emptyState()->setDsIcon(VIcons::inventory);
    return m_states;
}

QWidget *OpeningInventoryScreen::buildSaveBar()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_saveBar = new QWidget(this);
    m_saveBar->setObjectName(u"openingInventorySaveBar"_qs);
    auto *column = new QVBoxLayout(m_saveBar);
    column->setContentsMargins(side, 8, side, 12);
    column->setSpacing(8);
    m_saveCount = new VText(QString(), AppTheme::of(this).textTheme.titleSmall, m_saveBar);
    m_saveCount->setObjectName(u"openingInventorySaveCount"_qs);
    column->addWidget(m_saveCount);
    m_save = new VButton(tr(u"Save All"_qs, u"حفظ الكل"_qs), VButtonVariant::primary, VButtonSize::md, m_saveBar);
    m_save->setObjectName(u"openingInventorySave"_qs);
    m_save->setDsIcon(VIcons::download);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { saveAll(); });
    column->addWidget(m_save);
    return m_saveBar;
}

void OpeningInventoryScreen::refreshSaveBar()
{
    const size_t count = m_model->pending().size();
    // With nothing pending the bar is hidden and the list gets its space.
    m_saveBar->setVisible(count > 0);
    m_saveCount->setText(QString::number(count) + u' ' + tr(u"Products"_qs, u"المنتجات"_qs));
}

void OpeningInventoryScreen::refreshState()
{
    m_states->follow(*m_model);
}

void OpeningInventoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = int(ResponsiveContext::contentPadding(this));
    // With a padding of 16, a width of 1000 leaves 968 and is capped at 820, while a width of 500
    // gives 468. Very narrow windows stop at 200, which also keeps the value from going negative.
    m_list->setMaximumWidth(std::max(200, std::min(maxContentWidth, width() - 2 * side)));
}

void OpeningInventoryScreen::saveAll()
{
    if (m_saving || m_model->pending().empty())
        return;
    // Set before the coroutine is called, since a QCoro task starts running at once. A save that
    // ended without suspending would otherwise reset both first and leave the button loading.
    m_saving = true;
    m_save->setLoading(true);
    // The values as they stand now; edits made while the save runs stay pending for the next.
    OpeningInventoryRepository::Entries snapshot = m_model->pending();
    // The lambda captures nothing, because the lambda object is gone after this statement while
    // the coroutine may still be suspended. Parameters live in the coroutine's frame instead. The
    // scope is passed by reference, so it has to outlive the save.
    [](QPointer<OpeningInventoryScreen> self, AppScope &scope,
       OpeningInventoryRepository::Entries snapshot) -> QCoro::Task<void> {
        QString failure;
        try {
            auto saving = scope.service<OpeningInventoryRepository>().updateQuantities(snapshot);
            co_await saving;
        } catch (...) {
            failure = currentError();
            qWarning().noquote() << u"OpeningInventory: save failed: "_qs + failure;
        }
        // The screen may be closed while the save is awaited; the pointer is then null and no
        // widget may be touched.
        if (!self)
            co_return;
        self->m_saving = false;
        self->m_save->setLoading(false);
        // A failed save leaves before clearSaved, so the pending values stay and the user can
        // press the button again.
        if (!failure.isEmpty()) {
            VSnackBar::show(self, ResponsiveContext::failureText(self, failure), VSnackBarKind::error);
            co_return;
        }
        // The model gets the snapshot to compare with: if 5 was saved and 7 typed meanwhile, the 7
        // has to stay pending.
        self->m_model->clearSaved(snapshot);
        VSnackBar::show(self, self->tr(u"Quantities saved successfully"_qs, u"تم حفظ الكميات بنجاح"_qs));
    }(QPointer<OpeningInventoryScreen>(this), m_scope, std::move(snapshot));
}
