/*
 * Shows one contact: a header with info card, balance and payment buttons above tabs for
 * statement, orders and purchases. load() reads the contact from ContactDetailCache and chooses
 * the page of m_stack: loading, error, missing, or the body, which showContact() builds at the
 * first success and refreshes afterwards. The balance figures come from the shared
 * ContactStatementWatch in m_watch, whose signals drive the header and the export button. An
 * invalidation of this id in the cache, by Retry or from elsewhere, starts a new reading. An event
 * filter on the application makes the wheel move the header before the lists.
 */
#include "features/contacts/ui/screens/contact_detail_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "features/contacts/providers/contact_detail_cache.h"
#include "features/contacts/providers/statement_watch.h"
#include "features/contacts/ui/widgets/contact_balance_section.h"
#include "features/contacts/ui/widgets/contact_export_sheet.h"
#include "features/contacts/ui/widgets/contact_info_card.h"
#include "features/contacts/ui/widgets/contact_orders_tab.h"
#include "features/contacts/ui/widgets/contact_payment_buttons.h"
#include "features/contacts/ui/widgets/contact_purchases_tab.h"
#include "features/contacts/ui/widgets/contact_statement_tab.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QWheelEvent>

namespace {
// The band the tab bar sits on: the theme's surface with a hairline under it.
class TabStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The theme is asked at each paint, so a changed theme needs no more than a repaint. QRect's
    // bottom is the last row inside the widget: at a height of 40 the hairline lies on row 39.
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), theme.colorScheme.surface);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
};

ContactBalanceSection::Phase sectionPhase(ContactStatementWatch::Phase phase)
{
    // There is no default label, so a compiler that checks enum switches can point here when a
    // phase is added.
    switch (phase) {
    case ContactStatementWatch::Phase::loading:
        return ContactBalanceSection::Phase::loading;
    case ContactStatementWatch::Phase::ready:
        return ContactBalanceSection::Phase::ready;
    case ContactStatementWatch::Phase::failed:
        return ContactBalanceSection::Phase::failed;
    }
    // Reached only by a value outside the enum; it gives the function a result on that path too.
    return ContactBalanceSection::Phase::failed;
}

// The least height a tab's page keeps on a very short window.
constexpr int minimumPageHeight = 240;
} // namespace

// Builds the bar and the three pages that need no contact; the body waits for showContact(). The
// signals are connected before load() starts, so an invalidation during the first reading is
// noticed.
ContactDetailScreen::ContactDetailScreen(AppScope &scope, QString contactId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(contactId))
{
    setObjectName(QStringLiteral("contactDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, QString(), QStringLiteral("contactDetailBack"),
                                    QStringLiteral("contactDetailTitle"));
    m_title = bar.title;
    m_title->setMaxLines(1);
    m_export = new VIconButton(VIcons::download, QString(), VButtonVariant::ghost, this);
    m_export->setObjectName(QStringLiteral("contactExportButton"));
    m_export->setOnPressed([this] { exportStatement(); });
    bar.row->addWidget(m_export);
    m_edit = new VIconButton(VIcons::edit, QString(), VButtonVariant::ghost, this);
    m_edit->setObjectName(QStringLiteral("contactEditButton"));
    m_edit->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->pushNamed(QStringLiteral("contact-edit"), {{u"id"_qs, m_id}});
    });
    bar.row->addWidget(m_edit);
    column->addLayout(bar.row);

    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);
    m_loadingPage = new QWidget;
    m_loadingPage->setObjectName(QStringLiteral("contactDetailLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loadingPage);
    const int side = int(ResponsiveContext::contentPadding(this));
    loadingColumn->setContentsMargins(side, 8, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, m_loadingPage));
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loadingPage);
    auto *error = new VErrorState(QStringLiteral("contactDetail"), tr(u"Error"_qs, u"خطأ"_qs),
                                  tr(u"Retry"_qs, u"إعادة المحاولة"_qs));
    // Retry does not call load() itself: it invalidates the id, and the cache's invalidated
    // signal, connected below, starts the reading.
    error->setOnRetry([this] { m_scope.service<ContactDetailCache>().invalidate(m_id); });
    m_errorPage = error;
    m_stack->addWidget(m_errorPage);
    auto *missing = new VEmptyState(tr(u"No contacts found"_qs, u"لا توجد جهات اتصال"_qs));
    missing->setObjectName(QStringLiteral("contactDetailMissing"));
    missing->setDsIcon(VIcons::block);
    missing->setTone(VEmptyTone::neutral);
    m_missingPage = missing;
    m_stack->addWidget(m_missingPage);

    // Held for the life of the screen. The registry keeps only weak pointers, so without a holder
    // the watch would be gone at once, and its figures with it.
    m_watch = m_scope.service<ContactStatementWatches>().watch(m_id);
    // The export button depends on the balance as well as on the statement, so this signal
    // refreshes both the section and the button.
    connect(m_watch.get(), &ContactStatementWatch::balanceChanged, this, [this] {
        refreshBalance();
        refreshExport();
    });
    connect(m_watch.get(), &ContactStatementWatch::statementChanged, this, &ContactDetailScreen::refreshExport);
    connect(m_watch.get(), &ContactStatementWatch::lastUpdatedChanged, this, &ContactDetailScreen::refreshFreshness);
    // The freshness line is given the online state next to the time, so a change of connectivity
    // has to redraw it even when the time stays the same.
    connect(&m_scope.connectivityMonitor(), &ConnectivityMonitor::changed, this,
            &ContactDetailScreen::refreshFreshness);
    // The cache serves all contacts, hence the test of the id. This is also how a save in the edit
    // form reaches an open detail.
    connect(&m_scope.service<ContactDetailCache>(), &ContactDetailCache::invalidated, this, [this](const QString &id) {
        if (id == m_id)
            load();
    });
    // Wheel turns over a tab's list first scroll the header away (see forwardWheel).
    qApp->installEventFilter(this);
    refreshTexts();
    load();
}

ContactDetailScreen::~ContactDetailScreen() = default;

QString ContactDetailScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QString ContactDetailScreen::title() const
{
    return m_title->text();
}

// Null until the first contact has been shown, since the pages are made in buildBody(). Tab values
// serve as page indexes.
QWidget *ContactDetailScreen::tabPage(Tab tab) const
{
    return m_pages ? m_pages->widget(tab) : nullptr;
}

QCoro::Task<void> ContactDetailScreen::load()
{
    QPointer<ContactDetailScreen> self(this);
    // Numbers this reading so that an overtaken one can be told apart. If reading 1 still waits
    // when an invalidation starts reading 2, m_reads is 2, and the late answer of 1 is dropped
    // below.
    const quint64 read = ++m_reads;
    // A contact on screen stays there until its new reading arrives.
    if (!m_contact) {
        m_view = View::loading;
        m_stack->setCurrentWidget(m_loadingPage);
        refreshTexts();
    }
    std::optional<Contact> found;
    std::optional<QString> failure;
    try {
        auto reading = m_scope.service<ContactDetailCache>().get(m_id);
        found = co_await reading;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // self is tested first because m_reads belongs to the screen, which may be gone after the
    // wait.
    if (!self || read != m_reads)
        co_return;
    if (failure) {
        // Dropping the old contact makes the next load() show the loading page again.
        // refreshTexts() then puts the general title back and hides export and edit.
        m_contact.reset();
        m_error = *failure;
        m_view = View::error;
        // The cast holds because the constructor puts a VErrorState, and nothing else, into
        // m_errorPage.
        static_cast<VErrorState *>(m_errorPage)->setText(m_error);
        m_stack->setCurrentWidget(m_errorPage);
        refreshTexts();
        co_return;
    }
    // No failure and no contact: the reading worked but the id is unknown, which gets its own page
    // without a Retry.
    if (!found) {
        m_contact.reset();
        m_view = View::missing;
        m_stack->setCurrentWidget(m_missingPage);
        refreshTexts();
        co_return;
    }
    m_contact = std::move(found);
    showContact();
}

// Needs m_contact set, as refreshHeader() dereferences it. m_view must change before
// refreshTexts() and refreshExport(), which both read it to decide what is shown and enabled.
void ContactDetailScreen::showContact()
{
    if (!m_scroll)
        buildBody();
    refreshHeader();
    m_view = View::shown;
    m_stack->setCurrentWidget(m_scroll);
    refreshTexts();
    refreshExport();
    fitPages();
}

// Runs once per screen. Later readings refresh only the header, so the tabs keep their widgets,
// scroll positions and chosen page.
void ContactDetailScreen::buildBody()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("contactDetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls only as far as the header is tall; the tabs' lists scroll themselves.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contactDetailBody"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(content);
    m_header->setObjectName(QStringLiteral("contactDetailHeader"));
    m_headerColumn = new QVBoxLayout(m_header);
    const int side = int(ResponsiveContext::contentPadding(this));
    m_headerColumn->setContentsMargins(side, 4, side, 12);
    m_headerColumn->setSpacing(12);
    m_headerCards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_headerCards->setSpacing(12);
    m_headerColumn->addLayout(m_headerCards);
    // Made here but not yet laid out: placeHeaderCards() adds it together with the info card,
    // which needs a contact first.
    m_balance = new ContactBalanceSection(m_header);
    column->addWidget(m_header);

    m_tabStrip = new TabStrip(content);
    m_tabStrip->setObjectName(QStringLiteral("contactDetailTabStrip"));
    auto *stripRow = new QHBoxLayout(m_tabStrip);
    stripRow->setContentsMargins(side, 0, side, 0);
    m_tabBar = new QTabBar(m_tabStrip);
    m_tabBar->setObjectName(QStringLiteral("contactDetailTabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setElideMode(Qt::ElideRight);
    // The tabs start without text; refreshTexts() names them. Their number and order must match
    // the pages added below and the Tab values.
    for (int i = 0; i < 3; ++i)
        m_tabBar->addTab(QString());
    stripRow->addWidget(m_tabBar);
    column->addWidget(m_tabStrip);

    m_pages = new QStackedWidget(content);
    m_pages->setObjectName(QStringLiteral("contactDetailPages"));
    m_pages->addWidget(new ContactStatementTab(m_scope, m_id, m_pages));
    m_pages->addWidget(new ContactOrdersTab(m_scope, m_id, m_pages));
    m_pages->addWidget(new ContactPurchasesTab(m_scope, m_id, m_pages));
    // Connected after the tabs are added, so the change signal of the first tab goes unheard; that
    // does no harm, as bar and stack both start at index 0.
    connect(m_tabBar, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(m_pages);

    m_scroll->setWidget(content);
    // Lets eventFilter() see the viewport's resizes, on which fitPages() depends.
    m_scroll->viewport()->installEventFilter(this);
    m_stack->addWidget(m_scroll);
}

void ContactDetailScreen::refreshHeader()
{
    if (!m_info)
        m_info = new ContactInfoCard(*m_contact, m_header);
    else
        m_info->setContact(*m_contact);
    m_balance->setContact(m_contact->balance, m_contact->isSupplier);
    // Name and roles are constructor arguments of the payment buttons, so a new reading replaces
    // the widget instead of updating it. deleteLater() lets a handler of the old buttons that is
    // still on the call stack finish first.
    if (m_payments) {
        m_headerColumn->removeWidget(m_payments);
        m_payments->deleteLater();
    }
    m_payments = new ContactPaymentButtons(m_id, m_contact->name, m_contact->isCustomer, m_contact->isSupplier,
                                           m_header);
    m_headerColumn->addWidget(m_payments);
    // A hidden widget takes neither room nor spacing in the layout, so a contact without payment
    // buttons leaves no gap.
    m_payments->setVisible(!m_payments->isEmpty());
    placeHeaderCards();
    refreshBalance();
    refreshFreshness();
}

void ContactDetailScreen::placeHeaderCards()
{
    // resizeEvent() calls this too, possibly before the body or the info card exists.
    if (!m_headerCards || !m_info)
        return;
    // indexOf() gives -1 until the cards are in the layout, so they are added once; later calls
    // only turn the direction. Equal stretch gives both the same share of the row.
    if (m_headerCards->indexOf(m_info) < 0) {
        m_headerCards->addWidget(m_info, 1);
        m_headerCards->addWidget(m_balance, 1);
    }
    // Side by side the layout follows the reading direction: the info card at the start.
    m_headerCards->setDirection(width() >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ContactDetailScreen::fitPages()
{
    if (!m_scroll || !m_pages)
        return;
    // Page and tab strip together fill the viewport, so the outer scroll range is just the
    // header's height. With a viewport of 700 and a strip of 40 the page gets 660; with a viewport
    // of 200 the result 160 is raised to 240, and the range grows by 80.
    const int height = m_scroll->viewport()->height() - m_tabStrip->sizeHint().height();
    m_pages->setFixedHeight(std::max(minimumPageHeight, height));
}

void ContactDetailScreen::refreshBalance()
{
    // The watch may report before the first contact has arrived, when there is no section yet.
    // Nothing is lost, since refreshHeader() calls this again once it exists.
    if (!m_balance)
        return;
    m_balance->setSummary(sectionPhase(m_watch->balancePhase()), m_watch->balance());
}

void ContactDetailScreen::refreshFreshness()
{
    if (!m_balance)
        return;
    m_balance->setFreshness(m_scope.connectivityMonitor().latestOnline(), m_watch->lastUpdated());
}

bool ContactDetailScreen::canExport() const
{
    // A ready phase means only neither loading nor failed, so the balance is tested for a value as
    // well; exportStatement() dereferences it without a further test.
    return m_view == View::shown && m_watch->statementPhase() == ContactStatementWatch::Phase::ready &&
           m_watch->balancePhase() == ContactStatementWatch::Phase::ready && m_watch->balance().has_value();
}

void ContactDetailScreen::refreshExport()
{
    const bool ready = canExport();
    m_export->setEnabled(ready);
    // The button never greys itself; a faint icon says that it waits for the figures.
    m_export->setColor(ready ? std::nullopt : std::optional<QColor>(AppColors::withOpacity(AppTheme::of(this).mode.text2, 0.4)));
}

QCoro::Task<void> ContactDetailScreen::exportStatement()
{
    if (!canExport() || !m_contact)
        co_return;
    // Read at the press. A change of period makes the watch read the statement again, and
    // canExport() refuses while that runs, so period and entries belong together.
    const std::optional<StatementPeriod> period = m_scope.service<StatementDateRangeState>().period();
    auto sheet = showContactExportSheet(m_scope, this, *m_watch->balance(), *m_contact, period, m_watch->entries());
    co_await sheet;
}

void ContactDetailScreen::refreshTexts()
{
    // While no contact is on screen the title is the general one, and the two buttons that need a
    // contact are hidden.
    const bool shown = m_view == View::shown && m_contact;
    m_title->setText(shown ? m_contact->name : tr(u"Contact Detail"_qs, u"تفاصيل جهة الاتصال"_qs));
    m_export->setTooltip(tr(u"Export / Print"_qs, u"تصدير / طباعة"_qs));
    m_edit->setTooltip(tr(u"Edit"_qs, u"تعديل"_qs));
    m_export->setVisible(shown);
    m_edit->setVisible(shown);
    // The tab bar comes with the body, while the constructor and load() call this earlier.
    if (m_tabBar) {
        m_tabBar->setTabText(statementTab, tr(u"Statement"_qs, u"كشف حساب"_qs));
        m_tabBar->setTabText(ordersTab, tr(u"Orders"_qs, u"الطلبات"_qs));
        m_tabBar->setTabText(purchasesTab, tr(u"Purchases"_qs, u"المشتريات"_qs));
    }
}

void ContactDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the cards' direction is settled here. The page height follows from the viewport's own
    // resize event, since the viewport gets its new size separately from this widget.
    placeHeaderCards();
}

void ContactDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of reading direction is taken as the sign of a language switch, so title, tooltips
    // and tab names are fetched again.
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshTexts();
}

// Sees the events of the whole application, so the cheap tests of type come first. A resize is
// noted and still passed on; only a wheel turn can be swallowed, when forwardWheel() returns true.
bool ContactDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitPages();
    // Qt also delivers wheel events to window objects that are not widgets; the test keeps the
    // cast below valid.
    if (event->type() == QEvent::Wheel && watched->isWidgetType())
        return forwardWheel(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

// Returns true when the turn went into the outer scroll area and the list must not get it, false
// to let it run its usual way. Turns outside this screen's tab pages, over the header for
// instance, are left alone.
bool ContactDetailScreen::forwardWheel(QWidget *target, QWheelEvent *event)
{
    if (!m_pages || m_view != View::shown || !m_pages->isAncestorOf(target))
        return false;
    const int delta = event->angleDelta().y();
    // A purely sideways turn has no vertical part and stays with the widget under the cursor.
    if (delta == 0)
        return false;
    QScrollBar *outer = m_scroll->verticalScrollBar();
    // Touchpads may report exact pixels, which are taken as they are. Otherwise a wheel notch
    // counts 120: with 3 lines per notch and 20 pixels per line, -120 * 3 * 20 / 120 gives -60.
    // Multiplying before dividing keeps small steps alive: 15 still gives 7.
    const int pixels =
        event->pixelDelta().y() != 0 ? event->pixelDelta().y() : delta * QApplication::wheelScrollLines() * 20 / 120;
    if (delta < 0) {
        // Down: the header goes first, then the list under the cursor scrolls.
        if (outer->value() >= outer->maximum())
            return false;
        // pixels is negative here, so subtracting moves down. The scroll bar clamps the value:
        // from 50 with a maximum of 80, a step of 60 ends at 80, and the next turn goes to the
        // list.
        outer->setValue(outer->value() - pixels);
        return true;
    }
    // Up: the list under the cursor back to its top first, then the header comes back.
    for (QWidget *w = target; w && w != m_pages; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            if (area->verticalScrollBar()->value() > area->verticalScrollBar()->minimum())
                return false;
    // The header is already fully back, so the turn is not swallowed.
    if (outer->value() <= outer->minimum())
        return false;
    outer->setValue(outer->value() - pixels);
    return true;
}
