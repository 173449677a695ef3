/*
 * Shows the chart of accounts in one of two modes: a tree that starts from the root accounts, or a
 * flat list of matches while the search text is not empty. The search field and the type chips
 * only write to the shared filters; their change signal leads to chooseStream(), which swaps the
 * query and, on a change of mode, the model. showStream() then moves the query's rows into the
 * model and picks the page to show. Taps on rows come back through onTapped(), which opens or
 * closes a branch, goes to another screen, or starts a deletion.
 */
#include "features/accounts/ui/screens/account_list_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/utils/current_error.h"
#include "features/accounts/data/account_exceptions.h"
#include "features/accounts/data/account_repository.h"
#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/widgets/account_display.h"
#include "features/accounts/ui/widgets/account_filter_chip.h"
#include "features/accounts/ui/widgets/account_tree_model.h"
#include "features/accounts/ui/widgets/account_tree_view.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Room under the last row, so the floating button never covers it.
constexpr int roomForAddButton = 88;
} // namespace

// Builds every widget first and calls chooseStream() last, since that call already uses the chips,
// the view and the pages. The filters belong to the scope and not to the screen, so they may hold
// a type and a text from the start.
AccountListScreen::AccountListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_filters(scope.service<AccountListFilters>())
{
    setObjectName(QStringLiteral("accountListScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new VText(tr(u"Chart of Accounts"_qs, u"شجرة الحسابات"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    m_title->setObjectName(QStringLiteral("accountsTitle"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(side, 12, side, 4);
    bar->addWidget(m_title, 1);
    column->addLayout(bar);

    // The text kept from an earlier visit shows in the field and still applies.
    m_search = new VSearchBar(new VTextController(m_filters.search(), this), this);
    m_search->setObjectName(QStringLiteral("accountSearchBar"));
    connect(m_search, &VSearchBar::changed, this, [this](const QString &text) { m_filters.setSearch(text); });
    column->addLayout(VSearchBar::listRow(m_search, side));

    auto *chipsArea = new QScrollArea(this);
    chipsArea->setObjectName(QStringLiteral("accountTypeChips"));
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the 6 pixel margins above and below, 36 of the 48 pixels are left for a chip.
    chipsArea->setFixedHeight(48);
    auto *chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(side, 6, side, 6);
    chipRow->setSpacing(8);
    // The empty key stands for "every type": its chip is named accountTypeChip:all and clears the
    // type filter. The lambda borrows the constructor's locals and is used only there, while the
    // click handler outlives the constructor and so holds its own copy of the key.
    auto addChip = [&](const QString &key, const QString &label, std::optional<QColor> color) {
        auto *chip = new AccountFilterChip(label, color, chips);
        chip->setObjectName(u"accountTypeChip:"_qs + (key.isEmpty() ? u"all"_qs : key));
        connect(chip, &QAbstractButton::clicked, this,
                [this, key] { m_filters.setType(key.isEmpty() ? std::nullopt : std::optional<QString>(key)); });
        chipRow->addWidget(chip);
        m_chips.insert(key, chip);
    };
    addChip(QString(), tr(u"All"_qs, u"الكل"_qs), std::nullopt);
    for (const QString &type : AccountDisplay::typeKeys())
        addChip(type, AccountDisplay::typeLabel(this, type), AccountDisplay::typeColor(type));
    chipRow->addStretch(1);
    chipsArea->setWidget(chips);
    chipsArea->viewport()->setAutoFillBackground(false);
    column->addWidget(chipsArea);

    m_pages = new QStackedWidget(this);
    auto *loading = new QWidget(m_pages);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(side, 8, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, loading));
    loadingColumn->addStretch(1);
    m_loading = loading;
    m_loading->setObjectName(QStringLiteral("accountListLoading"));
    m_pages->addWidget(m_loading);

    m_error = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), m_pages);
    m_error->setObjectName(QStringLiteral("accountListError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_error);

    m_empty = new VEmptyState(tr(u"No accounts found"_qs, u"لا توجد حسابات"_qs), m_pages);
    m_empty->setObjectName(QStringLiteral("accountListEmpty"));
    m_empty->setDsIcon(VIcons::chart);
    m_empty->setTone(VEmptyTone::neutral);
    m_empty->setActionLabel(tr(u"Add Account"_qs, u"إضافة حساب"_qs));
    m_empty->setOnAction([this] { openAdd(); });
    m_pages->addWidget(m_empty);

    m_view = new AccountTreeView(m_pages);
    m_view->setBottomRoom(roomForAddButton);
    connect(m_view, &AccountTreeView::tapped, this,
            [this](const QModelIndex &index, AccountTreeView::Part part) { onTapped(index, int(part)); });
    m_pages->addWidget(m_view);
    column->addWidget(m_pages, 1);

    // Belongs to no layout here and is made after the pages, so it is stacked above them; the room
    // set on the view keeps the last row clear of it.
    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("accountAddButton"));
    m_add->setTooltip(tr(u"Add Account"_qs, u"إضافة حساب"_qs));
    m_add->setOnPressed([this] { openAdd(); });

    connect(&m_filters, &AccountListFilters::changed, this, &AccountListScreen::chooseStream);
    // The filters need not change when the screen opens, so the first query is started by hand and
    // not left to the signal.
    chooseStream();
}

AccountListScreen::~AccountListScreen() = default;

// Loading is the answer when none of the other three pages is on show.
AccountListScreen::Page AccountListScreen::page() const
{
    QWidget *current = m_pages->currentWidget();
    if (current == m_error)
        return Page::error;
    if (current == m_empty)
        return Page::empty;
    if (current == m_view)
        return Page::rows;
    return Page::loading;
}

// No type gives the "All" chip, which is stored under the empty key; a type without a chip gives
// null.
AccountFilterChip *AccountListScreen::chip(const std::optional<QString> &type) const
{
    return m_chips.value(type.value_or(QString()));
}

// Compares each key with the current type, where no type reads as the empty key, so choosing one
// chip also clears the one before it.
void AccountListScreen::refreshChips()
{
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setSelected(it.key() == m_filters.type().value_or(QString()));
}

// Brings the query and the model in line with the filters. From an open tree, typing "c" changes
// the mode, so the tree model gives way to a list model; typing "ca" next replaces only the query
// and keeps the list model; clearing the text brings back a new tree.
void AccountListScreen::chooseStream()
{
    refreshChips();
    // Spaces count: a search of one space is a search.
    const bool flat = !m_filters.search().isEmpty();
    const QString search = flat ? m_filters.search() : QString();
    // The query now running already answers these filters, so it is kept, along with the open
    // branches and the rows on show.
    if (m_stream && flat == m_flat && m_filters.type() == m_streamType && search == m_streamSearch)
        return;
    // Also true on the first call, when there is no stream and so no model yet.
    const bool modeChanged = !m_stream || flat != m_flat;
    m_flat = flat;
    m_streamType = m_filters.type();
    m_streamSearch = search;
    // The old query goes before the new one is made, and its connection to showStream() goes with
    // it, so a late answer to the former filters cannot reach the model.
    delete m_stream;
    const bool rtl = ResponsiveContext::isRtl(this);
    if (modeChanged) {
        // A new mode starts with fresh rows: every tree row closed.
        m_view->setModel(nullptr);
        // The view has let go of its model by now. Both pointers are cleared so that exactly one
        // is set afterwards, the one m_flat stands for; showStream() and onTapped() use that one
        // without a null check.
        delete m_treeModel;
        delete m_listModel;
        m_treeModel = nullptr;
        m_listModel = nullptr;
        if (flat) {
            m_listModel = new AccountListModel(rtl, this);
            m_view->showModel(m_listModel, false);
        } else {
            m_treeModel = new AccountTreeModel(m_scope.service<AccountChildrenStreams>(), rtl, this);
            m_view->showModel(m_treeModel, true);
            // Child rows may be inserted after their parent was marked open, so the view is told
            // again once they are there. Rows inserted at the top level have an invalid parent and
            // are passed over.
            connect(m_treeModel, &AccountTreeModel::rowsInserted, this, [this](const QModelIndex &parent) {
                if (parent.isValid() && m_treeModel->isExpanded(parent))
                    m_view->setExpanded(parent, true);
            });
        }
    }
    m_stream = flat ? AccountStream::list(m_scope, m_streamType, search, this)
                    : AccountStream::roots(m_scope, m_streamType, this);
    connect(m_stream, &AccountStream::changed, this, &AccountListScreen::showStream);
    // Shows the state the new stream is already in, without waiting for its first change signal.
    showStream();
}

// Turns the stream's state into a page. Needs the stream and the model of the current mode, both
// of which chooseStream() sets before it calls or connects this.
void AccountListScreen::showStream()
{
    switch (m_stream->status()) {
    // A further letter in the search therefore leaves the former matches in place without a flash
    // of shimmer. After a change of mode the model is new and has no rows, so the loading page
    // shows; it also shows when the page before was the error or the empty one.
    case AccountStream::Status::loading:
        // Rows already shown stay until the new query answers.
        if (m_pages->currentWidget() != m_view || (m_flat ? !m_listModel->rowCount() : !m_treeModel->rowCount()))
            m_pages->setCurrentWidget(m_loading);
        return;
    case AccountStream::Status::error:
        m_error->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + m_stream->error());
        m_pages->setCurrentWidget(m_error);
        return;
    case AccountStream::Status::rows:
        break;
    }
    // The model is filled before the page is turned, so the view never comes up with the former
    // rows. An empty answer goes to the model too, and the next loading state then finds no rows
    // to keep.
    const std::vector<Account> &rows = m_stream->rows();
    if (m_flat)
        m_listModel->setAccounts(rows);
    else
        m_treeModel->setRoots(rows);
    m_pages->setCurrentWidget(rows.empty() ? static_cast<QWidget *>(m_empty) : m_view);
}

// Edit and remove act alike in both modes. A tap on the row itself opens the detail in the flat
// list, while in the tree it does so only for an account that has nothing to unfold.
void AccountListScreen::onTapped(const QModelIndex &index, int part)
{
    const Account *account = m_flat ? m_listModel->accountAt(index) : m_treeModel->accountAt(index);
    if (!account)
        return;
    switch (AccountTreeView::Part(part)) {
    case AccountTreeView::Part::edit:
        openEdit(account->id);
        return;
    case AccountTreeView::Part::remove:
        // The task is not awaited: a QCoro coroutine starts at the call and runs on after its Task
        // is gone. The account is passed by value because the model may replace its rows while the
        // dialog is open.
        confirmDelete(*account);
        return;
    case AccountTreeView::Part::row:
        break;
    }
    if (m_flat) {
        openDetail(account->id);
        return;
    }
    // A parent whose children are not counted yet gives 0 but still toggles through isParent; an
    // account with 2 children toggles even without the mark; only 0 and no mark leads to the
    // detail.
    const int children = index.data(AccountRowRoles::childCount).toInt();
    // Until the children are known (or when their query failed) the parent mark decides.
    const bool toggles = children > 0 || account->isParent;
    if (!toggles) {
        openDetail(account->id);
        return;
    }
    const bool open = !m_treeModel->isExpanded(index);
    // The model is told first, since the handler set up in chooseStream() asks it whether a branch
    // is open when child rows arrive.
    m_treeModel->setExpanded(index, open);
    m_view->setExpanded(index, open);
}

// Serves both the floating button and the action on the empty page.
void AccountListScreen::openAdd()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("account-add"));
}

void AccountListScreen::openEdit(const QString &id)
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("account-edit"), {{QStringLiteral("id"), id}});
}

void AccountListScreen::openDetail(const QString &id)
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("account-detail"), {{QStringLiteral("id"), id}});
}

// Asks, deletes and reports the outcome in a toast. A system account is refused before the
// question is put. Nothing here takes the row out of the model; the rows on show change only with
// what the watched queries deliver.
QCoro::Task<void> AccountListScreen::confirmDelete(Account account)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // Worded once for two uses: the early check below and the repository's own refusal.
    const QString systemRefusal = tr(u"Cannot delete a system account."_qs, u"لا يمكن حذف حساب نظام."_qs);
    if (account.isSystem) {
        VToast::show(this, systemRefusal, {VToastKind::warn});
        co_return;
    }
    // The dialog can stay open for any length of time and the screen may be closed meanwhile. The
    // pointer turns null when that happens, so it is tested after the wait before any member is
    // used.
    QPointer<AccountListScreen> self(this);
    const QString title = tr(u"Delete"_qs, u"حذف"_qs);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> asked = VConfirmDialog::show(
        this, tr(u"Are you sure you want to delete this account?"_qs, u"هل أنت متأكد من حذف هذا الحساب؟"_qs), title,
        options);
    const bool confirmed = co_await asked;
    if (!self || !confirmed)
        co_return;
    QString message;
    // Starts as a failure, and only a removal that ran to its end turns it to ok, so each catch
    // branch has just the message to set.
    VToastKind kind = VToastKind::danger;
    try {
        QCoro::Task<void> removed = m_scope.service<AccountRepository>().remove(account.id);
        co_await removed;
        // On success the toast repeats the dialog's title.
        message = title;
        kind = VToastKind::ok;
    } catch (const AccountIsSystemException &) {
        message = systemRefusal;
    } catch (const AccountHasChildrenException &) {
        message = tr(u"Cannot delete an account that has sub-accounts. Please delete the sub-accounts first."_qs,
                     u"لا يمكن حذف حساب يحتوي على حسابات فرعية. يرجى حذف الحسابات الفرعية أولاً."_qs);
    } catch (...) {
        // Anything else (the account on its way to the server, a storage failure) is said too:
        // a silent failure would read as a deletion that happened.
        message = tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    VToast::show(this, message, {kind});
}
