/*
 * Builds one clickable card and the scrolling column in which such cards are stacked. The
 * constructor lays out tile, texts and chevron from the theme and reading direction of the parent,
 * and wires the click to a push on the router. Drawing is split: the child widgets show the
 * content, while paintEvent() draws only the background and border beneath them, in place of the
 * stock button look.
 */
#include "shared/widgets/v_hub_card.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

VHubCard::VHubCard(const Entry &entry, const QString &namePrefix, QWidget *parent) : QPushButton(parent)
{
    setObjectName(namePrefix + QString::fromLatin1(entry.route));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Every entry is as tall as one whose subtitle takes both its lines.
    const AppTextStyle titleStyle = AppTextStyle::sans(15, 600);
    const AppTextStyle subtitleStyle = AppTextStyle::sans(12, 400);
    // The sum takes the title line, the gap of 3, two subtitle lines, both margins of 12 and 2
    // more: line heights of 20 and 16 would give 55 + 24 + 2 = 81, which beats the floor of 76.
    // The 3 and the 12 repeat the spacing and margins set below, so they have to change together.
    setFixedHeight(
        std::max(76, int(std::ceil(titleStyle.lineHeightPx() + 3 + 2 * subtitleStyle.lineHeightPx())) + 2 * 12 + 2));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const AppTheme &theme = AppTheme::of(parent);
    const bool rtl = ResponsiveContext::isRtl(parent);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(14);
    const QColor tint = entry.color.value_or(theme.colorScheme.primary);
    // The primary container is pale: on a dark card the primary colour itself tints the tile.
    const bool dark = theme.brightness() == Brightness::Dark;
    // An entry with its own colour gets it at 12% opacity in either brightness. Only an entry
    // without one goes through the dark and light choice, where an invalid primaryContainer gives
    // way to primary.
    const QColor fill = entry.color ? AppColors::withOpacity(*entry.color, 0.12)
                        : dark      ? AppColors::withOpacity(theme.colorScheme.primary, 0.16)
                                    : AppColors::withOpacity(theme.colorScheme.primaryContainer.isValid()
                                                                 ? theme.colorScheme.primaryContainer
                                                                 : theme.colorScheme.primary,
                                                        0.5);
    auto *tile = new QLabel(this);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the alpha in the style sheet; the plain colour name would drop it and make the
    // tile opaque.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(fill.name(QColor::HexArgb)));
    tile->setPixmap(VIcon::toPixmap(entry.icon, 24, tint, devicePixelRatioF()));
    line->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new VText(rtl ? entry.titleAr : entry.titleEn, titleStyle, this);
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    title->setMaxLines(1);
    texts->addWidget(title);
    auto *subtitle = new VText(rtl ? entry.subtitleAr : entry.subtitleEn, subtitleStyle, this);
    subtitle->setThemedColor(AppColors::muted, AppColors::darkInk2);
    subtitle->setMaxLines(2);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setFixedSize(20, 20);
    chevron->setPixmap(
        VIcon::toPixmap(rtl ? VIcons::chevLeft : VIcons::chevRight, 20, theme.mode.text2, devicePixelRatioF()));
    line->addWidget(chevron);
    // The route is copied into the lambda, so a click does not depend on `entry` still existing.
    // The router is looked up at each click, and without one the click does nothing.
    connect(this, &QPushButton::clicked, this, [this, route = QString::fromLatin1(entry.route)] {
        if (Router *router = Router::of(this))
            (void)router->pushNamed(route);
    });
}

QVBoxLayout *VHubCard::addDoorColumn(QWidget *screen, QVBoxLayout *column, const QMargins &margins)
{
    auto *scroll = new QScrollArea(screen);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(margins);
    cards->setSpacing(12);
    // The scroll area takes ownership of the content widget here, with its layout already
    // installed.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    return cards;
}

void VHubCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The inset of half a pixel centres the border line on the pixel row at the edge: a card 300
    // wide is outlined from 0.5 to 299.5, so the line is not clipped.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder, AppRadius::cardBorder);
    painter.fillPath(frame, theme.mode.card);
    painter.setPen(QPen(underMouse() ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                        AppStroke::hairline));
    painter.drawPath(frame);
}
