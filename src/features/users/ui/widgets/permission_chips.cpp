/*
 * Lays out and paints a row of labelled pills that wraps like text. layoutAt() is the one source
 * of geometry: the size hints take their height from it and paintEvent() draws into the same
 * boxes, so the reserved height and the drawing agree. Boxes are computed from the left and
 * mirrored only while painting.
 */
#include "features/users/ui/widgets/permission_chips.h"

#include "core/theme/app_theme.h"
#include "features/users/ui/widgets/permission_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal paddingX = 8;
constexpr qreal paddingY = 2;
constexpr int gap = 6;
} // namespace

PermissionChips::PermissionChips(std::vector<ModulePermission> permissions, QWidget *parent)
    : QWidget(parent), m_permissions(std::move(permissions))
{
    setObjectName(QStringLiteral("rolePermissionChips"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Clicks pass through to the widget beneath, so a tap on a chip counts as a tap on the card
    // holding it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QStringList PermissionChips::labels() const
{
    QStringList out;
    const bool rtl = ResponsiveContext::isRtl(this);
    for (ModulePermission permission : m_permissions)
        out << PermissionLabels::label(permission, rtl);
    return out;
}

QFont PermissionChips::chipFont() const
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font();
}

std::vector<QRect> PermissionChips::layoutAt(int width) const
{
    // Measured in fractions: a width rounded down would leave the label a hair too wide for
    // its chip, and the painter would cut it with an ellipsis.
    const QFontMetricsF fm(chipFont());
    std::vector<QRect> boxes;
    int x = 0, y = 0;
    const QStringList texts = labels();
    for (const QString &text : texts) {
        // Measured with chipFont(), the font paintEvent() draws with; a different one would make
        // labels and boxes disagree.
        const QSize size = VPill::sizeFor(QSizeF(fm.horizontalAdvance(text), fm.height()), paddingX, paddingY);
        const int w = std::min(size.width(), std::max(1, width));
        // With width 100 and chips of 50, 40 and 30, the second starts at 56 and ends at 96; the
        // third would start at 102, so it wraps. The x > 0 test keeps an overlong chip from
        // leaving an empty line above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += size.height() + gap;
        }
        boxes.emplace_back(x, y, w, size.height());
        x += w + gap;
    }
    return boxes;
}

int PermissionChips::heightForWidth(int width) const
{
    const std::vector<QRect> boxes = layoutAt(width);
    // The last box is on the lowest line. QRect::bottom() is the last row inside the box, hence
    // the 1: a box at y 26 with height 20 has bottom 45 and needs 46.
    return boxes.empty() ? 0 : boxes.back().bottom() + 1;
}

QSize PermissionChips::sizeHint() const
{
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

QSize PermissionChips::minimumSizeHint() const
{
    // Width 0 lets a layout shrink the chips, which then wrap onto more lines.
    return {0, heightForWidth(std::max(width(), 1))};
}

void PermissionChips::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::of(this);
    const QFont font = chipFont();
    const QStringList texts = labels();
    const std::vector<QRect> boxes = layoutAt(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QRect box = boxes[i];
        // Mirrors the box: at width 100, one covering 0 to 29 moves to 70 and ends at 99.
        if (rtl)
            box.moveLeft(width() - box.right() - 1);
        VPill::paint(p, box, theme.mode.sunken, theme.mode.border);
        VPill::paintLabel(p, VPill::contentBox(box, paddingX, paddingY), texts[int(i)], font, theme.mode.text2,
                          layoutDirection(), Qt::AlignCenter);
    }
}

void PermissionChips::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The labels may change language with the direction, and so wrap differently; the layout
        // has to ask for the height again.
        updateGeometry();
        update();
    }
}
