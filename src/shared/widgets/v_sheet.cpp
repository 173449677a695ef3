/*
 * Lays a dimming widget over a window and slides a panel with the caller's content up from its
 * bottom edge. The geometry is worked out in place(), which runs again for each entrance step,
 * window resize, layout request of the panel and change of the dragged share. An event filter on
 * the window and the panel feeds it the resizes, layout requests and drags. Barrier presses,
 * Escape and closeHolding end in close(), which defers the deletion.
 */
#include "shared/widgets/v_sheet.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// The rounded top of the panel and the handle above its content.
constexpr int topRadius = int(AppRadius::sheet);
constexpr int handleWidth = 40;
constexpr int handleHeight = 4;
constexpr int handleTop = 10;
// The handle ends at 10 + 4 = 14, which leaves 8 between it and the content.
constexpr int contentTop = 22;
// The barrier's darkness once the sheet is in.
constexpr qreal sheetBarrierOpacity = 0.4;
// On a wide window the panel keeps a readable width, centred, instead of spanning it all.
constexpr int maxPanelWidth = 640;

class SheetPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // Extending the shape below the widget pushes its lower rounded corners out of sight, so
        // the panel meets the window's bottom edge squarely.
        path.addRoundedRect(r.adjusted(0, 0, 0, topRadius), topRadius, topRadius);
        p.fillPath(path, theme.colorScheme.surface);
        QColor handle = theme.colorScheme.onSurfaceVariant;
        handle.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        p.drawRoundedRect(QRectF((width() - handleWidth) / 2.0, handleTop, handleWidth, handleHeight), 2, 2);
    }
};
} // namespace

VSheet *VSheet::open(QWidget *context, QWidget *content, qreal heightFraction)
{
    QWidget *window = context ? context->window() : nullptr;
    return show(context, new VSheet(window, content, heightFraction, std::nullopt));
}

// range.max fills the height fraction, but place() goes by m_fraction while a range is set.
VSheet *VSheet::openDraggable(QWidget *context, QWidget *content, DragRange range)
{
    QWidget *window = context ? context->window() : nullptr;
    return show(context, new VSheet(window, content, range.max, range));
}

VSheet *VSheet::show(QWidget *, VSheet *sheet)
{
    sheet->QWidget::show();
    sheet->raise();
    // With the focus inside the content, an Escape it does not take travels up to the sheet's
    // keyPressEvent.
    sheet->m_content->setFocus();
    if (sheet->m_entering)
        sheet->m_entrance->start();
    return sheet;
}

VSheet::VSheet(QWidget *window, QWidget *content, qreal heightFraction, std::optional<DragRange> drag)
    : QWidget(window), m_panel(new SheetPanel(this)), m_content(content), m_heightFraction(heightFraction),
      m_drag(drag), m_entrance(AppMotion::makeAnimation(this, entranceDuration, QEasingCurve::OutCubic))
{
    setObjectName(QStringLiteral("vSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // std::clamp requires min not to exceed max.
    if (m_drag)
        m_fraction = std::clamp(m_drag->initial, m_drag->min, m_drag->max);
    m_panel->setObjectName(QStringLiteral("vSheetPanel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, contentTop, 0, 0);
    // Adding the content to the layout makes it a child of the panel, so it is deleted with the
    // sheet.
    layout->addWidget(content);
    m_panel->installEventFilter(this);
    if (window)
        window->installEventFilter(this);
    // Has to be set before place() at the end, so that an animated sheet starts below the window;
    // with no duration it is in place from the start.
    m_entering = m_entrance->duration() > 0;
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this] {
        place();
        update();
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        m_entering = false;
        place();
        update();
    });
    place();
}

qreal VSheet::entranceProgress() const
{
    if (!m_entering)
        return 1.0;
    // Entering but not running means that show() has not started the animation yet.
    return m_entrance->state() == QAbstractAnimation::Running ? m_entrance->currentValue().toReal() : 0.0;
}

void VSheet::place()
{
    if (QWidget *w = parentWidget())
        setGeometry(w->rect());
    // The panel's size hint can lag behind a minimum its content has just raised (a list that
    // filled after the sheet opened): the larger of the two is what the content needs.
    const int needed = std::max(m_panel->sizeHint().height(), m_panel->minimumSizeHint().height());
    // In a window 800 high, content needing 500 stays under the 0.95 cap of 760, so 500 is wanted;
    // at progress 0.25 the panel is lowered by 375 and its top is at 675. A draggable share of 0.5
    // gives 400 whatever the content needs.
    const int wanted = m_drag ? int(height() * m_fraction) : std::min(int(height() * m_heightFraction), needed);
    const int lowered = int((1.0 - entranceProgress()) * wanted);
    const int panelWidth = std::min(width(), maxPanelWidth);
    m_panel->setGeometry((width() - panelWidth) / 2, height() - wanted + lowered, panelWidth, wanted);
}

void VSheet::setPanelFraction(qreal fraction)
{
    if (!m_drag)
        return;
    m_fraction = std::clamp(fraction, m_drag->min, m_drag->max);
    place();
}

void VSheet::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a handler that calls close() again returns at once. Handlers must
    // not delete the sheet directly, since hide() still runs after them; deleteLater also lets the
    // event that led here finish.
    m_closed = true;
    m_entering = false;
    m_entrance->stop();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
    hide();
    deleteLater();
}

void VSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::withOpacity(AppColors::black, sheetBarrierOpacity * entranceProgress()));
}

void VSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses the panel did not take also arrive here, so the position decides whether the barrier
    // was hit.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void VSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool VSheet::handleDrag(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_drag || height() <= 0 ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Moves are measured from this start, not from each other, so overshooting a limit leaves
        // no offset. In a height of 800, going from 600 up to 520 at share 0.5 gives 0.5 + 80 /
        // 800 = 0.6. Global positions are used because the panel itself moves during the drag.
        m_dragStart = std::pair{mouse->globalPosition().y(), m_fraction};
        return true;
    case QEvent::MouseMove:
        if (!m_dragStart)
            return false;
        // Up makes the sheet taller.
        setPanelFraction(m_dragStart->second + (m_dragStart->first - mouse->globalPosition().y()) / height());
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_dragStart || mouse->button() != Qt::LeftButton)
            return false;
        m_dragStart.reset();
        return true;
    default:
        return false;
    }
}

bool VSheet::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == m_panel && event->type() == QEvent::LayoutRequest))
        place();
    // Presses that no control of the content took reach the panel, and drag it.
    if (watched == m_panel && handleDrag(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void VSheet::closeHolding(QWidget *content)
{
    // Climbs from the parent, so the nearest enclosing sheet is closed; null content, or content
    // in no sheet, does nothing.
    for (QWidget *w = content ? content->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<VSheet *>(w)) {
            host->close();
            return;
        }
    }
}
