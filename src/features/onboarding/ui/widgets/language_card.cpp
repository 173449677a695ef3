/*
 * Implements a button that paints itself entirely: card, globe tile and two lines of text. The
 * pressed and released signals of the base class start an animation whose value is stored as the
 * current scale, and each step asks for a repaint that applies it. Colours are chosen at paint
 * time from the theme, the pressed state and whether focus came by the keyboard. The size hint and
 * the painting add up the same paddings and line heights, so a change to one must be made in the
 * other.
 */
#include "features/onboarding/ui/widgets/language_card.h"

#include "core/theme/app_theme.h"
#include "features/onboarding/ui/widgets/onboarding_icons.h"
#include "shared/widgets/v_icon_tile.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

AppTextStyle titleStyle(Brightness brightness)
{
    return AppTextStyle::sans(18, 700, AppColors::pick(brightness, AppColors::ink, AppColors::paper2));
}

AppTextStyle subtitleStyle()
{
    return AppTextStyle::sans(12, 400, AppColors::muted).withLineHeight(1.5);
}

} // namespace

LanguageCard::LanguageCard(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_title(title), m_subtitle(subtitle), m_scaleAnimation(new QVariantAnimation(this))
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The width may grow to fill a row, but the height stays at the size hint, which is what the
    // fixed vertical offsets in paintEvent() rely on.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scaleAnimation->setDuration(scaleMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateScale(pressedScale); });
    // Also emitted when the pointer is dragged off a held card, so the card returns to full size
    // without a click.
    connect(this, &QAbstractButton::released, this, [this] { animateScale(1.0); });
}

void LanguageCard::animateScale(qreal to)
{
    m_scaleAnimation->stop();
    // Starts from the scale now on screen rather than from an end value: a quick tap let go at
    // 0.98 eases back from 0.98 instead of jumping to 0.97 first.
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(to);
    m_scaleAnimation->start();
    update();
}

QSize LanguageCard::sizeHint() const
{
    // Only the metrics matter here, and the brightness changes nothing but the colour, so either
    // value would do.
    const AppTextStyle title = titleStyle(Brightness::Light);
    const AppTextStyle subtitle = subtitleStyle();
    const qreal textWidth = std::max(QFontMetricsF(title.font()).horizontalAdvance(m_title),
                                     QFontMetricsF(subtitle.font()).horizontalAdvance(m_subtitle));
    const qreal width = std::max<qreal>(tileSize, textWidth) + 2 * paddingX;
    // The fixed parts come to 2 * 24 + 52 + 14 + 4 = 118; the two line heights are added to that.
    const qreal height = 2 * paddingY + tileSize + tileGap + title.lineHeightPx() + titleGap + subtitle.lineHeightPx();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize LanguageCard::minimumSizeHint() const
{
    // The text is left out of the minimum width, 52 + 2 * 16 = 84, so a narrow window can squeeze
    // the card; paintEvent() then shortens the lines with an ellipsis.
    return {tileSize + 2 * paddingX, sizeHint().height()};
}

void LanguageCard::paintEvent(QPaintEvent *)
{
    const Brightness brightness = AppTheme::brightnessOf(this);
    const bool pressed = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the card shrink evenly towards its middle. At
    // 0.97 a card 200 wide is drawn 194 wide, 3 less on each side. Only the drawing shrinks; the
    // widget's geometry, and with it the clickable area, stays the same.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);

    // The card, its fill and its outline; keyboard focus shows as the accent outline.
    const bool accented = pressed || m_keyboardFocus;
    const qreal border = accented ? AppStroke::fieldOutline : AppStroke::hairline;
    const QColor fill =
        pressed ? AppColors::accentSoft : AppColors::pick(brightness, AppColors::white, AppColors::darkCard);
    // The light hairline would glare on the dark card; the dark theme's own line takes its place.
    const QColor outline =
        accented ? AppColors::accent : AppColors::pick(brightness, AppColors::line, AppColors::darkLine);
    // A pen is centred on its path, so the rectangle is pulled in by half the line width to keep
    // the whole outline inside the widget.
    const QRectF card = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(outline, border));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, radius, radius);

    // The globe on its tile: accent-soft at rest, solid accent while pressed.
    const QRectF tile(centre.x() - tileSize / 2.0, paddingY, tileSize, tileSize);
    const VIconTileColors tileColors =
        VIconTile::resolve(pressed ? VIconTileTone::accentSolid : VIconTileTone::accentSoft, brightness);
    const qreal tileRadius = VIconTile::radiusFor(tileSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tileColors.background);
    painter.drawRoundedRect(tile, tileRadius, tileRadius);
    // Centres the globe on the tile: (52 - 24) / 2 = 14 on each side.
    const qreal inset = (tileSize - tileIconSize) / 2.0;
    OnboardingIcons::paint(painter, OnboardingIcon::globe, tile.adjusted(inset, inset, -inset, -inset),
                           tileColors.foreground);

    // On the pressed fill (light in both modes) the title needs the dark ink.
    const AppTextStyle title = titleStyle(pressed ? Brightness::Light : brightness);
    const AppTextStyle subtitle = subtitleStyle();
    const qreal textLeft = paddingX;
    const qreal textWidth = width() - 2 * paddingX;
    QRectF titleBox(textLeft, tile.bottom() + tileGap, textWidth, title.lineHeightPx());
    QRectF subtitleBox(textLeft, titleBox.bottom() + titleGap, textWidth, subtitle.lineHeightPx());
    auto drawLine = [&](const AppTextStyle &style, const QRectF &box, const QString &text) {
        painter.setFont(style.font());
        painter.setPen(style.color);
        // Shortened before drawing, since a card at its minimum width may be narrower than its
        // text.
        const QString shown = QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, box.width());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    };
    drawLine(title, titleBox, m_title);
    drawLine(subtitle, subtitleBox, m_subtitle);
}

void LanguageCard::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Set afresh on every focus gain, so focus that comes back with window activation or from a
    // plain setFocus() shows no outline even if the keyboard gave it earlier.
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void LanguageCard::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    // The base class must still see the event, as it ends a press that is held when focus leaves.
    QAbstractButton::focusOutEvent(event);
}

void LanguageCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}
