/*
 * Builds the bottom sheet that explains why an order is not on the server and offers to retry or
 * recreate it. Three private widgets paint themselves: a heading, a reason banner and the repair
 * tiles. The sheet opens with default flags, reads the order's row, and then refresh() redraws
 * every part from m_rejected, m_reason, m_replacedBy and m_busy. A tapped tile runs a coroutine
 * that sets the busy state, awaits OrderSyncActions and passes the result to finishRepair(). The
 * sheet can be destroyed during any await, so each coroutine checks a QPointer before it touches a
 * member again.
 */
#include "features/orders/ui/widgets/order_sync_actions_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/data/order_sync_actions.h"
#include "features/orders/ui/widgets/order_icons.h"
#include "features/orders/ui/widgets/order_tones.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QFuture>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPromise>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int sheetMarginX = 20;
constexpr int sheetMarginBottom = 20;
// A reason the server sent can be any length; the banner shows the start of a very long one.
constexpr qsizetype shownReasonLength = 600;

// Cuts by QString units: a text of exactly 600 passes whole, while one of 601 becomes its first
// 600 plus an ellipsis.
QString clipped(const QString &text)
{
    return text.size() > shownReasonLength ? text.left(shownReasonLength) + u'…' : text;
}

// Shared by measuring and painting, so the lines wrapped in metrics() have the same font and line
// height when they are drawn.
AppTextStyle smallStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodySmall, color);
}

// One style for the banner's and the tiles' titles. As with smallStyle(), the colour has no part
// in wrapping, so metrics() may pass any colour.
AppTextStyle titleStyle(const QColor &color)
{
    return AppTextStyle::sans(14, 700, color).withLineHeight(1.4);
}

} // namespace

// The sheet's title: an icon and a line in the colour of the order's state.
class OrderSyncActionsSheet::Heading : public QWidget
{
public:
    explicit Heading(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The title doubles as the accessible name, since painted text is invisible to a screen
    // reader.
    void set(OrderIcon icon, const QColor &color, const QString &title)
    {
        m_icon = icon;
        m_color = color;
        m_title = title;
        setAccessibleName(title);
        updateGeometry();
        update();
    }
    const QString &title() const { return m_title; }

    // With the fixed vertical policy the heading is always 32 high; only the width follows the
    // layout.
    QSize sizeHint() const override { return {200, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal side = 24;
        // In a heading 32 high the icon starts at (32 - 24) / 2 = 4. At width 200 it spans 0 to 24
        // left to right, or 176 to 200 right to left.
        const QRectF icon(rtl ? width() - side : 0, (height() - side) / 2, side, side);
        OrderIcons::paint(painter, m_icon, icon, m_color, 1.8);
        // The text takes what the icon leaves, less a gap of 10: at width 200 it is 166 wide
        // either way, starting at 34 left to right and at 0 right to left.
        const QRectF text = rtl ? QRectF(0, 0, icon.left() - 10, height()) : QRectF(icon.right() + 10, 0, width() - icon.right() - 10, height());
        // The factor 32 / 17 stretches the line of the 17 px font to the full height of 32, which
        // centres the title beside the icon. The title is passed as one line and is not wrapped.
        VText::paintLines(painter, text, {m_title}, AppTextStyle::sans(17, 700, m_color).withLineHeight(32.0 / 17),
                          Qt::AlignLeading, layoutDirection());
    }

private:
    OrderIcon m_icon = OrderIcon::syncProblem;
    QColor m_color;
    QString m_title;
};

// Why the order is not on the server: a tinted box with an icon and a title in its own colour
// above the body in the ordinary small text.
class OrderSyncActionsSheet::InfoBanner : public QWidget
{
public:
    // Everything that differs between the banner's three states. The colours are those of the
    // light theme; colorsIn() derives the dark ones while painting.
    struct Look
    {
        QColor background;
        QColor border;
        QColor foreground;
        OrderIcon icon;
        QString title;
        QString body;
    };

    explicit InfoBanner(QWidget *parent) : QWidget(parent)
    {
        // The height depends on how the texts wrap, so the layout must ask heightForWidth()
        // instead of relying on sizeHint() alone.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void set(Look look)
    {
        m_look = std::move(look);
        setAccessibleName(m_look.title);
        setAccessibleDescription(m_look.body);
        // A new body may wrap to another number of lines, so the layout has to measure again;
        // update() alone would repaint at the old height.
        updateGeometry();
        update();
    }
    const Look &look() const { return m_look; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const Metrics m = metrics(width);
        // Rounded up, because a height cut to whole pixels could clip the last line of the body.
        return int(std::ceil(padding * 2 + m.titleHeight + gap + m.bodyHeight));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        // Moved in by half a pixel so that the 1 px border, which is centred on the path, falls
        // wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, AppRadius::largeTile, AppRadius::largeTile);
        const Colors colors = colorsIn(theme.brightness());
        painter.fillPath(path, colors.background);
        painter.setPen(QPen(colors.border, 1));
        painter.drawPath(path);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const Metrics m = metrics(width());
        // The icon sits on the leading side and the text takes the rest. At width 320 the text is
        // 266 wide: left to right it covers 42 to 308, right to left 12 to 278 with the icon
        // starting at 288.
        const qreal left = rtl ? padding : padding + iconSide + iconGap;
        // Centred on the height of the whole title, so the icon stays level with a title that
        // wraps to several lines.
        const QRectF icon(rtl ? width() - padding - iconSide : padding, padding + (m.titleHeight - iconSide) / 2, iconSide,
                          iconSide);
        OrderIcons::paint(painter, m_look.icon, icon, colors.foreground, 1.6);
        VText::paintLines(painter, QRectF(left, padding, m.textWidth, m.titleHeight), m.titleLines,
                          titleStyle(colors.foreground), Qt::AlignLeading, layoutDirection());
        VText::paintLines(painter, QRectF(left, padding + m.titleHeight + gap, m.textWidth, m.bodyHeight), m.bodyLines,
                          smallStyle(theme.mode.text), Qt::AlignLeading, layoutDirection());
    }

private:
    static constexpr qreal padding = 12;
    static constexpr qreal iconSide = 20;
    static constexpr qreal iconGap = 10;
    static constexpr qreal gap = 4;

    struct Metrics
    {
        qreal textWidth;
        QStringList titleLines;
        QStringList bodyLines;
        qreal titleHeight;
        qreal bodyHeight;
    };
    struct Colors
    {
        QColor background;
        QColor border;
        QColor foreground;
    };

    // Wraps both texts for a width and adds up their heights. heightForWidth() and paintEvent()
    // both go through it, so the reserved height and the painted lines agree as long as they are
    // given the same width.
    Metrics metrics(int width) const
    {
        // At width 320 this is 320 - 24 - 20 - 10 = 266. The floor of 40 keeps the wrapping width
        // positive when the layout asks about a very narrow or zero width.
        const qreal textWidth = std::max<qreal>(40, width - 2 * padding - iconSide - iconGap);
        const AppTextStyle title = titleStyle(m_look.foreground);
        const AppTextStyle body = smallStyle(m_look.foreground);
        Metrics m{textWidth, VText::wrapLines(m_look.title, title.font(), layoutDirection(), textWidth),
                  VText::wrapLines(m_look.body, body.font(), layoutDirection(), textWidth), 0, 0};
        m.titleHeight = m.titleLines.size() * title.lineHeightPx();
        m.bodyHeight = m.bodyLines.size() * body.lineHeightPx();
        return m;
    }

    // The light tints under ordinary text would be unreadable in the dark theme, where that text
    // is light: there the banner is a translucent wash of its colour instead.
    Colors colorsIn(Brightness brightness) const
    {
        if (brightness == Brightness::Light)
            return {m_look.background, m_look.border, m_look.foreground};
        // Lightened by half so that the title and icon stand out from the dark wash, which is made
        // of the same hue.
        const QColor bright = m_look.foreground.lighter(150);
        return {AppColors::withOpacity(m_look.foreground, 0.16), AppColors::withOpacity(m_look.foreground, 0.5), bright};
    }

    Look m_look;
};

// One repair: an icon in a tinted square, the title in bold in the repair's colour, the subtitle
// under it and a chevron at the end; the whole tile is one tap target.
class OrderSyncActionsSheet::ActionTile : public QAbstractButton
{
public:
    ActionTile(OrderIcon icon, const QColor &color, const QString &title, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color)
    {
        // Kept as the button's own text; metrics() reads it back through text() for wrapping.
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // refresh() calls this on every state change, so an unchanged subtitle returns early and
    // spares a new layout and repaint.
    void setSubtitle(const QString &subtitle)
    {
        if (subtitle == m_subtitle)
            return;
        m_subtitle = subtitle;
        setAccessibleDescription(subtitle);
        updateGeometry();
        update();
    }
    const QString &subtitle() const { return m_subtitle; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const Metrics m = metrics(width);
        // The taller of the icon square and the text block decides. A text block up to 40 high
        // gives a tile of 40 + 24 = 64; a taller one makes the tile grow with it. The 2 is the
        // space between title and subtitle, repeated in paintEvent().
        return int(std::ceil(std::max(tileSide, m.titleHeight + 2 + m.subtitleHeight) + 2 * padding));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const bool enabled = isEnabled();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppRadius::largeTile, AppRadius::largeTile);
        // A disabled tile drops the repair's colour for a neutral surface, which shows at a glance
        // that the repair cannot be tapped.
        painter.fillPath(path, enabled ? AppColors::withOpacity(m_color, 0.06)
                                       : AppColors::withOpacity(theme.colorScheme.surfaceContainerHighest, 0.3));
        // Laid over the first fill, so a pressed tile looks deeper in the same colour.
        if (enabled && isDown())
            painter.fillPath(path, AppColors::withOpacity(m_color, 0.08));

        const QColor ink = enabled ? m_color : theme.mode.text2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const Metrics m = metrics(width());
        const qreal block = m.titleHeight + 2 + m.subtitleHeight;
        // The text block is centred by itself, apart from the icon square, so a short text lines
        // up with the middle of the icon.
        const qreal top = (height() - block) / 2;
        const QRectF tile(rtl ? width() - padding - tileSide : padding, (height() - tileSide) / 2, tileSide, tileSide);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, AppRadius::control, AppRadius::control);
        painter.fillPath(tilePath, AppColors::withOpacity(ink, 0.12));
        OrderIcons::paint(painter, m_icon, tile.adjusted(10, 10, -10, -10), ink, 1.8);

        const qreal chevron = 18;
        const QRectF chevronBox(rtl ? padding : width() - padding - chevron, (height() - chevron) / 2, chevron, chevron);
        OrderIcons::paint(painter, rtl ? OrderIcon::chevronBackward : OrderIcon::chevronForward, chevronBox,
                          theme.mode.text2);

        // The text lies between the icon square and the chevron with a gap of 12 on both sides. At
        // width 320 it covers 64 to 278 left to right, before the chevron at 290, and 42 to 256
        // right to left, before the square at 268.
        const qreal textLeft = rtl ? padding + chevron + gap : tile.right() + gap;
        VText::paintLines(painter, QRectF(textLeft, top, m.textWidth, m.titleHeight), m.titleLines, titleStyle(ink),
                          Qt::AlignLeading, layoutDirection());
        VText::paintLines(painter, QRectF(textLeft, top + m.titleHeight + 2, m.textWidth, m.subtitleHeight),
                          m.subtitleLines, smallStyle(theme.mode.text2), Qt::AlignLeading, layoutDirection());
    }

    void changeEvent(QEvent *event) override
    {
        // The colours are chosen while painting, from isEnabled() and the theme, so either change
        // needs a repaint although the size stays the same.
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
            update();
        QAbstractButton::changeEvent(event);
    }

private:
    static constexpr qreal padding = 12;
    static constexpr qreal tileSide = 40;
    static constexpr qreal gap = 12;

    struct Metrics
    {
        qreal textWidth;
        QStringList titleLines;
        QStringList subtitleLines;
        qreal titleHeight;
        qreal subtitleHeight;
    };

    Metrics metrics(int width) const
    {
        // The 18 is the chevron's side from paintEvent(); the two must change together or the text
        // runs under the chevron. At width 320 this gives 320 - 24 - 40 - 24 - 18 = 214, and never
        // less than 40.
        const qreal textWidth = std::max<qreal>(40, width - 2 * padding - tileSide - 2 * gap - 18);
        const AppTextStyle title = titleStyle(m_color);
        const AppTextStyle subtitle = smallStyle(m_color);
        Metrics m{textWidth, VText::wrapLines(text(), title.font(), layoutDirection(), textWidth),
                  VText::wrapLines(m_subtitle, subtitle.font(), layoutDirection(), textWidth), 0, 0};
        m.titleHeight = m.titleLines.size() * title.lineHeightPx();
        m.subtitleHeight = m.subtitleLines.size() * subtitle.lineHeightPx();
        return m;
    }

    OrderIcon m_icon;
    QColor m_color;
    QString m_subtitle;
};

QString OrderSyncActionsSheet::retryTitle()
{
    return QStringLiteral("إعادة المزامنة");
}

QString OrderSyncActionsSheet::recreateTitle()
{
    return QStringLiteral("إعادة الإنشاء");
}

// `recreate` matters only for a requeued order; the other outcomes read the same after either
// repair. A failure leaves the switch and takes the reason from the message, with a fixed "unknown
// reason" text when the message is absent or empty.
QString OrderSyncActionsSheet::resultText(const OrderSyncActionResult &result, bool recreate)
{
    switch (result.outcome) {
    case OrderSyncActionOutcome::requeued:
        return recreate ? QStringLiteral("تم إنشاء نسخة جديدة ودفعها — انتظر المزامنة")
                        : QStringLiteral("تمت إعادة الإرسال — انتظر المزامنة");
    case OrderSyncActionOutcome::alreadySynced:
        return QStringLiteral("الفاتورة متزامنة مسبقاً");
    case OrderSyncActionOutcome::notFound:
        return QStringLiteral("لم يُعثر على الفاتورة محلياً");
    case OrderSyncActionOutcome::failed:
        break;
    }
    const QString reason =
        result.message && !result.message->isEmpty() ? *result.message : QStringLiteral("سبب غير معروف");
    return QStringLiteral("فشلت العملية: ") + reason;
}

// An order found to be on the server already gets the blue of a replaced one, not the green of a
// repair that went ahead. A failure leaves the switch for the red at the end.
QColor OrderSyncActionsSheet::resultColor(OrderSyncActionOutcome outcome)
{
    switch (outcome) {
    case OrderSyncActionOutcome::requeued:
        return OrderTones::retried;
    case OrderSyncActionOutcome::alreadySynced:
        return OrderTones::replaced;
    case OrderSyncActionOutcome::notFound:
        return OrderTones::notSent;
    case OrderSyncActionOutcome::failed:
        break;
    }
    return OrderTones::refused;
}

OrderSyncActionsSheet::OrderSyncActionsSheet(AppScope &scope, Order order, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_order(std::move(order)), m_heading(new Heading(this)),
      m_banner(new InfoBanner(this)),
      m_retry(new ActionTile(OrderIcon::sync, OrderTones::retried, retryTitle(), this)),
      m_recreate(new ActionTile(OrderIcon::circularArrows, OrderTones::refused, recreateTitle(), this)),
      m_busyBar(new QProgressBar(this)), m_closed(std::make_shared<QPromise<void>>())
{
    // Started here, before open() or show() can hand out the future, so a waiter sees a running
    // operation until finish().
    m_closed->start();
    setObjectName(QStringLiteral("orderSyncActionsSheet"));
    // Every word here is Arabic, so the sheet reads right to left in both interface languages.
    setLayoutDirection(Qt::RightToLeft);
    // The banner and tiles wrap their texts, so the height of the whole column depends on its
    // width as well.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sheetMarginX, 0, sheetMarginX, sheetMarginBottom);
    column->setSpacing(12);
    m_heading->setObjectName(QStringLiteral("orderSyncHeading"));
    m_banner->setObjectName(QStringLiteral("orderSyncBanner"));
    m_retry->setObjectName(QStringLiteral("orderSyncRetryTile"));
    m_recreate->setObjectName(QStringLiteral("orderSyncRecreateTile"));
    m_busyBar->setObjectName(QStringLiteral("orderSyncBusy"));
    // Set once, because this text is the same in every state; the recreate tile's subtitle changes
    // and is set in refresh().
    m_retry->setSubtitle(QStringLiteral("إعادة محاولة الرفع باستخدام نفس المعرّف — السيرفر يرجع الصف القائم لو كان قد "
                                        "حفظ بالأصل."));
    // An empty range turns the bar into a moving one without a percentage, as the repairs report
    // no progress.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(AppSizes::progressMinHeight);
    m_busyBar->hide();
    column->addWidget(m_heading);
    column->addWidget(m_banner);
    column->addWidget(m_retry);
    column->addWidget(m_recreate);
    column->addWidget(m_busyBar);

    connect(m_retry, &QAbstractButton::clicked, this, [this] { runRetry(); });
    connect(m_recreate, &QAbstractButton::clicked, this, [this] { runRecreate(); });
    // Last, as it writes to all the widgets made above. With nothing read yet it shows the order
    // as not sent, with both repairs offered.
    refresh();
}

// Completes the wait in show() for a sheet destroyed without its host reporting that it closed.
// After a normal close the promise is finished already and this changes nothing.
OrderSyncActionsSheet::~OrderSyncActionsSheet()
{
    m_closed->finish();
}

OrderSyncActionsSheet *OrderSyncActionsSheet::open(QWidget *context, AppScope &scope, Order order)
{
    auto *sheet = new OrderSyncActionsSheet(scope, std::move(order));
    // Remembered now, since the result message is shown over this window once the sheet has
    // closed.
    sheet->m_window = context ? context->window() : nullptr;
    VSheet *host = VSheet::open(context, sheet);
    // The sheet is the connection's context object, so the lambda cannot run on a sheet that is
    // already destroyed. m_dismissed covers the time between closing and destruction, when a
    // QPointer to the sheet is still set.
    connect(host, &VSheet::closed, sheet, [sheet] {
        sheet->m_dismissed = true;
        sheet->m_closed->finish();
    });
    // The task is not awaited: a QCoro task starts at once and runs on by itself, so open()
    // returns while the row is still being read. Whoever needs the result listens for loaded().
    sheet->loadRejectionState();
    return sheet;
}

QCoro::Task<void> OrderSyncActionsSheet::show(QWidget *context, AppScope &scope, Order order)
{
    OrderSyncActionsSheet *sheet = open(context, scope, std::move(order));
    // Taken before the wait, so nothing of the sheet is touched afterwards. The future shares the
    // promise's state and stays valid when the sheet is gone.
    const QFuture<void> closing = sheet->m_closed->future();
    co_await closing;
}

// Reads the two rejection columns and derives the flags that refresh() shows. An unreadable or
// absent row leaves the flags as they were, yet m_loaded is still set and loaded() still emitted,
// so a listener is not left waiting.
QCoro::Task<void> OrderSyncActionsSheet::loadRejectionState()
{
    QPointer<OrderSyncActionsSheet> self(this);
    const QString id = m_order.id;
    std::optional<SqlRows> rows;
    try {
        auto reading = m_scope.appDatabase().rawSelect(
            QStringLiteral("SELECT rejected_at, rejection_reason FROM orders WHERE id = ?"), {id});
        rows = co_await reading;
    } catch (...) {
        // The sheet stays as it started: the repairs are still offered.
    }
    // The sheet may have been destroyed during the read; from here on members are used.
    if (!self)
        co_return;
    if (rows && !rows->empty()) {
        const SqlRow &row = rows->front();
        // The time mark alone decides whether the order counts as refused; the reason may be null
        // even then.
        m_rejected = !isNull(row.value(u"rejected_at"));
        const SqlValue &reason = row.value(u"rejection_reason");
        m_reason = isNull(reason) ? std::nullopt : std::optional<QString>(sqlValueText(reason));
        // A replaced order is recorded in the reason column too: a fixed prefix followed by the
        // identifier of the copy. Cutting off the prefix leaves that identifier for the banner.
        if (OrderSyncActions::isSuperseded(m_reason))
            m_replacedBy = m_reason->mid(OrderSyncActions::supersededPrefix.size());
    }
    m_loaded = true;
    refresh();
    emit loaded();
}

QSize OrderSyncActionsSheet::sizeHint() const
{
    // The panel asks for a size, not a height for its width: answer for the width it gave.
    const int w = width() > 0 ? width() : 360;
    // The layout answers heightForWidth() for the column. Before the first resize the width is 0,
    // so 360 stands in for it.
    return {w, heightForWidth(w)};
}

void OrderSyncActionsSheet::resizeEvent(QResizeEvent *event)
{
    // sizeHint() depends on the current width, so a new width makes the old hint stale. A change
    // of height alone is ignored, as it does not alter the hint.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    QWidget::resizeEvent(event);
}

QAbstractButton *OrderSyncActionsSheet::retryTile() const
{
    return m_retry;
}

QAbstractButton *OrderSyncActionsSheet::recreateTile() const
{
    return m_recreate;
}

QString OrderSyncActionsSheet::headingText() const
{
    return m_heading->title();
}

QString OrderSyncActionsSheet::bannerTitle() const
{
    return m_banner->look().title;
}

QString OrderSyncActionsSheet::bannerBody() const
{
    return m_banner->look().body;
}

QColor OrderSyncActionsSheet::bannerForeground() const
{
    return m_banner->look().foreground;
}

QString OrderSyncActionsSheet::recreateSubtitle() const
{
    return m_recreate->subtitle();
}

// Brings every widget in line with the flags. It keeps no state of its own, so it may be called at
// any time after construction, and any code that changes a flag must call it.
void OrderSyncActionsSheet::refresh()
{
    if (m_rejected)
        m_heading->set(OrderIcon::report, OrderTones::refused, QStringLiteral("السيرفر رفض الحفظ"));
    else
        m_heading->set(OrderIcon::syncProblem, OrderTones::notSent, QStringLiteral("الفاتورة لم تُرفَع"));

    // A reason of blanks only counts as none. A refused order then keeps the refused heading but
    // gets the "saved locally only" banner, as there is nothing to quote.
    const bool hasReason = m_reason && !m_reason->trimmed().isEmpty();
    // Tested first, because a replaced order has a reason as well, and its marker would otherwise
    // be quoted as the server's words.
    if (m_replacedBy)
        m_banner->set({OrderTones::replacedBackground, OrderTones::replacedBorder, OrderTones::replaced, OrderIcon::swap,
                       QStringLiteral("تم استبدال هذه الفاتورة"),
                       QStringLiteral("نسخة جديدة أُنشئت محلياً بالمعرّف: ") + *m_replacedBy});
    else if (!m_rejected || !hasReason)
        m_banner->set({OrderTones::notSentBackground, OrderTones::notSentBorder, OrderTones::notSent, OrderIcon::cloudOff,
                       QStringLiteral("الفاتورة محفوظة محلياً فقط"),
                       QStringLiteral("لم تُرفَع إلى السيرفر بعد. اضغط «إعادة المزامنة» لمحاولة الرفع الآن.")});
    else
        m_banner->set({OrderTones::refusedBackground, OrderTones::refusedBorder, OrderTones::refused,
                       OrderIcon::information, QStringLiteral("سبب الرفض من السيرفر"), clipped(*m_reason)});

    m_recreate->setSubtitle(m_rejected
                                ? QStringLiteral("يبدو أن المحاولات السابقة رُفضت. أَنشئ نسخة جديدة بمعرّف مختلف.")
                                : QStringLiteral("خيار أخير — أَنشئ نسخة جديدة من الفاتورة بمعرّف مختلف ومفتاح "
                                                 "idempotency جديد."));
    // A replaced order's copy is the sale to send; the old one is kept only for the record.
    const bool offered = !m_busy && !m_replacedBy;
    m_retry->setEnabled(offered);
    m_recreate->setEnabled(offered);
    m_busyBar->setVisible(m_busy);
    updateGeometry();
}

// The flag blocks a second repair, and refresh() disables both tiles and shows the bar. Neither
// repair switches it off at its end, as the sheet closes instead.
void OrderSyncActionsSheet::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Sends the same order again under its own identifier, without asking first, unlike runRecreate().
QCoro::Task<void> OrderSyncActionsSheet::runRetry()
{
    if (m_busy || m_replacedBy)
        co_return;
    QPointer<OrderSyncActionsSheet> self(this);
    // Set before the first await, so a second tap handled meanwhile finds m_busy and returns.
    setBusy(true);
    OrderSyncActionResult result;
    try {
        auto retrying = m_scope.service<OrderSyncActions>().retrySync(m_order.id);
        result = co_await retrying;
    } catch (const std::exception &error) {
        // A thrown error becomes a failed result, so it reaches the user through the same message
        // as a failure the service reports.
        result = {OrderSyncActionOutcome::failed, ResponsiveContext::failureText(self, error), std::nullopt};
    }
    if (!self)
        co_return;
    finishRepair(result, false);
}

// Asks for confirmation, then makes a copy of the order under a new identifier. The busy state
// begins only after the answer, so the sheet's flags have to be checked again once the question
// closes.
QCoro::Task<void> OrderSyncActionsSheet::runRecreate()
{
    if (m_busy || m_replacedBy)
        co_return;
    QPointer<OrderSyncActionsSheet> self(this);
    VConfirmOptions options;
    options.confirmLabel = QStringLiteral("إنشاء نسخة جديدة");
    options.cancelLabel = QStringLiteral("إلغاء");
    options.confirmColor = OrderTones::refused;
    options.centredMessage = true;
    options.dsIcon = VIcons::sync;
    auto asking = VConfirmDialog::show(
        this,
        QStringLiteral("سيتم إنشاء نسخة جديدة من الفاتورة بمعرّف جديد ودفعها للسيرفر. النسخة القديمة ستبقى ظاهرة محلياً "
                       "مع وسم \"مستبدلة\" لأغراض التدقيق. استخدم هذا الخيار فقط إذا فشلت إعادة المزامنة عدة مرات."),
        recreateTitle(), options);
    // The sheet can be closed or destroyed while the question is open. In the check below `self`
    // comes first, since the later operands read members and must not run on a destroyed sheet.
    const bool confirmed = co_await asking;
    // A second tap while the question was open may have started a repair already.
    if (!self || !confirmed || m_busy || isGone())
        co_return;
    setBusy(true);
    OrderSyncActionResult result;
    try {
        auto recreating = m_scope.service<OrderSyncActions>().recreateOrder(m_order.id);
        result = co_await recreating;
    } catch (const std::exception &error) {
        result = {OrderSyncActionOutcome::failed, ResponsiveContext::failureText(self, error), std::nullopt};
    }
    // The service call may outlast the sheet. The result is then dropped, with no message.
    if (!self)
        co_return;
    finishRepair(result, true);
}

void OrderSyncActionsSheet::finishRepair(const OrderSyncActionResult &result, bool recreate)
{
    // Dismissed while the repair ran: the repair went its way, the message goes unsaid.
    if (isGone())
        return;
    // Copied to a local because closing may destroy the sheet and its members with it. The
    // QPointer turns null if the window goes too. `result` lives in the calling coroutine, so it
    // is still valid after the close.
    QPointer<QWidget> window = m_window;
    VSheet::closeHolding(this);
    if (!window)
        return;
    // Both helpers are static and need no sheet. The fill is set only when a bar was really
    // returned.
    if (VSnackBar *bar = VSnackBar::show(window, resultText(result, recreate)))
        bar->setFill(resultColor(result.outcome));
}
