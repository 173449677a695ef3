/*
 * Builds the settings page as one scrolling column of cards and keeps what they show in step with
 * the app's notifiers. build() makes the whole body from the section methods, which leave changing
 * values blank, and then runs the refresh methods to fill them; the constructor hooks the same
 * refresh methods to the notifiers' signals. Input goes the other way: a handler calls a notifier,
 * the sync engine, the queue or the router, and the page changes when a signal comes back. Refresh
 * methods find many widgets by object name, so a name given in a section must match the lookup. A
 * language or palette change replaces the whole body.
 */
#include "features/settings/ui/screens/settings_screen.h"

#include "build_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/date_time.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/link_service.h"
#include "features/settings/providers/pending_sync_count.h"
#include "features/settings/providers/settings_providers.h"
#include "features/settings/ui/widgets/settings_divider.h"
#include "features/stock/ui/widgets/low_stock_threshold_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/catalogue_row.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int rowIcon = 22;

// One row of a settings card: an icon, a title with an optional line under it, and a control
// or a chevron at its end. A row with a tap action shades under the pointer.
class SettingsTile : public CatalogueRow
{
public:
    // The action is copied into the base rather than moved, because m_tappable reads the same
    // parameter right after it; a moved-from function would test as empty and the row would lose
    // its shading. The object name is also the stem for the names of the row's parts:
    // "settingsEmail" gives "settingsEmailIcon", "settingsEmailTitle" and "settingsEmailLine".
    SettingsTile(const QString &name, std::optional<VIconData> icon, const QString &title, QWidget *parent,
                 std::function<void()> onTap = {})
        : CatalogueRow(onTap, parent), m_tappable(bool(onTap))
    {
        setObjectName(name);
        // Without an action the row gives up its own cursor and takes its parent's, which tells
        // the user that a tap does nothing here.
        if (!m_tappable)
            unsetCursor();
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(4, 8, 4, 8);
        m_row->setSpacing(14);
        if (icon) {
            m_icon = new VIcon(*icon, rowIcon, AppTheme::of(parent).mode.text2, this);
            m_icon->setObjectName(name + u"Icon"_qs);
            m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), this);
        m_title->setObjectName(name + u"Title"_qs);
        m_title->setMaxLines(2);
        texts->addWidget(m_title);
        m_line = new VText({}, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
        m_line->setObjectName(name + u"Line"_qs);
        m_line->setMaxLines(2);
        m_line->hide();
        texts->addWidget(m_line);
        // The texts take all spare width, which pushes whatever addTrailing() appends to the end
        // edge.
        m_row->addLayout(texts, 1);
        setMinimumHeight(52);
    }

    // Null for a row built without an icon, as the printer status row is; callers that recolour it
    // do so only on rows they gave one.
    VIcon *icon() const { return m_icon; }
    VText *title() const { return m_title; }
    // An empty text hides the line altogether instead of leaving a blank second row, so the title
    // then stands alone. The refresh methods rely on this to take a line away again.
    void setLine(const QString &line)
    {
        m_line->setText(line);
        m_line->setVisible(!line.isEmpty());
    }
    // Widgets line up in the order of the calls, from the texts towards the end edge.
    void addTrailing(QWidget *widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }
    void addChevron()
    {
        // The chevron points the way the page opens: away from the start edge.
        const bool rtl = ResponsiveContext::isRtl(this);
        addTrailing(new VIcon(rtl ? VIcons::chevLeft : VIcons::chevRight, 20, this));
    }

protected:
    // The cursor doubles as the row's enabled mark: refreshSync() gives Sync Now an arrow while a
    // sync runs, and the row then skips the base painting although it still has its action.
    void paintEvent(QPaintEvent *event) override
    {
        // A row that only shows something does not pretend to be a button.
        if (m_tappable && cursor().shape() == Qt::PointingHandCursor)
            CatalogueRow::paintEvent(event);
    }

private:
    bool m_tappable;
    QHBoxLayout *m_row;
    VIcon *m_icon = nullptr;
    VText *m_title;
    VText *m_line;
};

// The printer's state: a small dot in the error colour.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent) : QWidget(parent) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::of(this).mode.error);
        painter.drawEllipse(QRectF(rect()));
    }
};

// The pending count as a small capsule: on the error tone while changes wait, neutral at 0.
class CountChip : public QWidget
{
public:
    explicit CountChip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"settingsPendingChip"_qs);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The caller passes the finished, translated text beside the number; the number only picks the
    // tone. Text and tone are mirrored as dynamic properties, readable through a plain QWidget
    // pointer, since the class itself cannot be named outside this namespace.
    void setCount(int count, const QString &text)
    {
        m_count = count;
        m_text = text;
        setProperty("text", text);
        setProperty("warning", isWarning());
        // The size hint depends on the text and the size policy is Fixed, so the layout has to ask
        // again: without this, going from "9 pending" to "10 pending" would keep the narrower box.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    bool isWarning() const { return m_count > 0; }

    QSize sizeHint() const override
    {
        // Joined Arabic letters can draw wider than their advance says: a little room keeps the
        // label whole.
        const QFontMetricsF metrics(font());
        // The wider of the two measures counts: an advance of 50 and a drawn width of 53 give 53 +
        // 6 = 59, to which VPill::sizeFor adds the padding.
        const qreal width = std::max(metrics.horizontalAdvance(m_text), metrics.boundingRect(m_text).width()) + 6;
        return VPill::sizeFor(QSizeF(width, metrics.height()), 10, 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = isWarning() ? theme.colorScheme.errorContainer : theme.colorScheme.surfaceContainerHighest;
        const QColor ink = isWarning() ? theme.colorScheme.onErrorContainer : theme.colorScheme.onSurfaceVariant;
        VPill::paint(painter, QRectF(rect()), fill);
        // The padding of 10 and 4 has to equal the one in sizeHint(); with other numbers here the
        // label's box would no longer match the room reserved for it.
        VPill::paintLabel(painter, VPill::contentBox(QRectF(rect()), 10, 4), m_text, font(), ink, layoutDirection(),
                          Qt::AlignCenter);
    }

private:
    int m_count = 0;
    QString m_text;
};

// The page's own row classes carry no meta-object of their own, so they are found by name and
// then by type.
template <class T> T *child(const QWidget *root, const char *name)
{
    // Gives null for a null root, an unknown name or a widget of another type, so callers can test
    // one pointer. The search goes through all levels and returns a single match, which is why
    // names must be unique within the page.
    return root ? dynamic_cast<T *>(root->findChild<QWidget *>(QString::fromLatin1(name))) : nullptr;
}

QString pad(int value)
{
    // Fills up to two digits and cuts nothing: 7 becomes "07", 12 stays "12", and 123 would stay
    // "123".
    return QString::number(value).rightJustified(2, u'0');
}

QDateTime localOf(const DateTime &time)
{
    // Going through milliseconds since the epoch drops whatever zone the value carried, so times
    // are shown in the device's zone.
    return QDateTime::fromMSecsSinceEpoch(time.toMSecs()).toLocalTime();
}

QString themeName(ThemeMode mode)
{
    // refreshTheme() hands this name to the segmented control, so it has to equal one of the ids
    // given in themeSection(): "system", "light" or "dark".
    return ThemeModeNotifier::nameOf(mode);
}

VIconData themeIcon(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Dark:
        return VIcons::moon;
    case ThemeMode::Light:
        return VIcons::sun;
    case ThemeMode::System:
        break;
    }
    // Reached for System, and also for a value outside the enum, so a mode without a case of its
    // own shows the automatic icon.
    return VIcons::brightnessAuto;
}

} // namespace

// The empty column has to exist before build(), which adds the body through layout(). build() also
// runs before the signals are connected, so a refresh slot finds its widgets in place. The scope
// and the providers are held by reference and must outlive the page.
SettingsScreen::SettingsScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_settings(scope.service<SettingsProviders>()),
      m_pending(new PendingSyncCount(scope, this))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build();

    // Each signal refreshes only the part of the page that shows its value, with no rebuild, so
    // scroll position and focus are left alone. Locale and theme are read again at loaded as well
    // as at changed, which covers a stored choice that arrives after the page was built.
    connect(&scope.authNotifier(), &AuthNotifier::changed, this, &SettingsScreen::refreshAccount);
    connect(&scope.localeNotifier(), &LocaleNotifier::changed, this, &SettingsScreen::refreshLanguage);
    connect(&scope.localeNotifier(), &LocaleNotifier::loaded, this, &SettingsScreen::refreshLanguage);
    ThemeModeNotifier &theme = scope.service<ThemeModeNotifier>();
    connect(&theme, &ThemeModeNotifier::changed, this, &SettingsScreen::refreshTheme);
    connect(&theme, &ThemeModeNotifier::loaded, this, &SettingsScreen::refreshTheme);
    connect(&scope.syncState(), &SyncStateNotifier::changed, this, &SettingsScreen::refreshSync);
    connect(m_pending, &PendingSyncCount::changed, this, &SettingsScreen::refreshPending);
    connect(&m_settings.autoSyncProvider(), &AutoSyncNotifier::changed, this, &SettingsScreen::refreshAutoSync);
    connect(&m_settings.printerTypeProvider(), &PrinterTypeNotifier::changed, this, &SettingsScreen::refreshPrinter);
    connect(&m_settings.autoPrintProvider(), &AutoPrintNotifier::changed, this, &SettingsScreen::refreshPrinter);
}

SettingsScreen::~SettingsScreen() = default;

QString SettingsScreen::tr2(const QString &english, const QString &arabic) const
{
    // The choice rests on m_english, which only build() sets. A refresh that runs between a
    // language change and the queued rebuild therefore still writes the old language, in keeping
    // with the titles around it.
    return m_english ? english : arabic;
}

// Returns the entry only while refreshAccount() keeps it shown, otherwise null. isHidden() looks
// at the widget's own flag, so the answer is right even when the page itself is not on screen,
// where isVisible() would be false.
QWidget *SettingsScreen::syncDebugEntry() const
{
    return m_debugEntry && !m_debugEntry->isHidden() ? m_debugEntry : nullptr;
}

bool SettingsScreen::isDebugTenant(const std::optional<QString> &domain, const QString &word)
{
    // Every string contains the empty string, so without this test an empty word would open the
    // debug entry for every tenant.
    if (word.isEmpty())
        return false;
    // Only the domain is lower-cased, so the word must come in lower case: "ABC-Shop" matches
    // "abc" but not "ABC". A missing domain counts as empty and matches nothing.
    return domain.value_or(QString()).toLower().contains(word);
}

// Year, month and day, then hours and minutes, in the same order and digits for both languages;
// month 3 and day 5 come out as "03-05". Seconds are left to formatClock().
QString SettingsScreen::formatDateTime(const DateTime &time)
{
    const QDateTime local = localOf(time);
    const QDate day = local.date();
    const QTime clock = local.time();
    return QString::number(day.year()) + u'-' + pad(day.month()) + u'-' + pad(day.day()) + u' ' + pad(clock.hour()) +
           u':' + pad(clock.minute());
}

QString SettingsScreen::formatClock(const DateTime &time)
{
    const QTime clock = localOf(time).time();
    return pad(clock.hour()) + u':' + pad(clock.minute()) + u':' + pad(clock.second());
}

void SettingsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts follow the language, colours the theme: the page is laid out anew in both, once
    // the event that told it has been handled (a segment tapped may be what set it off).
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

void SettingsScreen::scheduleRebuild()
{
    // One change can bring several events, for instance a language and a palette event together;
    // the flag folds them into a single rebuild. Before the first build there is no body to
    // replace, and that build reads the current language and theme anyway.
    if (m_rebuildPending || !m_body)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before build() and not after, so that a change event raised during the build can
        // queue another round instead of being swallowed.
        m_rebuildPending = false;
        build();
    });
}

void SettingsScreen::build()
{
    const AppLocalizations *messages = AppLocalizations::of();
    // Without loaded translations the layout direction decides: right to left means Arabic,
    // anything else English.
    m_english = messages ? messages->isEnglish() : !ResponsiveContext::isRtl(this);

    int scrolled = 0;
    if (m_body) {
        if (auto *scroll = m_body->findChild<QScrollArea *>(QStringLiteral("settingsScroll")))
            scrolled = scroll->verticalScrollBar()->value();
        // Built again only from a queued call, never from inside one of its own handlers.
        delete m_body;
    }
    // The old body took its children with it, so members such as m_language, m_theme, m_autoSync
    // and m_printerType point at deleted widgets until the section methods set them anew. No
    // refresh method may run before that, and a section left out here would need its members set
    // to null.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("settingsBody"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(m_body, tr2(u"Settings"_qs, u"الإعدادات"_qs), QStringLiteral("settingsBack"),
                                    QStringLiteral("settingsTitle"));
    column->addLayout(bar.row);

    VFormColumn form =
        buildFormColumn(m_body, QStringLiteral("settingsScroll"), QStringLiteral("settingsForm"), maxFormWidth, 16);
    form.fields->addWidget(accountSection());
    form.fields->addWidget(languageSection());
    form.fields->addWidget(themeSection());
    form.fields->addWidget(syncSection());
    form.fields->addWidget(new LowStockThresholdCard(m_scope, form.form));
    form.fields->addWidget(printerSection());
    form.fields->addSpacing(8);
    form.fields->addWidget(aboutSection());
    // On a phone the point of sale button stands over the page's foot: the last card scrolls
    // clear of it.
    form.fields->addSpacing(40);
    // Takes up the height left on a tall window, so the cards keep their own height and stay at
    // the top.
    form.fields->addStretch(1);
    column->addWidget(form.scroll, 1);
    layout()->addWidget(m_body);

    // The sections were made without their changing values, so each refresh has to run after every
    // build and not just when its signal fires; otherwise a rebuilt page would show blank lines
    // and unset switches until the next change.
    refreshAccount();
    refreshLanguage();
    refreshTheme();
    refreshSync();
    refreshPending();
    refreshAutoSync();
    refreshPrinter();
    if (scrolled > 0)
        QTimer::singleShot(0, form.scroll, [scroll = form.scroll, scrolled] {
            // The new scroll area has no range until it has been laid out, and a value set at once
            // would be clamped: 300 against a maximum of 0 stays 0. One turn of the event loop
            // later it lands on 300, or on the new maximum if the page got shorter. The scroll
            // area is the timer's context, so another rebuild in between drops the call.
            scroll->verticalScrollBar()->setValue(scrolled);
        });
}

// Returns the card and hands back the layout for its rows through the last argument. Callers get
// the widget that the rows need as parent from rows->parentWidget(). The card has no parent yet:
// it gets one when build() adds it to the form.
QWidget *SettingsScreen::card(const QString &title, const QString &name, QVBoxLayout *&rows)
{
    auto *content = new QWidget;
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *box = new VCard(content);
    box->setObjectName(name);
    box->setTitle(title);
    box->setPadding(QMargins(12, 10, 12, 10));
    return box;
}

// The box carries the bare name and the row the name plus "Row", which is how refreshAutoSync()
// finds "settingsAutoSyncRow". The row has no tap action, so only the box itself reacts. The
// caller connects the box.
QCheckBox *SettingsScreen::switchTile(QVBoxLayout *rows, const QString &name, VIconData icon, const QString &title,
                                      const QString &line)
{
    auto *tile = new SettingsTile(name + u"Row"_qs, icon, title, rows->parentWidget());
    tile->setLine(line);
    auto *toggle = new QCheckBox(tile);
    toggle->setObjectName(name);
    // The box has no text of its own, as the title is a separate widget, so a screen reader needs
    // the name from here.
    toggle->setAccessibleName(title);
    tile->addTrailing(toggle);
    rows->addWidget(tile);
    return toggle;
}

QWidget *SettingsScreen::accountSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"Account"_qs, u"الحساب"_qs), QStringLiteral("settingsAccountSection"), rows);
    QWidget *content = rows->parentWidget();
    rows->addWidget(new SettingsTile(QStringLiteral("settingsTenantDomain"), VIcons::bank,
                                     tr2(u"Tenant Domain"_qs, u"نطاق المتجر"_qs), content));
    rows->addWidget(new SettingsDivider(content));
    rows->addWidget(
        new SettingsTile(QStringLiteral("settingsEmail"), VIcons::mail, tr2(u"Email"_qs, u"البريد الإلكتروني"_qs), content));
    rows->addWidget(new SettingsDivider(content));
    // Asks through the shell's logout dialog instead of logging out directly. When no router is
    // found above the page, the tap does nothing.
    auto *logout = new SettingsTile(QStringLiteral("settingsLogout"), VIcons::logout,
                                    tr2(u"Logout"_qs, u"تسجيل الخروج"_qs), content, [this] {
                                        if (Router *router = Router::of(this))
                                            MainShell::confirmLogout(this, m_scope, *router);
                                    });
    const QColor error = AppTheme::of(this).mode.error;
    logout->icon()->setColor(error);
    logout->title()->setTextStyle(AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, error));
    rows->addWidget(logout);
    return box;
}

QWidget *SettingsScreen::languageSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"Language"_qs, u"اللغة"_qs), QStringLiteral("settingsLanguageSection"), rows);
    auto *tile = new SettingsTile(QStringLiteral("settingsLanguageRow"), VIcons::translate,
                                  tr2(u"Select Language"_qs, u"اختر اللغة"_qs), rows->parentWidget());
    // A tap only passes the id to the locale notifier; which segment is marked comes back through
    // refreshLanguage(). The ids are therefore the locale codes themselves. A language change also
    // replaces the body, this control included, which is why the rebuild waits until the tap has
    // been handled.
    m_language = new VSegmentedControl(
        {{u"en"_qs, u"English"_qs}, {u"ar"_qs, tr2(u"Arabic"_qs, u"العربية"_qs)}},
        [this](const QString &language) { m_scope.localeNotifier().setLocale(language); }, tile);
    m_language->setObjectName(QStringLiteral("settingsLanguage"));
    tile->addTrailing(m_language);
    rows->addWidget(tile);
    return box;
}

QWidget *SettingsScreen::themeSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"Theme"_qs, u"السمة"_qs), QStringLiteral("settingsThemeSection"), rows);
    // The icon here is a placeholder until refreshTheme() sets the one for the current mode.
    auto *tile = new SettingsTile(QStringLiteral("settingsThemeRow"), VIcons::brightnessAuto, {}, rows->parentWidget());
    tile->title()->hide();
    m_theme = new VSegmentedControl({{u"system"_qs, {}, VIcons::brightnessAuto},
                                     {u"light"_qs, {}, VIcons::sun},
                                     {u"dark"_qs, {}, VIcons::moon}},
                                    [this](const QString &mode) {
                                        m_scope.service<ThemeModeNotifier>().setMode(ThemeModeNotifier::fromName(mode));
                                    },
                                    tile);
    m_theme->setObjectName(QStringLiteral("settingsTheme"));
    // The segments show icons without labels, so the control has to name itself for a screen
    // reader.
    m_theme->setAccessibleName(tr2(u"Theme"_qs, u"السمة"_qs));
    tile->addTrailing(m_theme);
    rows->addWidget(tile);
    return box;
}

QWidget *SettingsScreen::syncSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"Sync"_qs, u"المزامنة"_qs), QStringLiteral("settingsSyncSection"), rows);
    QWidget *content = rows->parentWidget();
    const auto divider = [&] { rows->addWidget(new SettingsDivider(content)); };

    rows->addWidget(new SettingsTile(QStringLiteral("settingsLastSync"), VIcons::clock,
                                     tr2(u"Last Sync"_qs, u"آخر مزامنة"_qs), content));
    divider();
    // The row stays tappable while a sync runs, so the action tests the state itself: a second tap
    // then asks for nothing. The line, the percentage and the choice between icon and spinner are
    // set by refreshSync().
    auto *syncNow = new SettingsTile(QStringLiteral("settingsSyncNow"), VIcons::sync,
                                     tr2(u"Sync Now"_qs, u"مزامنة الآن"_qs), content, [this] {
                                         if (!m_scope.syncState().state().isSyncing)
                                             m_scope.syncEngine().requestFullSync();
                                     });
    auto *spinner = new VSpinner(18, syncNow);
    spinner->setObjectName(QStringLiteral("settingsSyncSpinner"));
    spinner->hide();
    // The spinner stands where the icon does while the pull runs.
    static_cast<QHBoxLayout *>(syncNow->layout())->insertWidget(0, spinner, 0, Qt::AlignVCenter);
    auto *percent = new VText({}, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}), syncNow);
    percent->setObjectName(QStringLiteral("settingsSyncPercent"));
    syncNow->addTrailing(percent);
    rows->addWidget(syncNow);
    divider();

    auto *pending = new SettingsTile(QStringLiteral("settingsPendingSync"), VIcons::upload,
                                     tr2(u"Pending Sync"_qs, u"بانتظار المزامنة"_qs), content);
    // Three widgets share the end of this row: a spinner while the count loads, a dash when it
    // could not be read, and the chip with the number. refreshPending() decides which of them
    // show.
    auto *waiting = new VSpinner(16, pending);
    waiting->setObjectName(QStringLiteral("settingsPendingLoading"));
    pending->addTrailing(waiting);
    auto *unknown = new VText(u"—"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, AppColors::muted), pending);
    unknown->setObjectName(QStringLiteral("settingsPendingUnknown"));
    pending->addTrailing(unknown);
    pending->addTrailing(new CountChip(pending));
    rows->addWidget(pending);

    // The two buttons sit in a widget of their own so that refreshPending() can hide them together
    // with their margins. Equal stretch gives each half the width.
    auto *actions = new QWidget(content);
    actions->setObjectName(QStringLiteral("settingsSyncActions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 4, 0, 8);
    actionRow->setSpacing(8);
    auto *retry =
        new VButton(tr2(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::ghost, VButtonSize::md, actions);
    retry->setObjectName(QStringLiteral("settingsRetryFailed"));
    retry->setDsIcon(VIcons::sync);
    // The returned task is dropped on purpose of the handler's plain signature: a QCoro task
    // starts at once and runs on without being awaited.
    retry->setOnPressed([this] { retryFailed(); });
    auto *clear = new VButton(tr2(u"Clear"_qs, u"مسح"_qs), VButtonVariant::ghost, VButtonSize::md, actions);
    clear->setObjectName(QStringLiteral("settingsClearFailed"));
    clear->setDsIcon(VIcons::trash);
    clear->setColor(AppTheme::of(this).mode.error);
    clear->setOnPressed([this] { confirmClear(); });
    actionRow->addWidget(retry, 1);
    actionRow->addWidget(clear, 1);
    rows->addWidget(actions);
    divider();

    m_autoSync = switchTile(rows, QStringLiteral("settingsAutoSync"), VIcons::clock,
                            tr2(u"Auto Sync"_qs, u"مزامنة تلقائية"_qs), {});
    // clicked comes only from the user. With toggled, the setChecked() in refreshAutoSync() would
    // land in moveAutoSync() as well and flip the setting a second time.
    connect(m_autoSync, &QCheckBox::clicked, this, &SettingsScreen::moveAutoSync);

    auto *clock = new QWidget(content);
    clock->setObjectName(QStringLiteral("settingsLastSyncClockRow"));
    auto *clockRow = new QHBoxLayout(clock);
    clockRow->setContentsMargins(4, 0, 4, 8);
    clockRow->setSpacing(8);
    clockRow->addWidget(new VIcon(VIcons::clock, 14, AppTheme::of(this).mode.text2, clock));
    auto *clockText = new VText({}, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), clock);
    clockText->setObjectName(QStringLiteral("settingsLastSyncClock"));
    clockRow->addWidget(clockText, 1);
    rows->addWidget(clock);
    divider();

    auto *log = new SettingsTile(QStringLiteral("settingsSyncLog"), VIcons::report,
                                 tr2(u"Sync Log"_qs, u"سجل المزامنة"_qs), content, [this] { push(syncLogPath); });
    log->addChevron();
    rows->addWidget(log);
    divider();

    // The reconciliation tool speaks Arabic only, and its door says so in either language.
    auto *reconcile = new SettingsTile(QStringLiteral("reconcileEntry"), VIcons::exchange, u"سجل التطابق"_qs, content,
                                       [this] { push(reconcilePath); });
    reconcile->icon()->setColor(AppTheme::of(this).colorScheme.primary);
    reconcile->setLine(u"مقارنة بياناتك مع السيرفر + إصلاح الفروقات"_qs);
    // The name is the row's own plus the suffix its constructor adds, and the result is used
    // without a test, so the two must change together. The direction is set by hand because the
    // line is Arabic even when the page runs left to right.
    reconcile->findChild<VText *>(QStringLiteral("reconcileEntryLine"))->setLayoutDirection(Qt::RightToLeft);
    reconcile->addChevron();
    rows->addWidget(reconcile);
    m_reconcileEntry = reconcile;

    const QString word = QString::fromUtf8(veltano::build::debugTenantWord);
    // The debug row and its divider are built for every tenant and shown or hidden by
    // refreshAccount() when the account changes. The divider is named so that it can go along with
    // the row; left visible, it would draw a stray line at the card's foot.
    auto *debugDivider = new SettingsDivider(content);
    debugDivider->setObjectName(QStringLiteral("settingsSyncDebugDivider"));
    rows->addWidget(debugDivider);
    auto *debug = new SettingsTile(QStringLiteral("settingsSyncDebug"), VIcons::alert,
                                   u"Sync Debug ("_qs + word + u')', content, [this] { push(syncDebugPath); });
    debug->icon()->setColor(AppColors::warnDeep);
    debug->setLine(u"Trace logging + snapshot + export — "_qs + word + u" only"_qs);
    debug->addChevron();
    rows->addWidget(debug);
    m_debugEntry = debug;
    return box;
}

QWidget *SettingsScreen::printerSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"Printer"_qs, u"الطابعة"_qs), QStringLiteral("settingsPrinterSection"), rows);
    QWidget *content = rows->parentWidget();
    auto *type = new SettingsTile(QStringLiteral("settingsPrinterTypeRow"), VIcons::print,
                                  tr2(u"Printer Type"_qs, u"نوع الطابعة"_qs), content);
    m_printerType = new QComboBox(type);
    m_printerType->setObjectName(QStringLiteral("settingsPrinterType"));
    m_printerType->setFrame(false);
    m_printerType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry carries its enum value as data. Choosing and showing both go by that value and
    // not by position, so the entries can be reordered freely.
    m_printerType->addItem(tr2(u"Bluetooth"_qs, u"بلوتوث"_qs), int(PrinterType::bluetooth));
    m_printerType->addItem(u"USB"_qs, int(PrinterType::usb));
    m_printerType->addItem(tr2(u"Network"_qs, u"شبكة"_qs), int(PrinterType::network));
    // The style's padding and arrow are not counted by the box's own hint: the widest name stays
    // whole.
    int widest = 0;
    for (int i = 0; i < m_printerType->count(); ++i)
        widest = std::max(widest, m_printerType->fontMetrics().horizontalAdvance(m_printerType->itemText(i)));
    // With names 60, 30 and 52 wide the box is at least 60 + 64 = 124 wide.
    m_printerType->setMinimumWidth(widest + 64);
    // activated fires for a choice by the user and not for setCurrentIndex(), so refreshPrinter()
    // does not write the stored type back. An entry without data is skipped, because toInt() would
    // turn it into 0 and pick whichever type has that number.
    connect(m_printerType, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = m_printerType->itemData(index);
        if (chosen.isValid())
            m_settings.printerTypeProvider().setType(PrinterType(chosen.toInt()));
    });
    type->addTrailing(m_printerType);
    rows->addWidget(type);
    rows->addWidget(new SettingsDivider(content));

    m_autoPrint = switchTile(rows, QStringLiteral("settingsAutoPrint"), VIcons::invoice,
                             tr2(u"Auto Print After Sale"_qs, u"طباعة تلقائية بعد البيع"_qs),
                             tr2(u"Automatically print receipt after completing a sale"_qs,
                                 u"طباعة الإيصال تلقائياً بعد إتمام عملية البيع"_qs));
    // Flips the stored value instead of passing on the box's state; refreshPrinter() then sets the
    // box from the provider, so the provider has the last word.
    connect(m_autoPrint, &QCheckBox::clicked, this, [this] { m_settings.autoPrintProvider().toggle(); });
    rows->addWidget(new SettingsDivider(content));

    // Built without an icon so that the dot can take the first place in the row. The cast relies
    // on the QHBoxLayout made in the tile's constructor.
    auto *status = new SettingsTile(QStringLiteral("settingsPrinterStatus"), std::nullopt,
                                    tr2(u"Printer Status"_qs, u"حالة الطابعة"_qs), content);
    auto *dot = new StatusDot(status);
    dot->setObjectName(QStringLiteral("settingsPrinterStatusDot"));
    static_cast<QHBoxLayout *>(status->layout())->insertWidget(0, dot, 0, Qt::AlignVCenter);
    status->setLine(tr2(u"Not Connected"_qs, u"غير متصل"_qs));
    rows->addWidget(status);
    rows->addWidget(new SettingsDivider(content));

    auto *print = new SettingsTile(QStringLiteral("printSettingsEntry"), VIcons::settings,
                                   tr2(u"Print Settings"_qs, u"إعدادات الطباعة"_qs), content,
                                   [this] { push(printSettingsPath); });
    print->title()->setObjectName(QStringLiteral("printSettingsEntryTitle"));
    print->setLine(tr2(u"Configure receipt layout, logo, and printer options"_qs,
                       u"تخصيص تصميم الإيصال والشعار وخيارات الطابعة"_qs));
    print->addChevron();
    rows->addWidget(print);
    m_printEntry = print;
    return box;
}

QWidget *SettingsScreen::aboutSection()
{
    QVBoxLayout *rows = nullptr;
    QWidget *box = card(tr2(u"About"_qs, u"حول التطبيق"_qs), QStringLiteral("settingsAboutSection"), rows);
    QWidget *content = rows->parentWidget();
    auto *about = new SettingsTile(QStringLiteral("settingsAbout"), VIcons::info, u"veltano"_qs, content);
    about->setLine(tr2(u"Version"_qs, u"الإصدار"_qs) + u" 1.0.0  •  "_qs + tr2(u"Build"_qs, u"رقم البناء"_qs) +
                   u" 1"_qs);
    rows->addWidget(about);

    const QString support = QString::fromUtf8(veltano::build::supportEmail);
    const QString website = QString::fromUtf8(veltano::build::websiteUrl);
    // One entry for each link row. An empty line leaves the title alone, as setLine() hides it.
    // The page paths are appended to the website address as they are, so that address should not
    // end in a slash, which would give "//privacy".
    struct Link
    {
        const char *name;
        VIconData icon;
        QString title;
        QString line;
        QString address;
    };
    const Link links[] = {
        {"settingsSupport", VIcons::mail, tr2(u"Support"_qs, u"الدعم"_qs), support, u"mailto:"_qs + support},
        {"settingsWebsite", VIcons::globe, tr2(u"Visit Website"_qs, u"زيارة الموقع"_qs), {}, website},
        {"settingsPrivacy", VIcons::shield, tr2(u"Privacy Policy"_qs, u"سياسة الخصوصية"_qs), {}, website + u"/privacy"_qs},
        {"settingsTerms", VIcons::invoice, tr2(u"Terms of Service"_qs, u"شروط الخدمة"_qs), {}, website + u"/terms"_qs},
    };
    for (const Link &link : links) {
        rows->addWidget(new SettingsDivider(content));
        // The address is captured as a copy, since the table is gone once this method returns and
        // the tap comes later. Each link puts its divider in front of itself, so none is left
        // after the last row.
        auto *tile = new SettingsTile(QString::fromLatin1(link.name), link.icon, link.title, content,
                                      [this, address = link.address] { openLink(address); });
        tile->setLine(link.line);
        rows->addWidget(tile);
    }
    return box;
}

void SettingsScreen::refreshAccount()
{
    const AuthState &auth = m_scope.authNotifier().state();
    const QString none = u"—"_qs;
    // A missing domain and an empty one both show the dash. The email row below tells only whether
    // a token is held: asterisks with one, the dash without.
    if (auto *domain = child<SettingsTile>(m_body, "settingsTenantDomain"))
        domain->setLine(auth.tenantDomain && !auth.tenantDomain->isEmpty() ? *auth.tenantDomain : none);
    if (auto *email = child<SettingsTile>(m_body, "settingsEmail"))
        email->setLine(auth.token ? u"****"_qs : none);
    const bool debug = isDebugTenant(auth.tenantDomain, QString::fromUtf8(veltano::build::debugTenantWord));
    if (m_debugEntry)
        m_debugEntry->setVisible(debug);
    if (auto *divider = child<QWidget>(m_body, "settingsSyncDebugDivider"))
        divider->setVisible(debug);
}

void SettingsScreen::refreshLanguage()
{
    if (m_language)
        m_language->setValue(m_scope.localeNotifier().locale().value_or(u"en"_qs));
}

void SettingsScreen::refreshTheme()
{
    const ThemeMode mode = m_scope.service<ThemeModeNotifier>().mode();
    if (m_theme)
        m_theme->setValue(themeName(mode));
    if (auto *row = child<SettingsTile>(m_body, "settingsThemeRow"); row && row->icon())
        row->icon()->setIcon(themeIcon(mode));
}

void SettingsScreen::refreshSync()
{
    const SyncState &state = m_scope.syncState().state();
    if (auto *last = child<SettingsTile>(m_body, "settingsLastSync"))
        last->setLine(state.lastSyncTime ? formatDateTime(*state.lastSyncTime)
                                         : tr2(u"Never synced"_qs, u"لم تتم المزامنة بعد"_qs));
    // The whole small row goes while there is no sync time, so that its icon does not stand there
    // alone. Its text is touched only when there is a time to format.
    if (auto *clockRow = child<QWidget>(m_body, "settingsLastSyncClockRow"))
        clockRow->setVisible(state.lastSyncTime.has_value());
    if (auto *clock = child<VText>(m_body, "settingsLastSyncClock"); clock && state.lastSyncTime)
        clock->setText(tr2(u"Last Sync"_qs, u"آخر مزامنة"_qs) + u": "_qs + formatClock(*state.lastSyncTime));

    auto *syncNow = child<SettingsTile>(m_body, "settingsSyncNow");
    if (!syncNow)
        return;
    // The arrow also switches off the row's shading, as the tile's paintEvent() reads the cursor.
    syncNow->setCursor(state.isSyncing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Icon and spinner are set from the same flag in opposite senses, so exactly one of them holds
    // the first place in the row.
    syncNow->icon()->setVisible(!state.isSyncing);
    child<VSpinner>(syncNow, "settingsSyncSpinner")->setVisible(state.isSyncing);
    auto *percent = child<VText>(syncNow, "settingsSyncPercent");
    percent->setVisible(state.isSyncing);
    percent->setText(QString::number(state.progress) + u'%');
    // During a sync the line joins the fixed text and the phase, if one is known: phase "Products"
    // with progress 40 gives "Syncing... Products" and "40%". Once it ends, the empty string hides
    // the line.
    syncNow->setLine(state.isSyncing ? tr2(u"Syncing..."_qs, u"جاري المزامنة..."_qs) + u' ' +
                                           state.currentPhase.value_or(QString())
                                     : QString());
}

void SettingsScreen::refreshPending()
{
    auto *row = child<SettingsTile>(m_body, "settingsPendingSync");
    if (!row)
        return;
    const std::optional<int> &count = m_pending->count();
    child<VSpinner>(row, "settingsPendingLoading")->setVisible(m_pending->isLoading());
    child<VText>(row, "settingsPendingUnknown")->setVisible(m_pending->hasFailed());
    auto *chip = child<CountChip>(row, "settingsPendingChip");
    // A count of 3 shows "3 pending" in the warning tone with the two buttons below; 0 still shows
    // the chip, neutral, without them. With no count the chip is hidden, and value_or(0) hides the
    // buttons too.
    chip->setVisible(count.has_value());
    if (count)
        chip->setCount(*count, QString::number(*count) + tr2(u" pending"_qs, u" بانتظار المزامنة"_qs));
    if (auto *actions = child<QWidget>(m_body, "settingsSyncActions"))
        actions->setVisible(count.value_or(0) != 0);
}

void SettingsScreen::refreshAutoSync()
{
    const bool on = m_settings.autoSyncProvider().value();
    if (m_autoSync)
        m_autoSync->setChecked(on);
    // The 60 seconds are written into the texts, while the poll runs on autoSyncIntervalSeconds in
    // moveAutoSync(); a change to that constant does not reach this line.
    if (auto *row = child<SettingsTile>(m_body, "settingsAutoSyncRow"))
        row->setLine(tr2(u"Sync automatically every 60 seconds"_qs, u"مزامنة تلقائية كل 60 ثانية"_qs) +
                     (on ? u" (60s)"_qs : QString()));
}

void SettingsScreen::refreshPrinter()
{
    if (m_printerType)
        m_printerType->setCurrentIndex(m_printerType->findData(int(m_settings.printerTypeProvider().value())));
    if (m_autoPrint)
        m_autoPrint->setChecked(m_settings.autoPrintProvider().value());
}

void SettingsScreen::moveAutoSync()
{
    // The decision follows what the switch showed when it was moved, so the poll follows the
    // value the move gives.
    AutoSyncNotifier &autoSync = m_settings.autoSyncProvider();
    // Read before toggle(), which changes it. If it was on, the toggle turns it off and the poll
    // stops; if it was off, the poll starts with the set interval.
    const bool wasOn = autoSync.value();
    autoSync.toggle();
    if (wasOn)
        m_scope.syncEngine().stopPeriodicSync();
    else
        m_scope.syncEngine().startPeriodicSync(autoSyncIntervalSeconds);
}

QCoro::Task<void> SettingsScreen::retryFailed()
{
    // The page can be closed while the queue is being written, and the coroutine still resumes
    // afterwards. The guarded pointer turns null in that case, and the message, which needs the
    // page, is left out.
    QPointer<SettingsScreen> self(this);
    // Taken before the wait because m_scope belongs to the page and cannot be read once the page
    // is gone. The push at the end is asked for either way, so that the items just reset are sent
    // even if the user has left.
    SyncEngine &engine = m_scope.syncEngine();
    auto reset = m_scope.syncQueueDao().retryAllFailed();
    const int count = co_await reset;
    if (self)
        VSnackBar::show(this, u"Reset "_qs + QString::number(count) + u" items to retry"_qs);
    engine.requestPush();
}

void SettingsScreen::confirmClear()
{
    VConfirmOptions options;
    options.confirmLabel = tr2(u"Clear"_qs, u"مسح"_qs);
    options.cancelLabel = tr2(u"Cancel"_qs, u"إلغاء"_qs);
    options.destructive = true;
    options.dsIcon = VIcons::trash;
    VConfirmDialog *dialog = VConfirmDialog::open(
        this,
        u"This will permanently remove all failed sync items. Data created offline that failed to sync will be lost "
        u"on the server.\n\nAre you sure?"_qs,
        tr2(u"Clear"_qs, u"مسح"_qs), options);
    if (!dialog)
        return;
    dialog->setObjectName(QStringLiteral("clearFailedDialog"));
    // open() returns before the user has answered, so the clearing hangs on the signal, and only a
    // yes leads to clearFailed(). With the page as context, an answer that comes after the page is
    // gone has no effect.
    connect(dialog, &VConfirmDialog::answered, this, [this](bool confirmed) {
        if (confirmed)
            clearFailed();
    });
}

QCoro::Task<void> SettingsScreen::clearFailed()
{
    // Guards the message as in retryFailed(). No push follows here, because the call removes items
    // and puts none back in line for sending.
    QPointer<SettingsScreen> self(this);
    auto cleared = m_scope.syncQueueDao().clearAllFailed();
    const int count = co_await cleared;
    if (self)
        VSnackBar::show(this, u"Cleared "_qs + QString::number(count) + u" failed items"_qs);
}

void SettingsScreen::openLink(const QString &address)
{
    m_scope.service<LinkService>().open(address);
}

void SettingsScreen::push(const QString &path)
{
    // The router is looked up at each tap from the page's place in the widget tree; without one
    // the tap does nothing. The result of push() is dropped, as the page waits for nothing from
    // the one it opens.
    if (Router *router = Router::of(this))
        (void)router->push(path);
}
