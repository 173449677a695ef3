#include "features/purchase_orders/ui/screens/purchase_list_screen.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

struct HubEntry
{
    const char *route;
    QString titleEn;
    QString titleAr;
    QString subtitleEn;
    QString subtitleAr;
    VIconData icon;
    // None: the primary colour on the primary container at half strength.
    std::optional<QColor> color;
};

// One register: a tinted icon tile, the title over a dim subtitle, a chevron at the end. The
// whole card is the button.
class HubCard : public QPushButton
{
public:
    HubCard(const HubEntry &entry, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("purchaseHub:") + QString::fromLatin1(entry.route));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // Every entry is as tall as one whose subtitle takes both its lines.
        const AppTextStyle titleStyle = AppTextStyle::sans(15, 600);
        const AppTextStyle subtitleStyle = AppTextStyle::sans(12, 400);
        setFixedHeight(std::max(76, int(std::ceil(titleStyle.lineHeightPx() + 3 + 2 * subtitleStyle.lineHeightPx())) +
                                        2 * 12 + 2));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const AppTheme &theme = AppTheme::of(parent);
        const bool rtl = ResponsiveContext::isRtl(parent);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(14);
        const QColor tint = entry.color.value_or(theme.colorScheme.primary);
        // The primary container is pale: on a dark card the primary colour itself tints the tile.
        const bool dark = theme.brightness() == Brightness::Dark;
        const QColor fill = entry.color ? AppColors::withOpacity(*entry.color, 0.12)
                            : dark      ? AppColors::withOpacity(theme.colorScheme.primary, 0.16)
                                        : AppColors::withOpacity(theme.colorScheme.primaryContainer.isValid()
                                                                     ? theme.colorScheme.primaryContainer
                                                                     : theme.colorScheme.primary,
                                                            0.5);
        auto *tile = new QLabel(this);
        tile->setFixedSize(48, 48);
        tile->setAlignment(Qt::AlignCenter);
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
        connect(this, &QPushButton::clicked, this, [this, route = QString::fromLatin1(entry.route)] {
            if (Router *router = Router::of(this))
                (void)router->pushNamed(route);
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder,
                             AppRadius::cardBorder);
        painter.fillPath(frame, theme.mode.card);
        painter.setPen(QPen(underMouse() ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                            AppStroke::hairline));
        painter.drawPath(frame);
    }
};

QColor hubRgb(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

} // namespace

PurchaseListScreen::PurchaseListScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchaseListScreen"));
    const bool rtl = ResponsiveContext::isRtl(this);
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new VText(rtl ? QStringLiteral("المشتريات") : QStringLiteral("Purchase"),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("purchaseHubTitle"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(side, 16, side, 8);
    titleRow->addWidget(title);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(side, 8, side, side);
    cards->setSpacing(12);
    const HubEntry entries[] = {
        {"purchase-orders", u"Purchase Orders"_qs, u"أوامر الشراء"_qs, u"Purchase"_qs, u"المشتريات"_qs, VIcons::cart,
         std::nullopt},
        {"purchase-invoice-list", u"Purchase Invoices"_qs, u"فواتير المشتريات"_qs,
         u"Convert an approved PO into stock and accounting entries"_qs,
         u"تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية"_qs, VIcons::invoice, hubRgb(0x10B981)},
        {"supplier-payment-list", u"Supplier Payments"_qs, u"دفعات الموردين"_qs,
         u"Record payment to a supplier to reduce outstanding balance"_qs, u"تسجيل دفعة لمورد لتخفيض الرصيد المستحق"_qs,
         VIcons::cash, hubRgb(0xEF4444)},
        {"supplier-dues", u"Supplier Dues Report"_qs, u"تقرير مستحقات الموردين"_qs,
         u"View outstanding balances for all suppliers"_qs, u"عرض الأرصدة المستحقة لجميع الموردين"_qs, VIcons::invoice,
         hubRgb(0xF59E0B)},
    };
    for (const HubEntry &entry : entries)
        cards->addWidget(new HubCard(entry, content));
    cards->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

QAbstractButton *PurchaseListScreen::entry(const QString &routeName) const
{
    return findChild<QAbstractButton *>(QStringLiteral("purchaseHub:") + routeName);
}
