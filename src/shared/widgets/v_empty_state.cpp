/*
 * Shows a centred, dashed card with an icon tile, a title and, when set, a message and an action
 * button. The card is positioned by hand rather than by a layout of the outer widget, so setters
 * that can change its size end in placeCard, which measures and centres it again. Icon and tone
 * changes only repaint the tile, whose size is fixed. The size hints use the same margin and
 * height helpers as the placing, so a parent's layout reserves what the card will take.
 */
#include "shared/widgets/v_empty_state.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int emptyTitleGap = 14;
constexpr int messageGap = 8;
constexpr int buttonGap = 16;
constexpr int cardPaddingX = 24;
constexpr int cardPaddingY = 40;
constexpr int compactCardPaddingY = 28;
constexpr int outerPaddingX = 16;
constexpr int outerPaddingY = 40;
constexpr int compactOuterPaddingY = 24;
} // namespace

// The tinted square behind the icon.
class VEmptyState::Tile : public QWidget
{
public:
    // The owner is kept apart from the parent, because the tile is moved into the card's column
    // while its tone and icon still come from the empty state.
    explicit Tile(VEmptyState *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("emptyStateTile"));
        setFixedSize(tileEdge, tileEdge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Tone and icon are read at each paint and not copied, so a setter needs nothing more than
        // an update of the tile.
        const ToneColors colors = colorsOf(m_owner->tone());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), AppRadius::emptyStateTile, AppRadius::emptyStateTile);
        painter.fillPath(shape, colors.tile);
        QRectF box(0, 0, iconEdge, iconEdge);
        box.moveCenter(QRectF(rect()).center());
        m_owner->iconSource().paint(painter, box, colors.icon);
    }

private:
    VEmptyState *m_owner;
};

// The texts are made without a parent and get one when the column takes them; the column layout
// also owns the two spacers. Padding is set last, since it places the card and needs the finished
// column.
VEmptyState::VEmptyState(const QString &title, QWidget *parent)
    : QWidget(parent), m_card(new VCard(nullptr, this)), m_tile(new Tile(this)),
      m_title(new VText(title, AppTextStyle::sans(15, 700).withLineHeight(1.35))),
      m_messageLabel(new VText(QString(), AppTextStyle::sans(12.5, 400, AppColors::muted).withLineHeight(1.6))),
      m_messageGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      m_buttonGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    auto *column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_tile, 0, Qt::AlignHCenter);
    m_column->addSpacing(emptyTitleGap);

    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_messageLabel->setObjectName(QStringLiteral("emptyStateMessage"));
    m_title->setThemedColor(AppColors::ink, AppColors::paper2);
    for (VText *text : {m_title, m_messageLabel})
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_column->addWidget(m_title);
    m_column->addItem(m_messageGap);
    m_column->addWidget(m_messageLabel);
    m_column->addItem(m_buttonGap);
    // A hidden label takes no room in the layout but a spacer does, which is why the gaps start at
    // 0 and grow only with what they part.
    m_messageLabel->hide();

    m_card->setObjectName(QStringLiteral("emptyStateCard"));
    m_card->setDashed(true);
    m_card->setChild(column);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refreshPadding();
}

VEmptyState::ToneColors VEmptyState::colorsOf(VEmptyTone tone)
{
    switch (tone) {
    case VEmptyTone::neutral:
        return {AppColors::paper, AppColors::muted};
    case VEmptyTone::accent:
        return {AppColors::accentSoft, AppColors::accentDeep};
    case VEmptyTone::warn:
        return {AppColors::warnSoft, AppColors::warn};
    case VEmptyTone::danger:
        return {AppColors::dangerSoft, AppColors::danger};
    }
    // Reached only by a value outside the listed tones, which is then shown as neutral.
    return {AppColors::paper, AppColors::muted};
}

QString VEmptyState::toneName(VEmptyTone tone)
{
    // Indexed by the tone's integer value, so the names must keep the order of the enum and a new
    // tone needs its entry here.
    static const char *const names[] = {"neutral", "accent", "warn", "danger"};
    return QStringLiteral("VEmptyTone.") + QLatin1String(names[int(tone)]);
}

QString VEmptyState::title() const
{
    return m_title->text();
}

void VEmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
    placeCard();
}

// No message hides the label and closes the gap. An empty string still counts as a message: the
// label stays visible and the gap of 8 remains.
void VEmptyState::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    m_messageLabel->setText(message.value_or(QString()));
    m_messageLabel->setVisible(message.has_value());
    // Resizing a spacer does not make its layout measure again; placeCard below does that.
    m_messageGap->changeSize(0, message ? messageGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAccessibleDescription(message.value_or(QString()));
    placeCard();
}

void VEmptyState::setIcon(const QIcon &icon)
{
    m_icon.icon = icon;
    m_tile->update();
}

void VEmptyState::setDsIcon(const std::optional<VIconData> &icon)
{
    m_icon.dsIcon = icon;
    m_tile->update();
}

void VEmptyState::setActionLabel(const std::optional<QString> &label)
{
    m_actionLabel = label;
    refreshButton();
}

void VEmptyState::setOnAction(std::function<void()> onAction)
{
    m_onAction = std::move(onAction);
    refreshButton();
}

// The button exists only while there is both a label and an action, so the two setters may be
// called in either order. Losing either one deletes it and closes its gap.
void VEmptyState::refreshButton()
{
    const bool wanted = m_actionLabel && m_onAction;
    m_buttonGap->changeSize(0, wanted ? buttonGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (!wanted) {
        delete m_button;
        m_button = nullptr;
        placeCard();
        return;
    }
    if (!m_button) {
        m_button = new VButton(*m_actionLabel, VButtonVariant::primary, VButtonSize::sm);
        m_button->setObjectName(QStringLiteral("emptyStateAction"));
        // Appended at the end of the column, which puts it after the button gap however often it
        // is removed and made again.
        m_column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    m_button->setLabel(*m_actionLabel);
    // The handler looks up the stored action when pressed and holds no copy of its own.
    m_button->setOnPressed([this] {
        if (m_onAction)
            m_onAction();
    });
    placeCard();
}

void VEmptyState::setTone(VEmptyTone tone)
{
    m_tone = tone;
    m_tile->update();
}

void VEmptyState::setCompact(bool compact)
{
    m_compact = compact;
    refreshPadding();
}

void VEmptyState::refreshPadding()
{
    const int y = m_compact ? compactCardPaddingY : cardPaddingY;
    m_card->setPadding(QMargins(cardPaddingX, y, cardPaddingX, y));
    updateGeometry();
    placeCard();
}

QMargins VEmptyState::outerMargins() const
{
    const int y = m_compact ? compactOuterPaddingY : outerPaddingY;
    return {outerPaddingX, y, outerPaddingX, y};
}

int VEmptyState::cardWidthFor(int width) const
{
    const QMargins m = outerMargins();
    // A widget 300 wide leaves the card 268 after 16 on each side, unless maxCardWidth is less.
    // Below 32 the width is 0, not negative.
    return std::max(0, std::min(maxCardWidth, width - m.left() - m.right()));
}

int VEmptyState::cardHeightFor(int cardWidth) const
{
    // A negative answer means the card's height does not depend on its width, so its size hint is
    // used instead.
    const int height = m_card->heightForWidth(cardWidth);
    return height >= 0 ? height : m_card->sizeHint().height();
}

int VEmptyState::heightForWidth(int width) const
{
    const QMargins m = outerMargins();
    return m.top() + cardHeightFor(cardWidthFor(width)) + m.bottom();
}

QSize VEmptyState::sizeHint() const
{
    const QMargins m = outerMargins();
    // Hints at the widest card with its margins, and at the height that width needs.
    const int width = maxCardWidth + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize VEmptyState::minimumSizeHint() const
{
    const QMargins m = outerMargins();
    const QSize card = m_card->minimumSizeHint();
    return {card.width() + m.left() + m.right(), card.height() + m.top() + m.bottom()};
}

// Safe order is discard, measure, place: the cached sizes are dropped from the column up to the
// card before the height is asked for, or the card would keep its old height after a text change.
void VEmptyState::placeCard()
{
    // The column's measures are cached at every level; a change inside must reach the card's
    // own layout at once, not on the next pass of the event loop.
    m_column->invalidate();
    m_column->parentWidget()->updateGeometry();
    m_card->layout()->invalidate();
    const int cardWidth = cardWidthFor(width());
    const int cardHeight = cardHeightFor(cardWidth);
    // Centred both ways: a card 200 high in a widget of 300 starts at 50. A card taller than the
    // widget gets a negative top and runs over equally above and below.
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
    // Tells the parent's layout that the hints may have changed.
    updateGeometry();
}

void VEmptyState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can wrap the texts differently, so the card is measured again and not merely
    // moved.
    placeCard();
}

void VEmptyState::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        m_tile->update();
    QWidget::changeEvent(event);
}
