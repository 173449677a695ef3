/*
 * Lays out and paints a bordered box, and makes it act as a button while a tap handler is set. One
 * vertical layout holds the caption row first and the content after it; the setters for title and
 * action end in refreshCaption(), which shows or hides that row. Colours are looked up at paint
 * time, so a change of colour, dash or theme needs just a repaint. A mouse tap spans two events
 * joined by m_pressed, while a key taps on its press.
 */
#include "shared/widgets/v_card.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_dash_painter.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

VCard::VCard(QWidget *child, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_captionRow(new QWidget(this)),
      m_captionLayout(new QHBoxLayout(m_captionRow)),
      m_titleLabel(
          new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), m_captionRow))
{
    m_layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    m_layout->setSpacing(captionGap);
    m_captionRow->setObjectName(QStringLiteral("cardCaptionRow"));
    m_captionLayout->setContentsMargins(0, 0, 0, 0);
    m_captionLayout->setSpacing(AppSpacing::s8);
    m_titleLabel->setObjectName(QStringLiteral("cardTitle"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_captionLayout->addWidget(m_titleLabel, 1);
    m_layout->addWidget(m_captionRow);
    // A box layout skips a hidden widget together with its spacing, so a card without a caption
    // starts with its content right at the padding.
    m_captionRow->hide();
    setChild(child);
}

void VCard::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    // The comparison above keeps a widget that is set again from being deleted here. Deleting
    // takes the old one out of the layout, and the new one is appended, so it stays below the
    // caption row.
    delete m_child;
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void VCard::setTitle(const std::optional<QString> &title)
{
    m_title = title;
    m_titleLabel->setText(title.value_or(QString()));
    // An empty string is still a title: the label and the caption row show, whereas nullopt hides
    // the label.
    m_titleLabel->setVisible(title.has_value());
    setAccessibleName(title.value_or(QString()));
    refreshCaption();
}

void VCard::setAction(QWidget *action)
{
    if (action == m_action)
        return;
    delete m_action;
    m_action = action;
    if (action)
        m_captionLayout->addWidget(action, 0, Qt::AlignVCenter);
    refreshCaption();
}

void VCard::refreshCaption()
{
    // Without a title and an action there is no caption row and no gap before the content.
    m_captionRow->setVisible(m_title || m_action);
}

QMargins VCard::padding() const
{
    return m_layout->contentsMargins();
}

void VCard::setPadding(const QMargins &padding)
{
    m_layout->setContentsMargins(padding);
}

void VCard::setDashed(bool dashed)
{
    m_dashed = dashed;
    update();
}

void VCard::setBorderColor(const std::optional<QColor> &color)
{
    m_borderColor = color;
    update();
}

void VCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

QColor VCard::resolvedBackground() const
{
    return AppColors::pick(AppTheme::brightnessOf(this), AppColors::white, AppColors::darkCard);
}

QColor VCard::resolvedBorderColor() const
{
    return m_borderColor.value_or(AppColors::pick(AppTheme::brightnessOf(this), AppColors::line, AppColors::darkLine));
}

void VCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = AppRadius::card;
    const QColor border = (m_keyboardFocus && hasFocus()) ? AppColors::accent : resolvedBorderColor();
    // A 1-wide pen straddles its path, so the half-pixel inset puts it on whole pixels: in a card
    // 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, resolvedBackground());
    if (m_dashed) {
        // Over the fill, so the whole width of every dash shows.
        VDashPainter::paintRoundedOutline(painter, size(), radius, border);
        return;
    }
    painter.setPen(QPen(border, AppStroke::hairline));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void VCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void VCard::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void VCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the checks, so the release of whichever button ends the press and no stale
    // flag reaches a later one.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (!m_onTap || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The pressed widget gets the release even when the pointer has left it, so dragging off the
    // card before letting go cancels the tap.
    if (wasPressed && rect().contains(event->position().toPoint()))
        m_onTap();
}

void VCard::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_onTap && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VCard::focusInEvent(QFocusEvent *event)
{
    // A card reached with Tab shows it in its outline; a clicked one does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void VCard::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}
