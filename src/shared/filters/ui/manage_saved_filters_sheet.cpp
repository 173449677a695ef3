/*
 * Lists a screen's saved filters and lets the user edit, pin or delete them. The list object is
 * shared with the controller, and its changed signal makes rebuild throw the body away and draw it
 * again from the current state. Menu entries carry a filter's id and an action word to handle,
 * which calls the controller. Nothing edits a row directly, so a change becomes visible through
 * the list's next signal.
 */
#include "shared/filters/ui/manage_saved_filters_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_list.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filter_glyphs.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_start_end_margins.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int menuButtonSize = 36;

// Plain text is forced because QLabel otherwise guesses the format, and a filter name containing
// tags would be drawn as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void setMuted(QLabel *label)
{
    // The palette is changed on a copy and set back, which keeps the label's other colours.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppTheme::of(label).colorScheme.onSurfaceVariant);
    label->setPalette(pal);
}
} // namespace

// m_list refers to the controller's own list for this screen, so the controller has to outlive the
// sheet. The clock is passed in so that the ages in the rows can be worked out against a chosen
// time.
ManageSavedFiltersSheet::ManageSavedFiltersSheet(SavedFiltersController &controller, const QString &screenKey,
                                                 std::function<DateTime()> clock, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_list(*controller.list(screenKey)), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("manageSavedFiltersSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 0, 20, 12);
    head->setSpacing(10);
    auto *mark = new QLabel(this);
    mark->setPixmap(VIcon::toPixmap(VIcons::settings, 20, AppTheme::of(this).colorScheme.primary));
    head->addWidget(mark);
    auto *title = plainLabel(ResponsiveContext::localized(this, QStringLiteral("Manage saved filters"),
                                                          QStringLiteral("إدارة الفلاتر المحفوظة")),
                             this, QStringLiteral("manageFiltersTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    column->addLayout(head);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::of(this).colorScheme.outlineVariant.name()));
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size, which lets labels wrap to the sheet's width and the
    // trailing stretch fill the space left over.
    scroll->setWidgetResizable(true);
    // The rows stand on the sheet's own surface.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport { background: transparent; }"));
    auto *content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 8, 0, 16);
    m_body->setSpacing(0);
    scroll->setWidget(content);
    // setWidget makes the content fill its background; it stands on the sheet's surface instead.
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // The signal covers later changes only; the direct call below draws the state the list has
    // already.
    connect(&m_list, &SavedFiltersList::changed, this, &ManageSavedFiltersSheet::rebuild);
    rebuild();
}

ManageSavedFiltersSheet *ManageSavedFiltersSheet::open(QWidget *context, SavedFiltersController &controller,
                                                       const QString &screenKey, std::function<DateTime()> clock)
{
    // Made without a parent, then handed to VSheet to be shown.
    auto *sheet = new ManageSavedFiltersSheet(controller, screenKey, std::move(clock));
    VSheet::openDraggable(context, sheet, heights);
    return sheet;
}

// Turns the time since last use into the largest whole unit, rounded down, and into a local date
// from 30 days on. For example, 59 seconds is "moments ago", 90 seconds is "1m ago", 25 hours is
// "1d ago" and 29 days and 23 hours is still "29d ago".
QString ManageSavedFiltersSheet::subtitle(const SavedFilter &filter, bool rightToLeft, const DateTime &now)
{
    auto pick = [rightToLeft](const QString &en, const QString &ar) { return rightToLeft ? ar : en; };
    if (!filter.lastUsedAt())
        return pick(QStringLiteral("Not used yet"), QStringLiteral("لم يُستخدم بعد"));
    // If the stored time lies ahead of now, the difference is negative and falls under the first
    // limit, giving "moments ago".
    const qint64 seconds = (now.micros() - filter.lastUsedAt()->micros()) / 1000000;
    if (seconds < 60)
        return pick(QStringLiteral("moments ago"), QStringLiteral("قبل لحظات"));
    // Each unit is cut down from the one before: 7199 seconds makes 119 minutes and 1 hour, so the
    // text is "1h ago".
    const qint64 minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (minutes < 60)
        return pick(QStringLiteral("%1m ago").arg(minutes), QStringLiteral("قبل %1 دقيقة").arg(minutes));
    if (hours < 24)
        return pick(QStringLiteral("%1h ago").arg(hours), QStringLiteral("قبل %1 ساعة").arg(hours));
    if (days < 30)
        return pick(QStringLiteral("%1d ago").arg(days), QStringLiteral("قبل %1 يوم").arg(days));
    return QDateTime::fromMSecsSinceEpoch(filter.lastUsedAt()->toMSecs())
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// Draws exactly one of four states, tested in this order: error, loading, empty, rows. Each of the
// first three returns early, and all of them end with a stretch that takes up the height below the
// content.
void ManageSavedFiltersSheet::rebuild()
{
    // The change that led here may have come from a row's own menu, so the old rows must survive
    // until the event loop runs again.
    clearLayoutLater(m_body);
    QWidget *content = m_body->parentWidget();
    const SavedFiltersList::State &state = m_list.state();
    // An error comes first, so it replaces the rows even when filters are loaded.
    if (state.error) {
        auto *label = plainLabel(*state.error, content, QStringLiteral("manageFiltersError"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        m_body->addWidget(label);
        m_body->addStretch(1);
        return;
    }
    // Tested before emptiness, so a list still being read is not announced as having no filters.
    if (!state.loaded) {
        auto *progress = new QProgressBar(content);
        progress->setObjectName(QStringLiteral("manageFiltersLoading"));
        // An equal minimum and maximum of 0 turns the bar into a busy indicator with no
        // percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(120);
        m_body->addWidget(progress, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (state.filters.empty()) {
        auto *icon = new QLabel(content);
        icon->setPixmap(VIcon::toPixmap(VIcons::filter, 48, AppTheme::of(this).colorScheme.onSurfaceVariant));
        icon->setAlignment(Qt::AlignCenter);
        m_body->addSpacing(24);
        m_body->addWidget(icon);
        auto *title = plainLabel(ResponsiveContext::localized(this, QStringLiteral("No saved filters yet"),
                                                              QStringLiteral("لا يوجد فلاتر محفوظة بعد")),
                                 content, QStringLiteral("manageFiltersEmpty"));
        title->setAlignment(Qt::AlignCenter);
        m_body->addWidget(title);
        auto *hint = plainLabel(
            ResponsiveContext::localized(this, QStringLiteral("Apply some filters and tap \"save\" to store a preset"),
                                         QStringLiteral("طبّق فلاتر ثم اضغط \"احفظ هذا الفلتر\" لحفظها كإعداد سريع")),
            content);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        setMuted(hint);
        m_body->addWidget(hint);
        m_body->addStretch(1);
        return;
    }
    bool first = true;
    for (const SavedFilter &filter : state.filters) {
        // A divider goes before each row except the first, so three filters get two dividers and
        // none trails the last row.
        if (!first) {
            auto *divider = new QFrame(content);
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background:%1;").arg(AppTheme::of(this).colorScheme.outlineVariant.name()));
            m_body->addWidget(divider);
        }
        first = false;
        m_body->addWidget(presetRow(filter));
    }
    m_body->addStretch(1);
}

// Builds one filter's row: icon, name with an optional pin mark, age and menu. The row is a
// snapshot of the filter; the next rebuild replaces it.
QWidget *ManageSavedFiltersSheet::presetRow(const SavedFilter &filter)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    const QColor color = SavedFilterGlyphs::displayColor(filter.color(), this);
    auto *row = new QWidget(m_body->parentWidget());
    row->setObjectName(QStringLiteral("presetRow_") + filter.id());
    auto *line = new QHBoxLayout(row);
    VStartEndMargins::apply(line, 20, 8, 12, 8);
    line->setSpacing(12);
    auto *icon = new QLabel(row);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(VIcon::toPixmap(SavedFilterGlyphs::iconFor(filter.icon()), 20, color));
    QColor tint = color;
    tint.setAlphaF(0.15);
    // The format with alpha is needed, as the plain colour name would drop the 15% opacity and
    // paint the square solid.
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(tint.name(QColor::HexArgb)));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto *name = plainLabel(filter.name(), row, QStringLiteral("presetName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    titleLine->addWidget(name);
    if (filter.isPinned()) {
        auto *pin = new QLabel(row);
        pin->setObjectName(QStringLiteral("presetPinned"));
        pin->setPixmap(VIcon::toPixmap(VIcons::grip, 14, color));
        titleLine->addWidget(pin);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    // The age is worked out when the row is built and does not advance while the sheet stays open
    // without a change.
    auto *sub = plainLabel(subtitle(filter, rtl, m_clock()), row, QStringLiteral("presetSubtitle"));
    setMuted(sub);
    texts->addWidget(sub);
    line->addLayout(texts, 1);

    auto *more = new QToolButton(row);
    more->setObjectName(QStringLiteral("presetMenuButton"));
    more->setAutoRaise(true);
    more->setText(QStringLiteral("⋮"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setFixedSize(menuButtonSize, menuButtonSize);
    // The dots say "menu" already; the style's drop-down arrow beside them would be a second mark.
    more->setStyleSheet(QStringLiteral("QToolButton{font-size:18px;font-weight:bold;border:none;border-radius:%1px;}"
                                       "QToolButton::menu-indicator{image:none;width:0px;}")
                            .arg(menuButtonSize / 2));
    // The button owns the menu, so it is deleted together with the row.
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("presetMenu"));
    // Capturing by reference is fine for this helper, which is called only before presetRow
    // returns. The inner lambda runs later, so it copies the id and the action word.
    auto addEntry = [&](const QString &label, const QString &value) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("preset_") + value);
        // The sheet, not the row, is the receiver, and handle's discarded task keeps running if
        // the row is replaced meanwhile.
        connect(action, &QAction::triggered, this, [this, id = filter.id(), value] { handle(id, value); });
        return action;
    };
    addEntry(tr(QStringLiteral("Edit"), QStringLiteral("تعديل")), QStringLiteral("edit"));
    // Only the entry that would change the pin state is offered.
    if (filter.isPinned())
        addEntry(tr(QStringLiteral("Unpin"), QStringLiteral("إلغاء التثبيت")), QStringLiteral("unpin"));
    else
        addEntry(tr(QStringLiteral("Pin"), QStringLiteral("تثبيت")), QStringLiteral("pin"));
    menu->addSeparator();
    addEntry(tr(QStringLiteral("Delete"), QStringLiteral("حذف")), QStringLiteral("delete"));
    more->setMenu(menu);
    line->addWidget(more);
    return row;
}

// Carries out one menu entry. Both strings are taken by value, because the coroutine goes on using
// them after the menu's lambda has returned.
QCoro::Task<void> ManageSavedFiltersSheet::handle(QString filterId, QString action)
{
    // The filter is looked up afresh and copied: the row may be older than the list, and the list
    // may change during the waits below. An id no longer in the list ends the action quietly.
    std::optional<SavedFilter> filter;
    for (const SavedFilter &f : m_list.state().filters) {
        if (f.id() == filterId)
            filter = f;
    }
    if (!filter)
        co_return;
    // Kept as a local so that the steps after a wait reach the controller without going through
    // the sheet, which may be closed by then. The controller itself has to live until the task
    // ends.
    SavedFiltersController &controller = m_controller;
    if (action == QLatin1String("pin") || action == QLatin1String("unpin")) {
        // The flag follows the entry picked, true for pin and false for unpin, not the copy's
        // current state.
        co_await controller.togglePin(filterId, action == QLatin1String("pin"));
        co_return;
    }
    if (action == QLatin1String("edit")) {
        const std::optional<SaveFilterResult> result = co_await SaveFilterSheet::show(this, filter);
        // Without a result nothing is written, so the name, icon and colour stay as they were.
        if (!result)
            co_return;
        // Name and appearance are stored by two calls, the second starting once the first has
        // finished.
        co_await controller.rename(filterId, result->name);
        // None passes through: the user chose no icon or no colour, which clears a stored one.
        co_await controller.updateAppearance(filterId, result->icon, result->color);
        co_return;
    }
    if (action == QLatin1String("delete")) {
        const bool rtl = ResponsiveContext::isRtl(this);
        // The name is quoted to set it apart from the sentence: a filter named Late gives "Late"
        // will be permanently deleted.
        const QString quoted = QLatin1Char('"') + filter->name() + QLatin1Char('"');
        const QString message = rtl ? QStringLiteral("سيتم حذف ") + quoted + QStringLiteral(" نهائياً.")
                                    : quoted + QStringLiteral(" will be permanently deleted.");
        VConfirmOptions options;
        options.destructive = true;
        options.dsIcon = VIcons::trash;
        options.confirmLabel = rtl ? QStringLiteral("حذف") : QStringLiteral("Delete");
        options.cancelLabel = rtl ? QStringLiteral("إلغاء") : QStringLiteral("Cancel");
        const bool yes = co_await VConfirmDialog::show(
            this, message, rtl ? QStringLiteral("حذف الفلتر؟") : QStringLiteral("Delete filter?"), options);
        // Any answer but yes leaves the filter in place.
        if (yes)
            co_await controller.remove(filterId);
    }
}
