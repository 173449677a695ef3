/*
 * Builds and paints the rounded, accent-tinted strip that names the invoice a return is made from.
 * The constructor lays out a hand-drawn chain mark, two text lines and an unlink button; the lines
 * stay empty until setSource fills them. A press on the button runs the callback given at
 * construction, and nothing here hides the banner, so that is up to its owner. The colours are
 * read from the theme on each paint.
 */
#include "features/returns/ui/widgets/return_source_banner.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Two links of a chain, drawn with the line icons' stroke.
class LinkMark : public QWidget
{
public:
    explicit LinkMark(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(ReturnSourceBanner::linkEdge, ReturnSourceBanner::linkEdge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shapes are given on a 24-unit grid: a 22 px widget makes the scale 22 / 24, about
        // 0.92.
        const qreal scale = width() / AppIconGrid;
        painter.scale(scale, scale);
        // Moves the origin to the grid's centre first, so that the rotation turns the chain about
        // its middle.
        painter.translate(12, 12);
        painter.rotate(-45);
        const bool dark = AppTheme::of(this).isDark();
        // The pen is scaled with the painter, so its width is divided by the scale to stay at 1.1
        // times AppStroke::icon on screen.
        QPen pen(dark ? AppColors::accentBright : AppColors::accent, AppStroke::icon / scale * 1.1);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The radius is half the height of 7, which rounds the ends fully. The links span -9.5 to
        // 0.5 and -0.5 to 9.5, so they overlap by one unit at the centre.
        painter.drawRoundedRect(QRectF(-9.5, -3.5, 10, 7), 3.5, 3.5);
        painter.drawRoundedRect(QRectF(-0.5, -3.5, 10, 7), 3.5, 3.5);
    }

private:
    static constexpr qreal AppIconGrid = 24;
};
} // namespace

ReturnSourceBanner::ReturnSourceBanner(std::function<void()> onUnlink, QWidget *parent)
    : QWidget(parent), m_link(new LinkMark(this))
{
    setObjectName(QStringLiteral("returnSourceBanner"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 6, 10);
    row->setSpacing(12);
    row->addWidget(m_link, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Arabic in both languages, so both lines run right to left, at the start of the banner.
    const Qt::Alignment start =
        Qt::AlignAbsolute | (ResponsiveContext::isRtl(parent) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    m_title = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), this);
    m_title->setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute within this value keeps Qt from mirroring left and right for a right-to-left
    // layout, which would put the Arabic lines at the wrong edge in English.
    m_title->setAlignment(start);
    m_title->setThemedColor(AppColors::ink, AppColors::paper2);
    m_title->setObjectName(QStringLiteral("returnSourceTitle"));
    m_title->setMaxLines(1);
    m_title->setOverflow(Qt::ElideRight);
    texts->addWidget(m_title);
    m_detail = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
    m_detail->setObjectName(QStringLiteral("returnSourceDetail"));
    m_detail->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    m_detail->setLayoutDirection(Qt::RightToLeft);
    m_detail->setAlignment(start);
    texts->addWidget(m_detail);
    // The texts take the spare width, which keeps the unlink button at the far end.
    row->addLayout(texts, 1);
    m_unlink = new VIconButton(VIcons::close, u"إزالة الربط بالفاتورة"_qs, VButtonVariant::ghost, this);
    m_unlink->setObjectName(QStringLiteral("returnSourceUnlink"));
    m_unlink->setOnPressed(std::move(onUnlink));
    row->addWidget(m_unlink, 0, Qt::AlignVCenter);
}

QString ReturnSourceBanner::titleFor(const QString &reference)
{
    return u"مرتجع للفاتورة #"_qs + reference;
}

void ReturnSourceBanner::setSource(const QString &title, const QString &detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
}

void ReturnSourceBanner::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = theme.isDark();
    const QColor fill = dark ? AppColors::accentSoftDark : AppColors::accentSoft;
    QColor border = dark ? AppColors::accentBright : AppColors::accent;
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A 1 px pen is centred on the outline: inset by 0.5 it covers the pixels from 0 to 1 instead
    // of being half cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
