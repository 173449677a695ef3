/*
 * Shows a list row as a body widget that slides sideways over a band painted by the row itself,
 * and turns mouse events into a tap or a swipe. A left press records its position, moving far
 * enough makes it a swipe that shifts the body through setOffset(), and the release decides which
 * action runs. The gesture lives in m_pressAt, m_swiping and m_offset, which the release resets
 * before it runs an action, since an action may rebuild the list.
 */
#include "features/units/ui/widgets/unit_list_row.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {
// A press that moves less than this is still a tap.
constexpr int dragSlop = 8;
constexpr int binEdge = 22;
constexpr int binInset = 20;
} // namespace

// The title and the delete button are created as children of m_body in the initializer list, so
// m_body must stay declared before them.
UnitListRow::UnitListRow(const Content &content, Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_body(new QWidget(this)),
      m_bin(new VIcon(VIcons::trash, binEdge, AppColors::white, this)),
      m_title(new VText(content.title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), m_body)),
      m_delete(new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                               VButtonVariant::ghost, m_body))
{
    if (m_actions.edit)
        setCursor(Qt::PointingHandCursor);
    m_bin->setObjectName(QStringLiteral("rowSwipeBin"));
    m_bin->hide();

    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(8, 10, 4, 10);
    row->setSpacing(12);

    auto *tile = new VIconTile(40, 20, VIconTileTone::accentSoft, m_body);
    tile->setDsIcon(content.icon);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setMaxLines(1);
    m_title->setOverflow(Qt::ElideRight);
    titleRow->addWidget(m_title);
    if (content.badge) {
        auto *badge = new VStatusBadge(*content.badge, VBadgeStatus::pending, VBadgeVariant::info, m_body);
        badge->setObjectName(QStringLiteral("rowBadge"));
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (content.subtitle) {
        auto *subtitle =
            new VText(*content.subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_body);
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle->setMaxLines(1);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);

    // Without an edit action m_edit stays null, and so does what editButton() returns.
    if (m_actions.edit) {
        m_edit = new VIconButton(VIcons::edit, ResponsiveContext::localized(parent, u"Edit"_qs, u"تعديل"_qs),
                                 VButtonVariant::ghost, m_body);
        m_edit->setObjectName(QStringLiteral("rowEditButton"));
        m_edit->setOnPressed([this] { run(m_actions.edit); });
        row->addWidget(m_edit, 0, Qt::AlignVCenter);
    }
    m_delete->setObjectName(QStringLiteral("rowDeleteButton"));
    m_delete->setColor(AppColors::danger);
    m_delete->setOnPressed([this] { run(m_actions.remove); });
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QString UnitListRow::title() const
{
    return m_title->text();
}

// The row has no layout of its own, because the body must be free to move; both size hints
// therefore come from the body.
QSize UnitListRow::sizeHint() const
{
    return m_body->sizeHint();
}

QSize UnitListRow::minimumSizeHint() const
{
    return m_body->minimumSizeHint();
}

void UnitListRow::run(const std::function<void()> &action)
{
    // Copied: the action may rebuild the list, and this row with it.
    const std::function<void()> copy = action;
    // An empty action is skipped, which is why a tap on a row that cannot be edited has no effect.
    if (copy)
        copy();
}

// The one place that changes m_offset, so the body, the bin and the painted band agree. update()
// is needed because the row itself paints the band.
void UnitListRow::setOffset(int offset)
{
    m_offset = offset;
    m_body->move(m_offset, 0);
    m_bin->setVisible(m_offset != 0);
    update();
}

void UnitListRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the current offset, so a resize during a drag does not make the body jump.
    m_body->setGeometry(m_offset, 0, width(), height());
    // At the end side, where the drag starts from.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a row 400 wide the bin starts at 400 - 20 - 22 = 358, or at 20 in a right-to-left layout.
    const int x = rtl ? binInset : width() - binInset - binEdge;
    m_bin->setGeometry(x, (height() - binEdge) / 2, binEdge, binEdge);
    // The bin was created after the body and would lie on top of it. Lowered, it is covered until
    // the body moves away.
    m_bin->lower();
}

void UnitListRow::paintEvent(QPaintEvent *)
{
    if (m_offset == 0)
        return;
    // Only the band the body has moved off: the body keeps the list's own background.
    const QRect band =
        m_offset < 0 ? QRect(width() + m_offset, 0, -m_offset, height()) : QRect(0, 0, m_offset, height());
    QPainter painter(this);
    painter.fillRect(band, AppColors::danger);
}

void UnitListRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void UnitListRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !m_actions.remove)
        return QWidget::mouseMoveEvent(event);
    // Measured in the row's coordinates, and the row stands still while its body moves, so the
    // shift does not feed back into the distance.
    const int dx = event->position().toPoint().x() - m_pressAt->x();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Only towards the start: leftwards in a left-to-right layout.
    const int towardStart = rtl ? dx : -dx;
    // A move of 8 pixels is still a tap, 9 start the swipe. It then stays a swipe until the
    // release, so dragging back to the start does not turn it into a tap.
    if (!m_swiping && towardStart > dragSlop)
        m_swiping = true;
    // The clamp holds the body at 0 when the drag goes back past its start, and at one full width
    // the other way.
    if (m_swiping)
        setOffset(rtl ? std::clamp(dx, 0, width()) : std::clamp(dx, -width(), 0));
}

void UnitListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The three results are read first, because the lines below reset what they come from.
    const bool pressed = m_pressAt.has_value() && event->button() == Qt::LeftButton;
    const bool swiped = m_swiping;
    // In a row 410 wide the limit is int(143.5) = 143: a drag of 143 asks for the deletion, one of
    // 142 only springs back.
    const bool farEnough = std::abs(m_offset) >= int(width() * swipeShare);
    m_pressAt.reset();
    m_swiping = false;
    if (m_offset != 0)
        setOffset(0);
    // Releasing another button ends the gesture too, but runs no action.
    if (!pressed)
        return QWidget::mouseReleaseEvent(event);
    if (swiped) {
        // The action may take this row with it, so no member is used after run().
        if (farEnough)
            run(m_actions.remove);
        return;
    }
    // Letting go outside the row cancels the tap. A drag towards the end side never becomes a
    // swipe, so it counts as a tap if it ends inside.
    if (rect().contains(event->position().toPoint()))
        run(m_actions.edit);
}
