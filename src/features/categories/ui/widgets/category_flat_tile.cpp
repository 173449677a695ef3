/*
 * Lays out one category for the given mode and turns mouse events on its surface into a tap or a
 * swipe. The surface, a card or the bare body, is watched by an event filter: a press stores where
 * the drag began, moves slide the surface, and the release decides. The tile paints the delete
 * background on itself, beneath the surface, so sliding the surface uncovers it. Editing and
 * deleting are left to the callbacks in m_actions, and an empty one is skipped.
 */
#include "features/categories/ui/widgets/category_flat_tile.h"

#include "core/theme/app_theme.h"
#include "features/categories/ui/widgets/category_glyphs.h"
#include "features/categories/ui/widgets/category_row_parts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

CategoryFlatTile::CategoryFlatTile(Category category, ListViewMode layout, CategoryTileActions actions, QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("categoryFlatTile:") + m_category.id);
    const bool grid = layout == ListViewMode::grid2 || layout == ListViewMode::grid3;
    const bool compact = layout == ListViewMode::compact;

    auto *body = new QWidget(this);
    auto *name = CategoryRowParts::name(CategoryFolderGlyph::displayName(parent, m_category), grid, body);
    auto *folder = new CategoryFolderGlyph(grid ? 28 : 20, body);
    m_edit = CategoryRowParts::editButton(body, [this] { edit(); });
    m_delete = CategoryRowParts::deleteButton(body, [this] {
        if (m_actions.remove)
            m_actions.remove(m_category);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    if (grid) {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addStretch(1);
        column->addWidget(folder, 0, Qt::AlignHCenter);
        name->setAlignment(Qt::AlignHCenter);
        column->addWidget(name);
        column->addStretch(1);
        buttons->addStretch(1);
        buttons->addWidget(m_edit);
        buttons->addWidget(m_delete);
        buttons->addStretch(1);
        column->addLayout(buttons);
    } else {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(folder);
        row->addWidget(name, 1);
        buttons->addWidget(m_edit);
        buttons->addWidget(m_delete);
        row->addLayout(buttons);
    }

    const bool rtl = m_rtl = ResponsiveContext::isRtl(parent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        // Layout margins are left and right, not start and end: the 8 goes by the folder, on the
        // left in a left-to-right layout and on the right otherwise.
        body->layout()->setContentsMargins(rtl ? 4 : 8, 4, rtl ? 8 : 4, 4);
        body->setParent(this);
        // The body must be opaque, or the danger colour painted beneath would show through it
        // during a swipe.
        body->setAutoFillBackground(true);
        outer->addWidget(body);
        setCursor(Qt::PointingHandCursor);
        m_surface = body;
        m_surface->installEventFilter(this);
        return;
    }
    auto *card = new VCard(nullptr, this);
    card->setObjectName(QStringLiteral("categoryFlatCard"));
    // Card padding does not mirror by itself: the wider side goes by the folder.
    card->setPadding(grid ? QMargins(12, 12, 12, 8) : (rtl ? QMargins(8, 6, 14, 6) : QMargins(14, 6, 8, 6)));
    card->setChild(body);
    card->setOnTap([this] { edit(); });
    outer->addWidget(card);
    m_surface = card;
    m_surface->installEventFilter(this);
}

void CategoryFlatTile::edit()
{
    if (m_actions.edit)
        m_actions.edit(m_category);
}

bool CategoryFlatTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_surface)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            m_pressX = press->globalPosition().x();
        m_swiping = false;
        // Passed on, so the card still sees the press and can recognise a tap.
        return false;
    }
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (!m_pressX || !(move->buttons() & Qt::LeftButton))
            return false;
        // Global positions, because the surface moves under the pointer and its local ones would
        // shift with it. Left to right, a press at 300 dragged to 220 gives -80, so 80 towards the
        // start; right to left the sign is turned.
        const qreal travelled = move->globalPosition().x() - *m_pressX;
        const int towardsStart = int(m_rtl ? travelled : -travelled);
        // A few pixels of slack, so a shaky tap stays a tap.
        if (!m_swiping && towardsStart > 8)
            m_swiping = true;
        if (!m_swiping)
            return false;
        // Once a swipe has begun, dragging back shortens it, down to 0, so it can still be called
        // off before the release.
        slideTo(std::clamp(towardsStart, 0, width()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        m_pressX.reset();
        if (!m_swiping) {
            // The compact row has no card to take the tap.
            if (m_surface->objectName() != u"categoryFlatCard" && release->button() == Qt::LeftButton &&
                m_surface->rect().contains(release->position().toPoint()))
                edit();
            return false;
        }
        m_swiping = false;
        // Read before slideTo(0) resets it. 72 is enough to ask for deletion, 71 only slides back.
        const bool farEnough = m_swipe >= swipeThreshold;
        slideTo(0);
        if (farEnough && m_actions.remove)
            m_actions.remove(m_category);
        return true; // a swipe is not a tap
    }
    default:
        return false;
    }
}

void CategoryFlatTile::slideTo(int distance)
{
    m_swipe = distance;
    // The resting x is 0, as the outer layout has no margins, so the distance is also the
    // position. The y stays as the layout set it.
    m_surface->move(m_rtl ? distance : -distance, m_surface->y());
    update();
}

void CategoryFlatTile::paintEvent(QPaintEvent *)
{
    if (m_swipe <= 0)
        return;
    // What the slide uncovers: the danger colour with a bin at the end.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::danger);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    const int edge = 22;
    // The bin sits 20 from the end edge: in a tile 300 wide, x is 258 left to right and 20 right
    // to left.
    const int x = m_rtl ? 20 : width() - 20 - edge;
    VIcons::paint(p, VIcons::trash, QRectF(x, (height() - edge) / 2.0, edge, edge), AppColors::white);
}
