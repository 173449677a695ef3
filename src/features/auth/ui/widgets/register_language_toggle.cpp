/*
 * Paints a pill-shaped button whose label names the language it would switch to, not the one in
 * use. The m_arabic flag decides the label, and the label decides the width, so sizeHint() and
 * paintEvent() measure it with the same font. A click does not flip the flag here; the owner calls
 * setArabic() for that.
 */
#include "features/auth/ui/widgets/register_language_toggle.h"

#include "core/theme/app_theme.h"
#include "features/onboarding/ui/widgets/onboarding_icons.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

RegisterLanguageToggle::RegisterLanguageToggle(bool arabic, QWidget *parent) : QAbstractButton(parent), m_arabic(arabic)
{
    setObjectName(QStringLiteral("registerLanguageToggle"));
    setCursor(Qt::PointingHandCursor);
    // Asks for a repaint when the pointer enters or leaves; paintEvent() reads underMouse() for
    // the fill and would otherwise show a stale one.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Painting uses label() directly; the button's own text is kept equal to it for code that
    // reads text().
    setText(label());
}

void RegisterLanguageToggle::setArabic(bool arabic)
{
    if (arabic == m_arabic)
        return;
    m_arabic = arabic;
    setText(label());
    // The two labels differ in width, so the layout has to ask sizeHint() again.
    updateGeometry();
    update();
}

QString RegisterLanguageToggle::label() const
{
    return m_arabic ? QStringLiteral("EN") : QStringLiteral("AR");
}

QFont RegisterLanguageToggle::labelFont() const
{
    return AppTextStyle::sans(12, 700).font();
}

QSize RegisterLanguageToggle::sizeHint() const
{
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(label());
    // Rounded up so the label is not short of room: 20 of padding, 16 of globe, 6 of gap and a
    // 17.3 wide text make 59.3, hence 60.
    return {int(std::ceil(paddingX * 2 + iconSize + gap + text)), pillHeight};
}

void RegisterLanguageToggle::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = underMouse() ? AppColors::withOpacity(AppColors::accent, 0.08) : AppColors::transparent;
    VPill::paint(painter, QRectF(rect()), fill, hasFocus() ? AppColors::accent : theme.mode.border);

    // Globe then label, in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The globe and label are centred as one block. At width 60 with a 17.3 wide text the block is
    // 39.3 and starts at 10.35: left to right the text starts at 32.35, while right to left the
    // text starts at 10.35 and the globe at 33.65.
    const qreal textWidth = QFontMetricsF(labelFont()).horizontalAdvance(label());
    const qreal contentWidth = iconSize + gap + textWidth;
    const qreal left = (width() - contentWidth) / 2;
    const qreal iconX = rtl ? left + textWidth + gap : left;
    const qreal textX = rtl ? left : left + iconSize + gap;
    const QRectF iconBox(iconX, (pillHeight - iconSize) / 2.0, iconSize, iconSize);
    // The globe of the language picker, with the line width of the other icons.
    OnboardingIcons::paint(painter, OnboardingIcon::globe, iconBox, theme.mode.text,
                           AppStroke::icon * iconBox.width() / 18.0);
    painter.setFont(labelFont());
    painter.setPen(theme.mode.text);
    painter.drawText(QRectF(textX, 0, textWidth + 1, pillHeight), Qt::AlignVCenter | Qt::AlignLeft, label());
}

void RegisterLanguageToggle::changeEvent(QEvent *event)
{
    // Colours and reading order are looked up while painting, so a repaint is enough to follow
    // either change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}
