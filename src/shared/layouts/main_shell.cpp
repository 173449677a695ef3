/*
 * Frames the current page with navigation: a sidebar in a wide window, a bottom bar with a docked
 * round button in a narrow one. Both are built once in the constructor, and applyLayout shows one
 * or the other as the width changes. Clicks go to the router, whose location change comes back
 * through updateSelection to mark the matching entries. The sidebar is torn down and rebuilt when
 * the profile or the layout direction changes, so the sync counts are kept in members and put into
 * the new widgets. Widgets are found again by object name, which must therefore stay unique and
 * unchanged.
 */
#include "shared/layouts/main_shell.h"

#include "shared/widgets/v_sync_pill.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_floating_clearance.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_logo_dot.h"
#include "shared/widgets/v_status_pill.h"
#include "shared/widgets/v_toast.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The text is chosen at the moment of the call, so labels made with it keep their language until
// they are rebuilt or set again.
QString tr2(const QWidget *w, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(w, english, arabic);
}

// Mirrors a rectangle written for left-to-right when the widget runs right-to-left. In a tile 220
// wide, a box at x 12 and 18 wide moves to x 190, again 12 from the edge.
QRect visual(const QWidget *w, const QRect &logical)
{
    return QStyle::visualRect(w->layoutDirection(), w->rect(), logical);
}

// Gives the left edge, or the right one in a right-to-left widget. The result carries
// Qt::AlignAbsolute, so Qt does not mirror it a second time.
Qt::Alignment leading(const QWidget *w)
{
    return QStyle::visualAlignment(w->layoutDirection(), Qt::AlignLeft);
}

QFont fontOf(qreal size, int weight, qreal letterSpacing = 0)
{
    return AppTextStyle::sans(size, weight).withLetterSpacing(letterSpacing).font();
}

QColor surfaceOf(const QWidget *w)
{
    return AppTheme::of(w).mode.surface;
}
QColor lineOf(const QWidget *w)
{
    return AppTheme::of(w).mode.border;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints its Window colour only with this switched on; without it the
    // line would not show.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, lineOf(parent));
    line->setPalette(p);
    return line;
}

// One entry of the sidebar: icon and label on the leading side; filled when selected.
class SidebarTile : public QAbstractButton
{
public:
    SidebarTile(VIconData icon, const QString &label, bool destructive, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_destructive(destructive)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the tile when the pointer enters or leaves, which the hover background
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(40);
        setFont(fontOf(13, 500));
    }
    // Repaints only on a real change, as updateSelection calls this for each navigation tile
    // whenever the location changes. The dynamic property mirrors the state for code that sees the
    // tile only as a QObject.
    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {sidebarTileWidth, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Brightness b = AppTheme::brightnessOf(this);
        QColor fg = AppColors::muted;
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::pick(b, AppColors::ink, AppColors::accent));
            p.drawRoundedRect(rect(), AppRadius::listTile, AppRadius::listTile);
            fg = AppColors::white;
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::of(this).mode.sunken);
            p.drawRoundedRect(rect(), AppRadius::listTile, AppRadius::listTile);
        }
        // Comes after the selected and hover branches, so the danger colour wins over both.
        if (m_destructive)
            fg = AppColors::danger;
        const int iconSize = 18;
        const QRect iconBox = visual(this, QRect(12, (height() - iconSize) / 2, iconSize, iconSize));
        VIcons::paint(p, m_icon, iconBox, fg);
        // The text starts at 42, after the 12 margin, the 18 icon and a 12 gap, and stops 12
        // before the far edge: a 220 wide tile leaves it 166. It is laid out left-to-right and
        // then mirrored like the icon.
        const QRect textBox = visual(this, QRect(12 + iconSize + 12, 0, width() - 24 - iconSize - 12, height()));
        p.setPen(fg);
        p.setFont(font());
        p.drawText(textBox, int(leading(this) | Qt::AlignVCenter),
                   fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    static constexpr int sidebarTileWidth = 220;
    VIconData m_icon;
    bool m_destructive;
    bool m_selected = false;
};

// One entry of the bottom bar, with the pending-orders badge where it has one.
class BottomItem : public QAbstractButton
{
public:
    BottomItem(VIconData icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(56);
        // Expanding in both directions lets the items fill the bar's height and share its width,
        // so the whole cell can be clicked and not just the icon.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    bool isSelected() const { return m_selected; }
    // An empty text removes the badge, because paintEvent draws the pill only for a non-empty one.
    void setBadge(const QString &badge)
    {
        m_badge = badge;
        setProperty("badge", badge);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const QColor fg = m_selected ? theme.bottomNavigationSelected : AppColors::muted;
        const int iconSize = AppSizes::navigationBarIcon;
        const int top = 9;
        // The selected item gets a small bar, 24 by 3, centred at its top edge, along with a
        // thicker icon stroke and a bolder label.
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(fg);
            p.drawRoundedRect(QRectF(width() / 2.0 - 12, 2, 24, 3), 1.5, 1.5);
        }
        const QRect iconBox((width() - iconSize) / 2, top, iconSize, iconSize);
        VIcons::paint(p, m_icon, iconBox, fg, m_selected ? 2.0 : AppStroke::icon);
        if (!m_badge.isEmpty()) {
            QFont f = fontOf(9, 700);
            const QFontMetrics fm(f);
            // At least as wide as it is high, so a single digit sits in a circle; longer texts get
            // 4 of padding on both sides.
            const int w = std::max(16, fm.horizontalAdvance(m_badge) + 8);
            // The width cancels out on the right, so the pill's right edge stays 12 past
            // iconBox.right() and a longer badge such as "99+" grows to the left over the icon.
            const QRectF pill(iconBox.right() + 4 - w + 8, iconBox.top() - 4, w, 16);
            p.setPen(QPen(AppColors::white, 1.5));
            p.setBrush(AppColors::danger);
            p.drawRoundedRect(pill, 8, 8);
            p.setPen(AppColors::white);
            p.setFont(f);
            p.drawText(pill, Qt::AlignCenter, m_badge);
        }
        p.setPen(fg);
        p.setFont(fontOf(11, m_selected ? 700 : 500));
        // The label takes what is left below the icon: it begins 4 under it and ends 2 above the
        // bottom edge, with 2 kept free at each side.
        const QRect textBox(2, top + iconSize + 4, width() - 4, height() - top - iconSize - 6);
        p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    VIconData m_icon;
    bool m_selected = false;
    QString m_badge;
};

// The bar itself: its surface with a round notch for the point-of-sale button.
class BottomBar : public QWidget
{
public:
    // Added to the button's radius to get the notch's, so a ring this wide stays open around the
    // docked button.
    static constexpr int notchMargin = 7;
    explicit BottomBar(QWidget *parent) : QWidget(parent) { setFixedHeight(MainShell::bottomBarHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        bar.addRect(rect());
        const qreal r = MainShell::posButtonSize / 2.0 + notchMargin;
        QPainterPath notch;
        // The circle is centred on the bar's top edge, so only its lower half cuts into the bar.
        // placeFloatingWidgets centres the button on the same point; the two must move together.
        notch.addEllipse(QPointF(width() / 2.0, 0), r, r);
        p.fillPath(bar.subtracted(notch), surfaceOf(this));
        p.setPen(QPen(lineOf(this), AppStroke::hairline));
        // The top line is drawn in two pieces that stop at the notch, as a single one would run
        // across the opening. The half pixel offset centres a one pixel stroke on the first row.
        p.drawLine(QPointF(0, 0.5), QPointF(width() / 2.0 - r, 0.5));
        p.drawLine(QPointF(width() / 2.0 + r, 0.5), QPointF(width(), 0.5));
    }
};

// The round point-of-sale button docked in the bottom bar's notch.
class PosFab : public QAbstractButton
{
public:
    explicit PosFab(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(MainShell::posButtonSize, MainShell::posButtonSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::black, 0.12));
        // The shadow is drawn first and its centre lies 3 below that of the disc, so only its
        // lower rim shows under it.
        p.drawEllipse(rect().adjusted(2, 4, -2, 0));
        p.setBrush(isDown() ? AppColors::accentDeep : AppColors::accent);
        p.drawEllipse(rect().adjusted(1, 1, -1, -3));
        const int s = 26;
        // Raised by 1 because the disc, inset 1 at the top and 3 at the bottom, is centred 1 above
        // the middle of the widget.
        VIcons::paint(p, VIcons::cash, QRect((width() - s) / 2, (height() - s) / 2 - 1, s, s), AppColors::white);
    }
};

// The shell's sync status in one read. Rows being sent are not sent yet. Given up are the rows
// of this tenant's queue that used up their retries, which the user can still send again or
// repair; the archive is left out, as no one can act on what it holds, and so are the rows
// another tenant queued on this device.
MainShell::SyncCounts readSyncCounts(SqlConnection &c, const QString &tenant)
{
    // The values are bound to the question marks by position, so the list must change together
    // with the SQL. A failed row is never in both counts: below maxRetries it still waits, from
    // maxRetries on it can only be given up. A row without a tenant is counted as given up for
    // whoever is signed in.
    const auto row = c.selectFirst(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM sync_queue WHERE status IN (?, ?) OR (status = ? AND retry_count < ?)) "
            "AS waiting, (SELECT COUNT(*) FROM sync_queue WHERE status = ? AND retry_count >= ? "
            "AND (tenant_domain = ? OR tenant_domain IS NULL)) AS given_up"),
        {SyncQueueDao::pending, SyncQueueDao::inProgress, SyncQueueDao::failed, qint64(SyncQueueDao::maxRetries),
         SyncQueueDao::failed, qint64(SyncQueueDao::maxRetries), tenant});
    // Without a row both counts are zero.
    if (!row)
        return {};
    return {int(row->integer(u"waiting")), int(row->integer(u"given_up"))};
}
} // namespace

// The order of the steps matters. The sidebar and the bottom bar must both exist before either is
// filled, because each rebuild ends in updateSelection, which searches both. The round button must
// exist before applyLayout shows or hides it. The clock and the exit are held as functions, and
// handleBack goes through them instead of calling the system directly.
MainShell::MainShell(AppScope &scope, Router &router, QWidget *page, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_router(router), m_page(page),
      m_clock([] { return std::chrono::steady_clock::now(); }), m_exit([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("mainShell"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setAutoFillBackground(true);
    m_sidebarLayout = new QVBoxLayout(m_sidebar);
    m_sidebarLayout->setContentsMargins(AppSpacing::s16, AppSpacing::s16, AppSpacing::s16, AppSpacing::s16);
    m_sidebarLayout->setSpacing(AppSpacing::s12);
    outer->addWidget(m_sidebar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Makes the page a child of the shell, so it is destroyed with it.
    page->setParent(this);
    // The page takes all the spare height; the bar below has a fixed one.
    column->addWidget(page, 1);
    m_bottomBar = new BottomBar(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    column->addWidget(m_bottomBar);
    outer->addLayout(column, 1);

    // Belongs to no layout, because it has to overlap both the page and the bar.
    // placeFloatingWidgets positions it by hand.
    m_posFab = new PosFab(this);
    m_posFab->setObjectName(QStringLiteral("bottomBarPosButton"));
    connect(m_posFab, &QAbstractButton::clicked, this, [this] { m_router.goAsked(QStringLiteral("/pos")); });

    rebuildBottomBar();
    rebuildSidebar();

    connect(&m_router, &Router::locationChanged, this, &MainShell::updateSelection);
    // A change of profile can add or remove permissions, and with them sidebar entries, so the
    // whole sidebar is built again.
    connect(&m_scope.currentUserProfile(), &CurrentUserProfileNotifier::changed, this, &MainShell::rebuildSidebar);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The engine decides whether a cycle may run now; the shell only asks.
        if (state == Qt::ApplicationActive)
            m_scope.syncEngine().requestFullSync();
    });
    watchSyncCounts();
    // The counts are the signed-in tenant's: another sign-in counts its own.
    connect(&m_scope.authNotifier(), &AuthNotifier::changed, this, &MainShell::watchSyncCounts);
    // Nothing is known about the layout yet, so this first call always sets the visibility of both
    // navigations.
    applyLayout();
}

MainShell::~MainShell() = default;

int MainShell::navIndexFor(const QString &path)
{
    // The entry that leads to the location's module: one of the bar's own, else More for the
    // modules the More screen offers; the till has the round button instead.
    const AppModule *owner = AppModules::ownerOf(path);
    // A path without a module stands for itself. That is how "/more", which is no module, still
    // matches entry 3. "/purchase-orders/7" becomes "/purchase", is not on the bar and ends at
    // More, also 3, while "/pos" gives -1.
    const QString module = owner ? owner->path : path;
    for (int i = 0; i < 4; ++i)
        if (navPathFor(i) == module)
            return i;
    return AppModules::morePaths().contains(module) ? 3 : -1;
}

// The index is the item's position in the bar, and rebuildBottomBar uses the same order for its
// icons, labels and object names. A new order has to be made in all of them. An index outside 0 to
// 3 gives an empty path.
QString MainShell::navPathFor(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("/dashboard");
    case 1:
        return QStringLiteral("/orders");
    case 2:
        return QStringLiteral("/accounts");
    case 3:
        return QStringLiteral("/more");
    default:
        return {};
    }
}

// Keeps the order of groups and entries. A group whose entries are all hidden is dropped, so no
// header stands alone. Each path that is returned has a module in the table, which rebuildSidebar
// relies on.
std::vector<AppNavGroup> MainShell::visibleGroups(const CurrentUserProfile &profile)
{
    std::vector<AppNavGroup> out;
    for (const AppNavGroup &group : AppModules::sidebarGroups()) {
        AppNavGroup kept{group.english, group.arabic, {}};
        for (const QString &path : group.paths)
            if (const AppModule *m = AppModules::module(path); m && AppModules::isVisible(*m, profile))
                kept.paths << path;
        if (!kept.paths.isEmpty())
            out.push_back(std::move(kept));
    }
    return out;
}

// 0 or less gives an empty text and so no badge, 99 gives "99" and 100 gives "99+".
QString MainShell::badgeText(int count)
{
    if (count <= 0)
        return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

// Replaces the sidebar's whole content, since the entries depend on the profile's permissions and
// the texts on the language. What must survive is read back from members: the sync counts here,
// the selection through updateSelection at the end.
void MainShell::rebuildSidebar()
{
    while (QLayoutItem *item = m_sidebarLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The old widgets live on until the event loop deletes them. They are hidden at once
            // so they do not show beside the new ones, and lose their names so that findChild
            // finds the new pill and not the old one.
            w->hide();
            for (QObject *named : w->findChildren<QObject *>())
                named->setObjectName(QString());
            w->setObjectName(QString());
            // The click that asked for this may still be running inside one of these widgets.
            w->deleteLater();
        }
        // The layout item is separate from its widget: taking it out passes it to the caller, and
        // deleting it leaves the widget alone.
        delete item;
    }
    QPalette pal = m_sidebar->palette();
    pal.setColor(QPalette::Window, surfaceOf(this));
    m_sidebar->setPalette(pal);

    auto *header = new QWidget(m_sidebar);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(AppSpacing::s10);
    headerRow->addWidget(new VLogoDot(36, VLogoTone::accent, QStringLiteral("ف"), header));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    // Labels align by their own text otherwise; these follow the interface's direction.
    const Qt::Alignment leadingEdge = Qt::AlignAbsolute | leading(this) | Qt::AlignVCenter;
    auto *product = new QLabel(QStringLiteral("veltano"), header);
    product->setFont(fontOf(16, 700));
    product->setAlignment(leadingEdge);
    // A direction mark keeps the mixed caption in the interface's reading order.
    const QString mark = layoutDirection() == Qt::RightToLeft ? QStringLiteral("\u200F") : QStringLiteral("\u200E");
    auto *caption = new QLabel(mark + QStringLiteral("فلتانو · POS"), header);
    caption->setFont(fontOf(11, 500));
    caption->setAlignment(leadingEdge);
    QPalette muted = caption->palette();
    muted.setColor(QPalette::WindowText, AppColors::muted);
    caption->setPalette(muted);
    names->addWidget(product);
    names->addWidget(caption);
    headerRow->addLayout(names, 1);
    m_sidebarLayout->addWidget(header);

    // Before the first count nothing is known to wait; a failed read stays failed across rebuilds.
    auto *pill = new VSyncPill(m_syncCounts.value_or(SyncCounts{}).waiting, m_syncCounts.value_or(SyncCounts{}).givenUp,
                               m_sidebar);
    // setSyncCounts and setSyncUnknown find the pill by this name, so later results reach
    // whichever pill is current.
    pill->setObjectName(QStringLiteral("syncStatusPill"));
    // The zeros passed above are placeholders; without counts the pill is switched to its unknown
    // state instead of claiming that nothing waits.
    if (!m_syncCounts)
        pill->setUnknown();
    m_sidebarLayout->addWidget(pill, 0, leading(this));
    m_sidebarLayout->addWidget(divider(m_sidebar));

    const CurrentUserProfile &profile = m_scope.currentUserProfile().state();
    // The till is not among the sidebar groups, so its permission is checked here and not by
    // visibleGroups.
    if (profile.hasPermission(ModulePermission::pos)) {
        auto *pos = new VButton(tr2(this, QStringLiteral("Point of Sale"), QStringLiteral("نقطة البيع")),
                                VButtonVariant::primary, VButtonSize::md, m_sidebar);
        pos->setObjectName(QStringLiteral("sidebarPosButton"));
        pos->setDsIcon(VIcons::cash);
        pos->setFullWidth(true);
        pos->setOnPressed([this] { m_router.goAsked(QStringLiteral("/pos")); });
        m_sidebarLayout->addWidget(pos);
    }

    auto *scroll = new QScrollArea(m_sidebar);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width, so the tiles reach across the sidebar and long
    // labels are cut short instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list shows the sidebar's surface through it.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #sidebarGroups { background: transparent; }"));
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sidebarGroups"));
    list->setAutoFillBackground(false);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (const AppNavGroup &group : visibleGroups(profile)) {
        auto *label = new QLabel(tr2(this, group.english, group.arabic).toUpper(), list);
        label->setObjectName(QStringLiteral("sidebarGroup:") + group.english);
        label->setFont(fontOf(10.5, 700, 1.2));
        label->setPalette(muted);
        label->setContentsMargins(12, 10, 12, 4);
        label->setAlignment(leadingEdge);
        listLayout->addWidget(label);
        for (const QString &path : group.paths) {
            // Not null: visibleGroups keeps only paths that have a module.
            const AppModule *m = AppModules::module(path);
            auto *tile = new SidebarTile(m->icon, tr2(this, m->english, m->arabic), false, list);
            tile->setObjectName(QStringLiteral("sidebarTile:") + path);
            // Marks the tile as a navigation entry. The logout tile has no such property, so
            // updateSelection passes over it.
            tile->setProperty("navPath", path);
            // The path is captured by value, because the click comes long after the group list of
            // this loop is gone.
            connect(tile, &QAbstractButton::clicked, this, [this, path] { m_router.goAsked(path); });
            listLayout->addWidget(tile);
        }
    }
    // Takes up the spare height, so a short list stays packed at the top.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    m_sidebarLayout->addWidget(scroll, 1);

    m_sidebarLayout->addWidget(divider(m_sidebar));
    // Added below the scroll area and not to its list, so it stays in view however long the list
    // is.
    auto *logout = new SidebarTile(VIcons::logout, tr2(this, QStringLiteral("Logout"), QStringLiteral("تسجيل الخروج")),
                                   true, m_sidebar);
    logout->setObjectName(QStringLiteral("sidebarLogout"));
    connect(logout, &QAbstractButton::clicked, this, [this] { confirmLogout(this, m_scope, m_router); });
    m_sidebarLayout->addWidget(logout);

    // New tiles start out unselected, so the current location has to be marked again.
    updateSelection();
}

// The first call creates the layout and the four items; later calls find the layout in place and
// only set the texts again. The items and their connections therefore last as long as the bar.
void MainShell::rebuildBottomBar()
{
    QHBoxLayout *row = qobject_cast<QHBoxLayout *>(m_bottomBar->layout());
    if (!row) {
        row = new QHBoxLayout(m_bottomBar);
        row->setContentsMargins(AppSpacing::s4, 0, AppSpacing::s4, 0);
        row->setSpacing(0);
        const VIconData icons[] = {VIcons::chart, VIcons::invoice, VIcons::cash, VIcons::grip};
        for (int i = 0; i < 4; ++i) {
            // Leaves a gap between the second and the third item. With two equally stretched items
            // on either side it stays in the middle, under the round button and its notch.
            if (i == 2)
                row->addSpacing(48);
            auto *item = new BottomItem(icons[i], m_bottomBar);
            item->setObjectName(QStringLiteral("bottomNav%1").arg(i));
            connect(item, &QAbstractButton::clicked, this, [this, i] { m_router.goAsked(navPathFor(i)); });
            row->addWidget(item, 1);
        }
    }
    const QString labels[][2] = {{QStringLiteral("Home"), QStringLiteral("الرئيسية")},
                                 {QStringLiteral("Orders"), QStringLiteral("الطلبات")},
                                 {QStringLiteral("Accounts"), QStringLiteral("الحسابات")},
                                 {QStringLiteral("More"), QStringLiteral("المزيد")}};
    for (int i = 0; i < 4; ++i)
        if (auto *item = m_bottomBar->findChild<QAbstractButton *>(QStringLiteral("bottomNav%1").arg(i)))
            item->setText(tr2(this, labels[i][0], labels[i][1]));
    // Shows the stored count again; on the first call this also sets the initial badge state.
    setPendingOrders(m_pendingOrders);
    updateSelection();
}

void MainShell::updateSelection()
{
    const QString path = m_router.currentPath();
    // The tile of the location's module is selected ("/stock-take/3" selects Stock Take alone,
    // not Stock Management too).
    const AppModule *owner = AppModules::ownerOf(path);
    // The tiles are not QObject classes of their own, so they are told apart by their path.
    for (auto *button : m_sidebar->findChildren<QAbstractButton *>()) {
        // An absent property reads as an empty string, which leaves out buttons that are not
        // navigation entries, such as the till button and logout.
        const QString itemPath = button->property("navPath").toString();
        if (auto *tile = dynamic_cast<SidebarTile *>(button); tile && !itemPath.isEmpty())
            tile->setSelected(owner && owner->path == itemPath);
    }
    // For -1, as on the till, no index matches and all four items are cleared.
    const int index = navIndexFor(path);
    for (int i = 0; i < 4; ++i)
        if (auto *item = dynamic_cast<BottomItem *>(
                m_bottomBar->findChild<QAbstractButton *>(QStringLiteral("bottomNav%1").arg(i))))
            item->setSelected(i == index);
}

void MainShell::watchSyncCounts()
{
    // Read once and captured by value, so this watch goes on counting for the same tenant. That is
    // why a change of sign-in calls the method again.
    const QString tenant = m_scope.syncQueueDao().currentTenant();
    // The handle is kept in a member, where a later call puts the new watch in place of the
    // earlier one. Results and errors both end in a setter that updates the stored counts and the
    // pill together.
    m_syncWatch = m_scope.appDatabase().watch<MainShell::SyncCounts>(
        {QStringLiteral("sync_queue")}, [tenant](SqlConnection &c) { return readSyncCounts(c, tenant); },
        [this](const SyncCounts &counts) { setSyncCounts(counts); },
        [this](const QString &error) {
            qWarning().noquote() << "MainShell: the sync status cannot be read:" << error;
            setSyncUnknown();
        });
}

// The counts are stored before the pill is touched, so a sidebar rebuilt later starts with them.
void MainShell::setSyncCounts(const SyncCounts &counts)
{
    m_syncCounts = counts;
    if (auto *pill = m_sidebar->findChild<VSyncPill *>(QStringLiteral("syncStatusPill")))
        pill->setCounts(counts.waiting, counts.givenUp);
}

void MainShell::setSyncUnknown()
{
    // Clearing the stored counts keeps a later rebuild from showing old numbers as if they were
    // current.
    m_syncCounts.reset();
    if (auto *pill = m_sidebar->findChild<VSyncPill *>(QStringLiteral("syncStatusPill")))
        pill->setUnknown();
}

// The number is kept as well as shown, because rebuildBottomBar sets the badge again from it. A
// negative count is stored as 0 and shows no badge.
void MainShell::setPendingOrders(int count)
{
    m_pendingOrders = std::max(count, 0);
    if (auto *orders = m_bottomBar->findChild<QAbstractButton *>(QStringLiteral("bottomNav1")))
        if (auto *item = dynamic_cast<BottomItem *>(orders))
            item->setBadge(badgeText(count));
}

void MainShell::applyLayout()
{
    // Until the router puts the shell into its view, the view's window tells the width.
    const QWidget *probe = window() == this ? m_router.view() : this;
    const bool wide = ResponsiveContext::isTablet(probe);
    // Stops here while the window stays on the same side of the tablet width. Without this, each
    // resize would forget a first back press, as the reset below would run again.
    if (m_layoutKnown && wide == m_wide)
        return;
    m_layoutKnown = true;
    m_wide = wide;
    m_sidebar->setVisible(wide);
    m_bottomBar->setVisible(!wide);
    m_posFab->setVisible(!wide);
    // The button rises half its height over the page: the pages keep their content clear of it.
    VFloatingClearance::reserve(m_page, wide ? 0 : posButtonSize / 2 + VFloatingClearance::gap);
    // The narrow layout starts afresh each time it is shown.
    m_lastBackPress.reset();
    placeFloatingWidgets();
}

// Does nothing in the wide layout, where the button is hidden.
void MainShell::placeFloatingWidgets()
{
    if (!m_wide) {
        const QRect bar = m_bottomBar->geometry();
        // QRect's centre is computed from right(), which is one less than left plus width, hence
        // the 1 added. For a bar 400 wide at x 0 the centre is 199, and the button's middle lands
        // on 200. Vertically the button's middle lies on the bar's top edge.
        m_posFab->move(bar.center().x() - posButtonSize / 2 + 1, bar.top() - posButtonSize / 2);
        // Keeps the button above the page and the bar, which are its siblings and would otherwise
        // be able to cover it.
        m_posFab->raise();
    }
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
    // The layout places the bar after this event; the button follows it then.
    QTimer::singleShot(0, this, &MainShell::placeFloatingWidgets);
    // Places the button at once by the bar's present geometry; the queued call then corrects it if
    // the layout moves the bar.
    placeFloatingWidgets();
}

// The shell may have been put into a window since it was built, so the width is judged again
// before the first paint.
void MainShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyLayout();
    placeFloatingWidgets();
}

void MainShell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts follow the layout direction, which every language switch changes.
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The sidebar is built anew, while the bottom bar keeps its items and only changes their
        // texts.
        rebuildSidebar();
        rebuildBottomBar();
    } else if (event->type() == QEvent::PaletteChange) {
        // Tiles and bars read the theme each time they paint, but the sidebar's background is a
        // stored palette colour and has to be set again. The palette is set on the child, so it
        // does not bring another PaletteChange to the shell.
        QPalette pal = m_sidebar->palette();
        pal.setColor(QPalette::Window, surfaceOf(this));
        m_sidebar->setPalette(pal);
    }
}

// Acts only in the narrow layout. Away from the dashboard it goes there; on the dashboard the
// first press shows a hint and a second one within exitPressWindow exits.
void MainShell::handleBack()
{
    if (m_wide)
        return;
    const QString dashboard = homePath();
    if (m_router.currentPath() != dashboard) {
        m_router.go(dashboard);
        return;
    }
    const auto now = m_clock();
    // The comparison is strict, so a press exactly at the end of the window still exits. A later
    // one counts as a first press again and restarts the window.
    if (!m_lastBackPress || now - *m_lastBackPress > exitPressWindow) {
        m_lastBackPress = now;
        VToast::show(this, tr2(this, QStringLiteral("Press again to exit"), QStringLiteral("اضغط مرة أخرى للخروج")));
        return;
    }
    m_exit();
}

// Uses only its arguments, not the shell's members. The asking widget sets the language and is
// what the dialog is opened from. The call returns while the dialog is still open, and the signing
// out happens in the answer handler.
void MainShell::confirmLogout(QWidget *from, AppScope &scope, Router &router)
{
    const QString logout = tr2(from, QStringLiteral("Logout"), QStringLiteral("تسجيل الخروج"));
    VConfirmOptions options;
    options.confirmLabel = logout;
    options.cancelLabel = tr2(from, QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.destructive = true;
    options.dsIcon = VIcons::logout;
    VConfirmDialog *dialog = VConfirmDialog::open(
        from,
        tr2(from, QStringLiteral("Are you sure you want to logout?"), QStringLiteral("هل أنت متأكد من تسجيل الخروج؟")),
        logout, options);
    // No dialog was opened, so there is no answer to wait for and the user stays signed in.
    if (!dialog)
        return;
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    // Turns null when the asking widget is destroyed while the dialog is open; the answer is then
    // ignored, even a yes.
    QPointer<QWidget> asker(from);
    // The router is the connection's context, so the handler is dropped if the router goes first.
    // The scope is held by plain reference and must outlive the dialog.
    QObject::connect(dialog, &VConfirmDialog::answered, &router, [asker, &scope, &router](bool confirmed) {
        if (!confirmed || !asker)
            return;
        // Neither is waited for: the profile empties at once, the stores follow.
        scope.currentUserProfile().clear();
        scope.authNotifier().logout();
        // Signing out may have sent the router there already.
        if (router.currentPath() != AppModules::signInPath)
            router.go(AppModules::signInPath);
    });
}
