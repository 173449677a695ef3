/*
 * Shows a short message as a floating child of a window and takes it away when its time runs out
 * or it is tapped. The window's direct children are the only record of which bars exist, so
 * showing, clearing and looking up all search there. Construction starts the timer, watches the
 * window's events, colours the text and then works out the geometry. Timeout, tap and clearing all
 * end in dismiss(), which hides the bar at once but leaves the object among the children until the
 * event loop deletes it, so m_dismissed tells a leaving bar from a live one.
 */
#include "shared/widgets/v_snack_bar.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QChildEvent>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int paddingX = 16;
constexpr int paddingY = 14;

AppTextStyle textStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, color);
}

AppTextStyle detailStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodySmall, color);
}

// place() takes these two off the text width when there is an icon, so they must match what
// setHeadline() puts in the row.
constexpr int headlineIcon = 22;
constexpr int headlineGap = 12;

// Where the panel of the topmost open sheet over the window rests once it has slid in.
std::optional<int> openSheetTop(const QWidget *window)
{
    // Children are walked from last to first because raised widgets move to the end of the list.
    // The result is computed from the sheet's foot and the panel's height, not the panel's current
    // position, so it holds during the slide: a sheet at y 0, 800 high, with a 300 high panel
    // gives 500.
    const QList<VSheet *> sheets = window->findChildren<VSheet *>(Qt::FindDirectChildrenOnly);
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
        const VSheet *sheet = *it;
        if (!sheet->isClosed() && !sheet->isHidden())
            return sheet->y() + sheet->height() - sheet->panel()->height();
    }
    return std::nullopt;
}

QList<VSnackBar *> barsOn(const QWidget *window)
{
    return window ? window->findChildren<VSnackBar *>(Qt::FindDirectChildrenOnly) : QList<VSnackBar *>();
}
} // namespace

VSnackBar *VSnackBar::show(QWidget *context, const QString &text, VSnackBarKind kind,
                           std::chrono::milliseconds duration)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    // Must run before the new bar exists, as it dismisses every bar it finds on the window.
    clear(window);
    auto *bar = new VSnackBar(window, text, kind, duration);
    // A child added to a window already on screen stays hidden until it is shown itself.
    bar->QWidget::show();
    bar->raise();
    return bar;
}

void VSnackBar::clear(QWidget *context)
{
    if (!context)
        return;
    // Dismissing only schedules deletion, so the pointers in this list stay valid through the
    // loop.
    for (VSnackBar *bar : barsOn(context->window()))
        bar->dismiss();
}

VSnackBar *VSnackBar::shown(const QWidget *context)
{
    if (!context)
        return nullptr;
    // A dismissed bar can still be a child here, waiting for its deletion, and must not be
    // reported.
    for (VSnackBar *bar : barsOn(context->window()))
        if (!bar->m_dismissed)
            return bar;
    return nullptr;
}

std::chrono::milliseconds VSnackBar::durationFor(VSnackBarKind kind, std::chrono::milliseconds asked)
{
    // An error asked for 4000 ms stays 10000 ms and one asked for 15000 ms keeps it; a normal bar
    // keeps whatever was asked.
    return kind == VSnackBarKind::error ? std::max(asked, longDuration) : asked;
}

VSnackBar::VSnackBar(QWidget *window, const QString &text, VSnackBarKind kind, std::chrono::milliseconds duration)
    : QWidget(window), m_text(text), m_kind(kind), m_duration(durationFor(kind, duration)), m_label(nullptr),
      m_life(new QTimer(this))
{
    setObjectName(QStringLiteral("vSnackBar"));
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    // Keeps a tap on the bar from also reaching the window under it.
    setAttribute(Qt::WA_NoMousePropagation);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    m_label = new VText(text, textStyle(AppColors::white), this);
    m_label->setObjectName(QStringLiteral("vSnackBarText"));
    row->addWidget(m_label);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(AppColors::withOpacity(AppColors::black, 0.25));
    shadow->setOffset(0, AppSizes::snackBarElevation / 2.0);
    shadow->setBlurRadius(AppSizes::snackBarElevation * 2.0);
    setGraphicsEffect(shadow);

    m_life->setSingleShot(true);
    // The bar must stay for all of its time; a coarse timer may fire a little early.
    m_life->setTimerType(Qt::PreciseTimer);
    m_life->setInterval(m_duration);
    connect(m_life, &QTimer::timeout, this, &VSnackBar::dismiss);
    m_life->start();

    window->installEventFilter(this);
    // A null event means "recolour now". It needs m_label, and place() comes after it because the
    // label's style decides the height.
    changeEvent(nullptr);
    place();
}

QColor VSnackBar::fill() const
{
    if (m_fill)
        return *m_fill;
    const AppTheme &theme = AppTheme::of(this);
    return m_kind == VSnackBarKind::error ? theme.colorScheme.error : theme.snackBarBackground();
}

void VSnackBar::setFill(const QColor &color)
{
    m_fill = color;
    // An own fill also changes the ink: an error bar goes from the theme's onError colour to
    // white.
    changeEvent(nullptr);
}

void VSnackBar::setHeadline(const QString &headline, std::optional<VIconData> icon)
{
    m_headline = headline;
    setAccessibleName(headline + u"\n"_qs + m_text);
    // The cast relies on the constructor having installed a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The label moves from the row into the column built below, so it has to leave the row first.
    row->removeWidget(m_label);
    row->setSpacing(headlineGap);
    if (icon) {
        m_icon = new VIcon(*icon, headlineIcon, AppColors::white, this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_headlineLabel = new VText(headline, textStyle(AppColors::white).withWeight(700), this);
    m_headlineLabel->setObjectName(QStringLiteral("vSnackBarHeadline"));
    texts->addWidget(m_headlineLabel);
    texts->addWidget(m_label);
    row->addLayout(texts, 1);
    // Restyles before measuring: the text now takes the smaller style, and place() would otherwise
    // reckon the height with the old one.
    changeEvent(nullptr);
    place();
}

void VSnackBar::dismiss()
{
    // Timer, tap and clear() may each get here, and a bar already leaving is left alone.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_life->stop();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Deletion is deferred because this can run inside the bar's own mouse handler or its timer's
    // signal.
    deleteLater();
}

void VSnackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the bar keeps it, so a press can be cancelled by sliding off.
    if (rect().contains(event->position().toPoint()))
        dismiss();
}

void VSnackBar::place()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    // A window 400 wide gives a bar of 368 and a text width of 336, or 302 beside an icon; one
    // 1000 wide gives the full 560. The lower bounds keep a tiny window from producing negative
    // sizes.
    const int width = std::max(0, std::min(maxWidth, window->width() - 2 * margin));
    int textWidth = std::max(1, width - 2 * paddingX);
    if (m_icon)
        textWidth = std::max(1, textWidth - headlineIcon - headlineGap);
    int height = m_label->heightForWidth(textWidth) + 2 * paddingY;
    // The 2 is the spacing between headline and text set in setHeadline(). The height never falls
    // below the icon with its padding, 22 + 28 = 50.
    if (m_headlineLabel)
        height = std::max(height + m_headlineLabel->heightForWidth(textWidth) + 2, headlineIcon + 2 * paddingY);
    // Over an open sheet the bar keeps clear of the sheet's panel, whose buttons sit at its foot:
    // above the panel where there is room, else at the top of the window.
    int bottom = window->height() - margin;
    if (const std::optional<int> panelTop = openSheetTop(window)) {
        // For a bar 48 high, a panel top at 500 puts its foot at 484. A panel top at 60 would put
        // it at 44, leaving no room, so the foot becomes 64 and the bar starts at 16.
        bottom = *panelTop - margin;
        if (bottom - height < margin)
            bottom = margin + height;
    }
    setGeometry((window->width() - width) / 2, std::max(0, bottom - height), width, height);
}

void VSnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), AppRadius::snackBar, AppRadius::snackBar);
    painter.fillPath(outline, fill());
}

void VSnackBar::changeEvent(QEvent *event)
{
    // Null comes from this class after a change of fill or headline; a palette change comes from
    // Qt when the theme's colours change.
    if (!event || event->type() == QEvent::PaletteChange) {
        const AppTheme &theme = AppTheme::of(this);
        const bool onError = m_kind == VSnackBarKind::error && !m_fill;
        const QColor ink = onError ? theme.colorScheme.onError : AppColors::white;
        m_label->setTextStyle(m_headlineLabel ? detailStyle(ink) : textStyle(ink));
        if (m_headlineLabel)
            m_headlineLabel->setTextStyle(textStyle(ink).withWeight(700));
        if (m_icon)
            m_icon->setColor(ink);
        update();
    }
    // The base class reads the event, so the null used internally must not reach it.
    if (event)
        QWidget::changeEvent(event);
}

bool VSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && !m_dismissed) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A sheet or dialog opened after the bar would cover it; lift the bar once the
            // newcomer is in place.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && !qobject_cast<VSnackBar *>(child)) {
                QPointer<VSnackBar> self(this);
                // ChildAdded can arrive while the child is still being constructed, before it has
                // its size or is shown, so the work waits for the event loop.
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self) {
                            self->raise();
                            self->place();
                        }
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::ChildRemoved) {
            // A sheet that has gone leaves the bottom of the window free again.
            QPointer<VSnackBar> self(this);
            // Queued so that place() searches the children after the removal has run its course.
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self)
                        self->place();
                },
                Qt::QueuedConnection);
        }
    }
    // The window's events are only observed, so they go on to the window.
    return QWidget::eventFilter(watched, event);
}
