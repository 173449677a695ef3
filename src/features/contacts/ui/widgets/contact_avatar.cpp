/*
 * Paints a filled circle with one upper-case letter, taken from the name once at construction; a
 * later change of name needs a new avatar.
 */
#include "features/contacts/ui/widgets/contact_avatar.h"

#include "core/theme/app_theme.h"

#include <QPainter>

ContactAvatar::ContactAvatar(const QString &name, int edge, QWidget *parent)
    : QWidget(parent), m_letter(letterFor(name))
{
    setFixedSize(edge, edge);
}

QString ContactAvatar::letterFor(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A high surrogate is half a character, so its partner is taken along.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void ContactAvatar::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(colors.onPrimaryContainer);
    QFont font = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700).font();
    // Two fifths of the height, at least 10 pixels: an edge of 40 gives 16.
    font.setPixelSize(std::max(10, height() * 2 / 5));
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_letter);
}
