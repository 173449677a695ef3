/*
 * Draws one cart line as a card with picture, name, price, optional discount, quantity stepper and
 * total. The tile is built from a copy of the line and has no way to update it, so a change in the
 * cart needs a new tile. Taps go out through the callbacks it was given, except on the price row,
 * which opens the edit dialog. The height can be computed without building a tile, from the same
 * constants and name measurement that the tile uses, and the two must stay in step.
 */
#include "features/pos/ui/widgets/cart_item_tile.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/ui/widgets/cart_line_edit_dialog.h"
#include "features/pos/data/cart_line_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The card's gap to the list's edges and to the next tile.
constexpr int outerX = 8;
constexpr int outerY = 4;
constexpr int padding = 10;
constexpr int thumbEdge = 48;
constexpr int thumbGap = 12;
constexpr int removeEdge = 28;
constexpr int nameGap = 4;
// The row heights and the controls gap from here on are applied to the rows and also added up in
// heightFor, so changing a value here keeps both in agreement.
constexpr int priceLineHeight = 22;
constexpr int discountHeight = 20;
constexpr int controlsGap = 6;
constexpr int controlsHeight = 34;
constexpr int stepperButton = 28;

// Shared by the drawn name and its measurement; with two different fonts the computed height would
// not fit the text.
AppTextStyle nameStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {});
}

// What is left for the name after the margins, the picture and the remove button: a tile 360 wide
// gives 360 - 16 - 20 - 48 - 12 - 28 - 4 = 232. The floor of 1 keeps a very narrow tile from
// asking for a zero or negative wrap width.
int nameWidth(int tileWidth)
{
    return std::max(1, tileWidth - 2 * outerX - 2 * padding - thumbEdge - thumbGap - removeEdge - nameGap);
}

// Counts at most two wrapped lines, and one for an empty name, then rounds up so the last line is
// not cut: two lines of 20.3 make 40.6, so 41.
int nameHeight(const QString &name, int tileWidth, Qt::LayoutDirection direction)
{
    const AppTextStyle style = nameStyle();
    const QStringList lines = VText::wrapLines(name, style.font(), direction, nameWidth(tileWidth), 2);
    return int(std::ceil(qreal(std::max<qsizetype>(1, lines.size())) * style.lineHeightPx()));
}

// A row of the tile that does one thing when tapped; what it shows are its children.
class TapArea : public QAbstractButton
{
public:
    explicit TapArea(QWidget *parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest nothing is painted and the card shows through; the tint appears only under the
        // pointer or while pressed.
        if (!underMouse() && !isDown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, AppColors::withOpacity(AppTheme::of(this).colorScheme.primary, 0.06));
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The tint depends on where the pointer is, so entering and leaving each have to ask for a
        // repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

// The line's picture cropped to fill a rounded square, or the box placeholder when it has none
// or it cannot be loaded.
class ProductThumb : public QWidget
{
public:
    // A cached picture is taken during construction, so a tile rebuilt after a cart change shows
    // it from its first paint instead of flashing the placeholder. A missing or blank address
    // starts no load and leaves the picture null, which the painting reads as "draw the
    // placeholder".
    ProductThumb(ImageLoader &loader, const std::optional<QString> &image, QColor placeholder, QWidget *parent)
        : QWidget(parent), m_placeholder(placeholder)
    {
        setObjectName(QStringLiteral("cartItemThumb"));
        setFixedSize(thumbEdge, thumbEdge);
        const QString address = image.value_or(QString()).trimmed();
        if (address.isEmpty())
            return;
        if (auto cached = loader.cached(address))
            m_picture = *cached;
        else
            fetch(loader, address);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), AppRadius::smallTile, AppRadius::smallTile);
        painter.setClipPath(clip);
        if (!m_picture.isNull()) {
            const QSizeF source = m_picture.size();
            // The larger ratio makes the picture cover the square, and the clip cuts what sticks
            // out. A 96 by 48 picture in the 48 square has ratios 0.5 and 1, so it keeps its size
            // and starts at x = (48 - 96) / 2 = -24, losing 24 on each side.
            const qreal scale = std::max(width() / source.width(), height() / source.height());
            const QSizeF drawn = source * scale;
            painter.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn),
                              m_picture);
            return;
        }
        painter.fillRect(rect(), AppColors::withOpacity(m_placeholder, 0.12));
        const int iconEdge = 22;
        VIcons::paint(painter, VIcons::inventory,
                      QRectF((width() - iconEdge) / 2.0, (height() - iconEdge) / 2.0, iconEdge, iconEdge),
                      AppColors::withOpacity(m_placeholder, 0.6));
    }

private:
    QCoro::Task<void> fetch(ImageLoader &loader, QString address)
    {
        // Tiles are rebuilt often, so the thumb may be gone before its picture arrives. A load
        // that gives no picture leaves the placeholder in place.
        QPointer<ProductThumb> self(this);
        auto loaded = loader.load(address);
        const std::optional<QImage> picture = co_await loaded;
        if (!self || !picture)
            co_return;
        m_picture = *picture;
        update();
    }

    QColor m_placeholder;
    QImage m_picture;
};

// One end of the stepper: a minus or a plus.
class StepperButton : public QAbstractButton
{
public:
    StepperButton(bool plus, QColor ink, QWidget *parent) : QAbstractButton(parent), m_plus(plus), m_ink(ink)
    {
        setFixedSize(stepperButton, stepperButton);
        setCursor(Qt::PointingHandCursor);
        // The buttons can be reached with Tab, but a click does not move the focus to them.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse())
            painter.fillRect(rect(), AppColors::withOpacity(m_ink, 0.08));
        const QRectF glyph((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16);
        if (m_plus) {
            VIcons::paint(painter, VIcons::plus, glyph, m_ink);
            return;
        }
        painter.setPen(QPen(m_ink, AppStroke::icon, Qt::SolidLine, Qt::RoundCap));
        const qreal y = glyph.center().y();
        painter.drawLine(QPointF(glyph.left() + 3, y), QPointF(glyph.right() - 3, y));
    }

private:
    bool m_plus;
    QColor m_ink;
};

// The minus, the quantity and the plus in a rounded outline.
class QuantityStepper : public QWidget
{
public:
    QuantityStepper(double quantity, std::function<void()> decrement, std::function<void()> increment, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("cartItemStepper"));
        const AppTheme &theme = AppTheme::of(parent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        // The minus turns red where one more tap takes the line away for good.
        auto *minus = new StepperButton(false, quantity <= 0.01 ? theme.colorScheme.error : AppColors::muted, this);
        minus->setObjectName(QStringLiteral("cartItemMinus"));
        minus->setAccessibleName(ResponsiveContext::localized(parent, u"Decrease"_qs, u"إنقاص"_qs));
        connect(minus, &QAbstractButton::clicked, this, std::move(decrement));
        auto *shown = new VMonoText(CartLineText::quantity(quantity), VMonoSize::sm, this);
        shown->setObjectName(QStringLiteral("cartItemQuantity"));
        shown->setFontWeight(600);
        shown->setAlignment(Qt::AlignCenter);
        // Keeps the buttons from shifting while the figure is narrower than this. The stepper is
        // then 1 + 28 + 32 + 28 + 1 = 90 wide.
        shown->setMinimumWidth(32);
        auto *plus = new StepperButton(true, theme.colorScheme.primary, this);
        plus->setObjectName(QStringLiteral("cartItemPlus"));
        plus->setAccessibleName(ResponsiveContext::localized(parent, u"Increase"_qs, u"زيادة"_qs));
        connect(plus, &QAbstractButton::clicked, this, std::move(increment));
        row->addWidget(minus);
        row->addWidget(shown);
        row->addWidget(plus);
        // The added 2 is the row's top and bottom margin, which leaves the outline free of the
        // buttons' hover tint.
        setFixedHeight(stepperButton + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::of(this).mode.border, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole outline
        // inside the widget and on full pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, AppRadius::control, AppRadius::control);
    }
};
} // namespace

// Works from its own copies of the line and the callbacks, so the caller's may go away. Any
// callback may be left empty; those called here are tested at the moment of the tap.
CartItemTile::CartItemTile(AppScope &scope, CartItem line, bool showUnitChip, std::vector<UnitOption> unitOptions,
                           Actions actions, QWidget *parent)
    : QWidget(parent), m_line(std::move(line)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cartItemTile"));
    const AppTheme &theme = AppTheme::of(parent);
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    // A space after the symbol keeps an Arabic one from running into the figures.
    QString symbol = scope.service<CurrencyRepository>()->baseCurrencySymbol();
    // An empty symbol stays empty, so amounts do not start with a stray space.
    if (!symbol.isEmpty() && !symbol.endsWith(u' '))
        symbol += u' ';

    auto *outer = new QHBoxLayout(this);
    // The outer part of each margin is the gap around the card and the rest its inner padding, 18
    // at the sides and 14 above and below. The card itself is drawn in paintEvent with the same
    // outer values.
    outer->setContentsMargins(outerX + padding, outerY + padding, outerX + padding, outerY + padding);
    outer->setSpacing(thumbGap);
    outer->addWidget(new ProductThumb(scope.service<ImageLoader>(), m_line.image, theme.mode.text2, this), 0,
                     Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addLayout(column, 1);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(nameGap);
    auto *name = new VText(m_line.displayName(), nameStyle(), this);
    name->setObjectName(QStringLiteral("cartItemName"));
    name->setMaxLines(2);
    name->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Ignoring the text's own width lets a long name wrap instead of widening the tile. The fixed
    // height is supplied in resizeEvent, once the width is known.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_name = name;
    nameRow->addWidget(name, 1, Qt::AlignTop);
    auto *remove = new VIconButton(VIcons::trash, tr(u"Remove"_qs, u"حذف"_qs), VButtonVariant::ghost, this);
    remove->setObjectName(QStringLiteral("cartItemRemove"));
    remove->setEdge(removeEdge);
    remove->setIconEdge(16);
    remove->setColor(theme.colorScheme.error);
    remove->setOnPressed([this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    nameRow->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(nameRow);
    // heightFor repeats this 2 as a bare number, so a change here has to be made there too.
    column->addSpacing(2);

    auto *priceLine = new TapArea(this);
    priceLine->setObjectName(QStringLiteral("cartItemPriceLine"));
    priceLine->setFixedHeight(priceLineHeight);
    auto *priceRow = new QHBoxLayout(priceLine);
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(4);
    auto *priceText =
        new VText(Formatters::amount(m_line.price, 2, symbol) + u" x "_qs + CartLineText::quantity(m_line.quantity),
                  AppTextStyle::fromMetrics(AppTypeScale::bodySmall, theme.mode.text2), priceLine);
    priceText->setObjectName(QStringLiteral("cartItemPriceText"));
    priceText->setMaxLines(1);
    // Keeps the price before the quantity in a right-to-left interface as well.
    priceText->setLayoutDirection(Qt::LeftToRight);
    priceRow->addWidget(priceText);
    priceRow->addWidget(new VIcon(VIcons::edit, 13, theme.mode.text2, priceLine));
    priceRow->addStretch(1);
    connect(priceLine, &QAbstractButton::clicked, this, [this] { showEditDialog(); });
    column->addWidget(priceLine);

    // heightFor applies the same test when it counts this row; if the two differed, the tile would
    // be given too much or too little height.
    if (m_line.discount > 0) {
        auto *discount = new TapArea(this);
        discount->setObjectName(QStringLiteral("cartItemDiscount"));
        discount->setFixedHeight(discountHeight);
        auto *discountRow = new QHBoxLayout(discount);
        discountRow->setContentsMargins(0, 0, 0, 0);
        auto *discountText = new VText(
            tr(u"Item Discount"_qs, u"خصم المنتج"_qs) + u": -"_qs + Formatters::amount(m_line.discount, 2, symbol),
            AppTextStyle::fromMetrics(AppTypeScale::labelSmall, theme.colorScheme.error), discount);
        discountText->setObjectName(QStringLiteral("cartItemDiscountText"));
        discountText->setMaxLines(1);
        discountRow->addWidget(discountText);
        discountRow->addStretch(1);
        connect(discount, &QAbstractButton::clicked, this, [this] {
            if (m_actions.discount)
                m_actions.discount();
        });
        column->addWidget(discount);
    }
    column->addSpacing(controlsGap);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    const double quantity = m_line.quantity;
    // The stepper's two callbacks send the new total, not a step: at 2.5 the minus sends 1.5 and
    // the plus 3.5. No limit is applied here, so at 1 the minus sends 0, and stock and removal are
    // left to whoever receives the call.
    auto *stepper = new QuantityStepper(
        quantity,
        [this, quantity] {
            if (m_actions.quantity)
                m_actions.quantity(quantity - 1);
        },
        [this, quantity] {
            if (m_actions.quantity)
                m_actions.quantity(quantity + 1);
        },
        this);
    stepper->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    controls->addWidget(stepper, 0, Qt::AlignVCenter);
    // The chip needs both the caller's wish and something to choose from; with an empty list the
    // stepper stands alone.
    if (showUnitChip && !unitOptions.empty())
        controls->addWidget(new CartUnitChip(m_line.unitName, std::move(unitOptions), m_actions.unit, this), 0,
                            Qt::AlignVCenter);
    controls->addStretch(1);
    auto *gross = new VMonoText(Formatters::amount(m_line.lineGross(), 2, symbol), VMonoSize::md, this);
    gross->setObjectName(QStringLiteral("cartItemGross"));
    gross->setFontWeight(700);
    gross->setMaxLines(1);
    // The total keeps its full width, and the stretch before it pushes it to the far end of the
    // row.
    gross->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    controls->addWidget(gross, 0, Qt::AlignVCenter);
    // A layout cannot be given a fixed height, so the row is wrapped in a widget that can.
    auto *controlsBox = new QWidget(this);
    controlsBox->setLayout(controls);
    controlsBox->setFixedHeight(controlsHeight);
    column->addWidget(controlsBox);
    // If the tile is given more height than it asked for, the spare room goes below the rows
    // instead of between them.
    column->addStretch(1);
}

// The editor receives the same quantity callback as the stepper, so an edited amount takes the
// same way to the cart.
VConfirmDialog *CartItemTile::showEditDialog()
{
    // The dialog may outlive the tile, which the cart rebuilds on every change.
    return CartLineEditDialog::open(this, m_line.price, m_line.quantity, m_actions.quantity);
}

// Adds up the rows without creating widgets, so a height is known before a tile exists. For a
// one-line name no taller than the remove button, and no discount, the column is 28 + 2 + 22 + 6 +
// 34 = 92 and the tile 2 * 14 + 92 = 120; a discount makes it 140. The context supplies only the
// text direction, left to right when null.
int CartItemTile::heightFor(const CartItem &line, int width, const QWidget *context)
{
    const Qt::LayoutDirection direction = context ? context->layoutDirection() : Qt::LeftToRight;
    int column = std::max(nameHeight(line.displayName(), width, direction), removeEdge) + 2 + priceLineHeight;
    if (line.discount > 0)
        column += discountHeight;
    column += controlsGap + controlsHeight;
    return 2 * (outerY + padding) + std::max(thumbEdge, column);
}

void CartItemTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is drawn inside the outer gaps, which stay unpainted and separate it from its
    // neighbours. The extra half pixel keeps the border sharp.
    const QRectF card = QRectF(rect()).adjusted(outerX + 0.5, outerY + 0.5, -outerX - 0.5, -outerY - 0.5);
    painter.setPen(QPen(theme.mode.border, 1));
    painter.setBrush(theme.mode.card);
    painter.drawRoundedRect(card, AppRadius::listItem, AppRadius::listItem);
}

void CartItemTile::resizeEvent(QResizeEvent *event)
{
    // A new width can turn one line of the name into two or back, so its height is measured again
    // at each resize. This is the measurement heightFor makes, and the results agree as long as
    // the width and direction passed there match the tile's own.
    m_name->setFixedHeight(nameHeight(m_line.displayName(), width(), layoutDirection()));
    QWidget::resizeEvent(event);
}
