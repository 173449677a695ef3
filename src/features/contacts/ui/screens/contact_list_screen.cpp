/*
 * Shows the contacts as a searchable list that can be narrowed by type, with ways to add, open,
 * delete, import and export them. The search text and the type filter live in services of the
 * scope; a change in either calls restart(), which replaces the watch on the repository. The watch
 * delivers rows into m_rows and tells m_page their number, and the page then gets its items from
 * buildItem(). Deleting goes to the repository and leaves m_rows alone, because rows change only
 * through the watch callbacks.
 */
#include "features/contacts/ui/screens/contact_list_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_search.h"
#include "features/contacts/providers/contact_type_filter.h"
#include "features/contacts/ui/widgets/contact_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Room under the last card, so the floating button never covers it.
constexpr int roomForAddButton = 88;

// A function-local static, so the returned reference stays valid for the rest of the program.
const QList<ListViewMode> &offeredModes()
{
    static const QList<ListViewMode> modes{ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                           ListViewMode::compact};
    return modes;
}
} // namespace

// The view mode button and the page get the same store and the same screenKey, which is what ties
// the mode chosen with the one to the layout of the other; the keys must stay equal. The body
// builds the bar, the chips and the page, connects the signals and ends by starting the first
// watch.
ContactListScreen::ContactListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>()),
      m_search(scope.service<ContactSearch>()), m_filter(scope.service<ContactTypeFilter>()),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_viewMode(new ListViewModeAction(m_modes, QString::fromLatin1(screenKey), offeredModes(), this)),
      m_page(new SearchableListPage(
          m_modes, QString::fromLatin1(screenKey),
          [this](int index, QWidget *itemParent) { return buildItem(index, itemParent); }, this)),
      m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("contactListScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side - 4, 0);
    bar->setSpacing(4);
    m_title->setObjectName(QStringLiteral("contactsTitle"));
    m_title->setText(tr(u"Contacts"_qs, u"جهات الاتصال"_qs));
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    m_viewMode->setObjectName(QStringLiteral("contactsViewMode"));
    bar->addWidget(m_viewMode);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("contactsMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setToolTip(tr(u"More"_qs, u"المزيد"_qs));
    m_menuButton->setAccessibleName(m_menuButton->toolTip());
    const QColor iconColor = AppTheme::of(this).mode.text2;
    m_menuButton->setIcon(VIcon::toIcon(VIcons::menu, iconColor));
    m_menuButton->setIconSize(QSize(22, 22));
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("contactsMenu"));
    QAction *import = m_menu->addAction(VIcon::toIcon(VIcons::upload, iconColor),
                                        tr(u"Import Contacts"_qs, u"استيراد جهات الاتصال"_qs));
    import->setObjectName(QStringLiteral("import"));
    connect(import, &QAction::triggered, this, &ContactListScreen::openImport);
    QAction *exportEntry = m_menu->addAction(VIcon::toIcon(VIcons::download, iconColor),
                                             tr(u"Export Contacts"_qs, u"تصدير جهات الاتصال"_qs));
    exportEntry->setObjectName(QStringLiteral("export"));
    connect(exportEntry, &QAction::triggered, this, &ContactListScreen::openExport);
    m_menuButton->setMenu(m_menu);
    bar->addWidget(m_menuButton);
    column->addLayout(bar);

    // The chips sit under the search bar, over the list.
    auto *pageColumn = qobject_cast<QVBoxLayout *>(m_page->layout());
    // Index 1 puts the chips after the first widget of the page's own column. Should that layout
    // not be a QVBoxLayout, the cast gives null and the chips go into this screen's column, above
    // the whole page.
    QWidget *chips = buildChips();
    if (pageColumn)
        pageColumn->insertWidget(1, chips);
    else
        column->addWidget(chips);
    column->addWidget(m_page, 1);

    VEmptyState *empty = m_page->emptyState();
    empty->setTitle(tr(u"No contacts found"_qs, u"لا توجد جهات اتصال"_qs));
    empty->setDsIcon(VIcons::user);
    empty->setActionLabel(tr(u"Add Contact"_qs, u"إضافة جهة اتصال"_qs));
    empty->setOnAction([this] { openAdd(); });

    m_add->setObjectName(QStringLiteral("contactAddButton"));
    m_add->setTooltip(tr(u"Add Contact"_qs, u"إضافة جهة اتصال"_qs));
    m_add->setOnPressed([this] { openAdd(); });

    // The search kept from an earlier visit shows in the bar and still applies.
    m_page->setSearchText(m_search.text());
    // Connected after the kept text has been set, so restoring it is not sent back as a new
    // search. From then on typing runs from the page to m_search, whose changed signal calls
    // restart().
    connect(m_page, &SearchableListPage::searchChanged, this, [this](const QString &text) { m_search.setText(text); });
    connect(&m_search, &SearchText::changed, this, &ContactListScreen::restart);
    connect(&m_filter, &ContactTypeFilter::changed, this, [this] {
        refreshChips();
        restart();
    });
    connect(m_page, &SearchableListPage::refreshRequested, this, &ContactListScreen::refresh);
    // The chips are created unselected and no change has been signalled yet, so the first
    // selection and the first watch are started by hand.
    refreshChips();
    restart();
}

ContactListScreen::~ContactListScreen() = default;

// Hides QObject::tr within this class: it takes the text in both languages and picks one for this
// widget.
QString ContactListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Builds one row of type chips inside a scroll area without visible scroll bars, and records each
// chip in m_chips under its key for refreshChips() and chip().
QWidget *ContactListScreen::buildChips()
{
    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("contactTypeChips"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(strip);
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    const int side = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(side, 4, side, 4);
    row->setSpacing(8);
    const struct
    {
        const char *key;
        QString label;
    } entries[] = {
        {"all", tr(u"All"_qs, u"الكل"_qs)},
        {"customer", tr(u"Customers"_qs, u"العملاء"_qs)},
        {"supplier", tr(u"Suppliers"_qs, u"الموردون"_qs)},
        {"employee", tr(u"Employees"_qs, u"الموظفون"_qs)},
    };
    for (const auto &entry : entries) {
        // Made a QString of its own so that the click handler can keep a copy after the loop and
        // the entries array are gone.
        const QString key = QString::fromLatin1(entry.key);
        auto *chip = new VChip(entry.label, false, content);
        chip->setObjectName(u"contactChip:"_qs + key);
        // "all" is not a type but the lack of one, so it clears the filter. The handler changes
        // only m_filter; the chips are redrawn when the filter signals its change.
        connect(chip, &VChip::clicked, this, [this, key] {
            if (key == u"all")
                m_filter.setType(std::nullopt);
            else
                m_filter.toggle(key);
        });
        row->addWidget(chip);
        m_chips[key] = chip;
    }
    row->addStretch(1);
    strip->setWidget(content);
    // Fixes the strip at the height of its chips, so it takes no further space from the list. The
    // chips must be in the row by now, or the size hint would not count them.
    strip->setFixedHeight(content->sizeHint().height());
    return strip;
}

// Gives null for a key that has no chip.
VChip *ContactListScreen::chip(const QString &key) const
{
    const auto it = m_chips.find(key);
    return it == m_chips.end() ? nullptr : it->second;
}

// Sets every chip, not just the clicked one, so the previous choice is cleared too. With the
// filter at "supplier" only that chip is selected; with no type the fallback selects "all".
void ContactListScreen::refreshChips()
{
    const QString selected = m_filter.type().value_or(u"all"_qs);
    for (const auto &[key, chip] : m_chips)
        chip->setSelected(key == selected);
}

// Begins the query anew with the current search and filter. The old watch is released before the
// page shows its loading state and before the next one is made, so two are never held at once.
void ContactListScreen::restart()
{
    m_watch.reset();
    m_page->showLoading();
    const QString text = m_search.text();
    // An empty search field means no search at all, not a search for an empty text.
    const std::optional<QString> search = text.isEmpty() ? std::nullopt : std::optional(text);
    // The callbacks belong to the watch and may be called when the screen has gone, so they check
    // this pointer and do not capture this.
    QPointer<ContactListScreen> self(this);
    m_watch = m_scope.service<ContactRepository>().watchAll(
        search, m_filter.type(),
        [self](const std::vector<Contact> &rows) {
            if (!self)
                return;
            // The rows must be in place before showRows(), since buildItem() reads m_rows by the
            // indexes the page is told of here.
            self->m_rows = rows;
            self->m_page->showRows(int(rows.size()));
        },
        [self](const QString &error) {
            if (!self)
                return;
            // Cleared so that an item asked for after the error comes out blank and does not show
            // a contact of the earlier query.
            self->m_rows.clear();
            self->m_page->showError(error);
        });
}

void ContactListScreen::refresh()
{
    restart();
}

// Makes the widget for one row: a contact card in a plain holder. The holder lets the last item
// carry extra space below its card, and it is returned empty for an index past the end.
QWidget *ContactListScreen::buildItem(int index, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (index >= int(m_rows.size()))
        return item; // a layout asked for more than the rows it was last told of
    // The delete handler drops the task of confirmDelete(); the coroutine has already started and
    // runs on by itself.
    auto *card = new ContactCard(
        m_rows[size_t(index)], [this](const Contact &contact) { openDetail(contact); },
        [this](const Contact &contact) { (void)confirmDelete(contact); }, item);
    column->addWidget(card);
    // Only the list and compact layouts get the room below the last card: with 10 rows there, the
    // item at index 9 is given 88 more pixels, and in either grid no item is.
    const ListViewMode layout = m_page->grid()->layoutMode();
    const bool inGrid = layout == ListViewMode::grid2 || layout == ListViewMode::grid3;
    if (!inGrid && index == int(m_rows.size()) - 1)
        column->addSpacing(roomForAddButton);
    return item;
}

// Asks first, then deletes and reports the outcome. The contact is taken by value so that it lives
// in the coroutine frame: the rows and cards may be replaced while the dialog is open.
QCoro::Task<void> ContactListScreen::confirmDelete(Contact contact)
{
    QPointer<ContactListScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> asked = VConfirmDialog::show(
        this, tr(u"Are you sure you want to delete this contact?"_qs, u"هل أنت متأكد من حذف جهة الاتصال هذه؟"_qs),
        tr(u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await asked;
    // The screen can be destroyed during the wait, and m_scope below is a member, so self is
    // checked even after a yes.
    if (!confirmed || !self)
        co_return;
    std::optional<QString> failure;
    try {
        QCoro::Task<void> removed = m_scope.service<ContactRepository>().remove(contact.id);
        co_await removed;
    } catch (...) {
        failure = currentError();
        // Logged before the next check of self, so a failure leaves a trace even if the screen has
        // closed and no message can be shown.
        qWarning().noquote() << u"ContactListScreen: deleting a contact failed: "_qs + *failure;
    }
    if (!self)
        co_return;
    // A failure is told: a silent one would pass for a deletion.
    if (failure)
        VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::failureText(this, *failure),
                        VSnackBarKind::error);
    else
        VSnackBar::show(this, tr(u"Contact deleted"_qs, u"تم حذف جهة الاتصال"_qs));
}

// Shared by the floating button and the action of the empty state. Without a router above this
// widget it does nothing, as do the other open methods.
void ContactListScreen::openAdd()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("contact-add"));
}

// Passes on only the id, so the route has to look the contact up itself.
void ContactListScreen::openDetail(const Contact &contact)
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("contact-detail"), {{QStringLiteral("id"), contact.id}});
}

void ContactListScreen::openImport()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("contact-import"));
}

void ContactListScreen::openExport()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("contact-export"));
}
