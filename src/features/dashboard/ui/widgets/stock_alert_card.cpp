/*
 * Draws a framed card that lists products needing attention, each with a coloured pill, for low
 * stock and for expiry. The show functions store the view and the products and call rebuild(),
 * which replaces all below the header and sets the count pill. The base class lays out and paints,
 * while the two derived classes supply only the pill of a product through pillFor(). A change of
 * language or direction rebuilds from the products already held, without asking for them again.
 */
#include "features/dashboard/ui/widgets/stock_alert_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/dashboard/ui/widgets/dashboard_colors.h"
#include "features/dashboard/ui/widgets/dashboard_language.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

// A rounded label sized to its text, used for the count in the header and for the pill of each
// row. Text and frame share one colour, the fill being a fainter shade of it.
class AlertPillLabel : public QWidget
{
public:
    explicit AlertPillLabel(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    const AlertPill &pill() const { return m_pill; }
    void setPill(AlertPill pill)
    {
        m_pill = std::move(pill);
        // A new text can change the width, which the layout must learn; update() is still needed
        // for a pill of the same size in another colour.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The text gets 8 of room on each side and 3 above and below. Rounding up keeps a part of
        // a pixel from being cut: a text 41.3 wide asks for 42 + 16 = 58.
        return {int(std::ceil(metrics.horizontalAdvance(m_pill.text))) + 16, int(std::ceil(metrics.height())) + 6};
    }

protected:
    // Hides QWidget::font() inside this class, so that measuring and painting use the same font
    // and the text fits its box.
    QFont font() const { return AppTextStyle::fromMetrics(AppTypeScale::labelMedium, QColor()).withWeight(600).font(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, AppColors::withOpacity(m_pill.color, m_pill.fillOpacity));
        painter.setFont(font());
        painter.setPen(m_pill.color);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_pill.text);
    }

private:
    AlertPill m_pill;
};

namespace {

// The header's icon on its tinted square (corner 8, 6 of room around the icon).
class AlertIconSquare : public QWidget
{
public:
    AlertIconSquare(VIconData icon, QColor color, QWidget *parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        // 6 + 20 + 6: the icon's 20 with its room on both sides.
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, AppColors::withOpacity(m_color, 0.15));
        VIcons::paint(painter, m_icon, QRectF(6, 6, 20, 20), m_color);
    }

private:
    VIconData m_icon;
    QColor m_color;
};

// Three grey rows: a bar across, then a block the size of the card's pill.
class AlertSkeleton : public QWidget
{
public:
    // Three rows of 20 with two gaps of 8 make 76, fixed because painted rows give the layout
    // nothing to measure.
    AlertSkeleton(QSize block, QWidget *parent) : QWidget(parent), m_block(block) { setFixedHeight(3 * 20 + 2 * 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VLoadingShimmer::baseColor(AppTheme::brightnessOf(this)));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < 3; ++i) {
            // A row of 20 and a gap of 8 put the tops at 0, 28 and 56, so the last block ends at
            // 76, the full height.
            const int top = i * 28;
            // At width 300 with a block 32 wide the bar is 300 - 32 - 8 = 260: it covers 0 to 260
            // and the block 268 to 300. From right to left the block covers 0 to 32 and the bar
            // starts at 40.
            const int barWidth = width() - m_block.width() - 8;
            QRectF bar(rtl ? m_block.width() + 8 : 0, top + 3, barWidth, 14);
            QRectF block(rtl ? 0 : width() - m_block.width(), top, m_block.width(), m_block.height());
            painter.drawRoundedRect(bar, 4, 4);
            painter.drawRoundedRect(block, 6, 6);
        }
    }

private:
    QSize m_block;
};

// What differs between the two kinds in looks and header words, kept in one place for the
// constructor and rebuild().
struct KindLook
{
    VIconData icon;
    QColor tint;
    QColor countColor;
    QString english;
    QString arabic;
    // Wider for expiry, whose pills hold words such as "5 days left", than for low stock, whose
    // pills hold a bare number.
    QSize skeletonBlock;
};

KindLook alertLookOf(StockAlertCard::Kind kind)
{
    if (kind == StockAlertCard::Kind::lowStock)
        return {VIcons::alert, DashboardColors::amber, DashboardColors::amberDark, u"Low Stock Alert"_qs,
                u"تنبيه مخزون منخفض"_qs, QSize(32, 20)};
    return {VIcons::calendar, DashboardColors::deepOrange, DashboardColors::deepOrangeDark, u"Expiry Alert"_qs,
            u"تنبيه الصلاحية"_qs, QSize(60, 20)};
}

} // namespace

StockAlertCard::StockAlertCard(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_column(new QVBoxLayout(this))
{
    const KindLook look = alertLookOf(kind);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AlertIconSquare(look.icon, look.tint, this));
    m_title = new VText(DashboardLanguage::pick(parent, look.english, look.arabic),
                        AppTextStyle::fromMetrics(AppTypeScale::titleMedium, AppColors::ink), this);
    m_title->setObjectName(u"alertTitle"_qs);
    m_title->setThemedColor(AppColors::ink, AppColors::paper2);
    m_title->setMaxLines(1);
    // The title's own width is ignored and it takes what the icon and the count leave, so a long
    // title cannot push the count out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_count = new AlertPillLabel(this);
    m_count->setObjectName(u"alertCount"_qs);
    header->addWidget(m_count);
    m_column->addLayout(header);
    // Loading is a view that can be built from here: it has no products, so rebuild() does not
    // reach pillFor(), whose override in a derived class cannot be called while this constructor
    // runs.
    showLoading();
}

void StockAlertCard::showLoading()
{
    m_view = View::loading;
    m_products.clear();
    rebuild();
}

void StockAlertCard::showError()
{
    m_view = View::error;
    m_products.clear();
    rebuild();
}

void StockAlertCard::showRows(std::vector<Product> products)
{
    m_products = std::move(products);
    // An empty list is its own view, so the rows view has at least one product and the count pill
    // does not show 0.
    m_view = m_products.empty() ? View::empty : View::rows;
    rebuild();
}

// Picks each name by the same rule as the rows and in the same order; without products the list is
// empty.
QStringList StockAlertCard::rowNames() const
{
    QStringList names;
    for (const Product &product : m_products)
        names.append(displayName(product, ResponsiveContext::isRtl(this)));
    return names;
}

// One pill for each row, in row order, as last built; empty in the other views.
std::vector<AlertPill> StockAlertCard::rowPills() const
{
    return m_pills;
}

QString StockAlertCard::countText() const
{
    // Asks whether the pill is hidden within the card, not whether it is on screen, so the text is
    // right even before the card is first shown.
    return m_count->isVisibleTo(this) ? m_count->pill().text : QString();
}

QString StockAlertCard::displayName(const Product &product, bool rtl)
{
    // An Arabic name that is missing or empty falls back to the plain name, so a row is not left
    // blank for want of a translation.
    if (rtl && product.nameAr && !product.nameAr->isEmpty())
        return *product.nameAr;
    return product.name;
}

// A low stock count of 3 gives "3 items low on stock" in English, an expiry count of 3 "3 expiring
// soon".
QString StockAlertCard::countText(Kind kind, int count, bool english)
{
    if (kind == Kind::lowStock)
        return english ? u"%1 items low on stock"_qs.arg(count) : u"%1 منتجات بمخزون منخفض"_qs.arg(count);
    return english ? u"%1 expiring soon"_qs.arg(count) : u"%1 قارب على الانتهاء"_qs.arg(count);
}

void StockAlertCard::rebuild()
{
    const KindLook look = alertLookOf(m_kind);
    const bool english = DashboardLanguage::english(this);
    // Deleting the body takes its labels and pills with it and removes it from the column; the new
    // one is then added at the end, under the header again.
    delete m_body;
    m_body = new QWidget(this);
    // Emptied with the body, so that pills of earlier products are not reported beside the new
    // rows.
    m_pills.clear();
    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QString none = english ? u"No data available"_qs : u"لا توجد بيانات"_qs;
    // Decided before the switch for all views; the text is only set in the rows case, and an old
    // one stays hidden until then.
    m_count->setVisible(m_view == View::rows);
    switch (m_view) {
    case View::loading:
        rows->addWidget(new AlertSkeleton(look.skeletonBlock, m_body));
        break;
    // The same words as for an empty list, but without the green check, which would tell that all
    // is well.
    case View::error: {
        auto *text = new VText(none, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), m_body);
        text->setObjectName(u"alertFallback"_qs);
        text->setThemedColor(AppColors::muted, AppColors::darkInk2);
        text->setAlignment(Qt::AlignCenter);
        rows->addWidget(text);
        break;
    }
    case View::empty: {
        rows->addSpacing(16);
        auto *check = new VIcon(VIcons::check, 32, DashboardColors::green, m_body);
        check->setObjectName(u"alertEmptyCheck"_qs);
        rows->addWidget(check, 0, Qt::AlignHCenter);
        rows->addSpacing(8);
        auto *text = new VText(none, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), m_body);
        text->setObjectName(u"alertEmpty"_qs);
        text->setThemedColor(AppColors::muted, AppColors::darkInk2);
        text->setAlignment(Qt::AlignCenter);
        rows->addWidget(text);
        rows->addSpacing(16);
        break;
    }
    case View::rows: {
        m_count->setPill({countText(m_kind, int(m_products.size()), english), look.countColor, 0.15});
        const bool rtl = ResponsiveContext::isRtl(this);
        for (const Product &product : m_products) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(8);
            auto *name = new VText(displayName(product, rtl),
                                   AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::ink), m_body);
            name->setObjectName(u"alertRowName"_qs);
            name->setThemedColor(AppColors::ink, AppColors::paper2);
            name->setMaxLines(1);
            // With its width ignored and a stretch of 1 the name takes what the pill leaves, so
            // the pills line up at the end of the rows.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            auto *pill = new AlertPillLabel(m_body);
            pill->setObjectName(u"alertRowPill"_qs);
            // Worked out once and then shown from the stored copy. For expiry a second call would
            // read the clock again and could give another text than rowPills() reports.
            m_pills.push_back(pillFor(product));
            pill->setPill(m_pills.back());
            row->addWidget(pill, 0, Qt::AlignVCenter);
            rows->addLayout(row);
        }
        break;
    }
    }
    m_column->addWidget(m_body);
}

void StockAlertCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Drawn half a pixel inside the edge, so an outline one pixel thick lies wholly within the
    // widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, theme.mode.card);
    painter.setPen(QPen(AppColors::withOpacity(theme.colorScheme.outline, 0.5), AppStroke::hairline));
    painter.drawPath(frame);
}

void StockAlertCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base class has handled the event by now, so the direction read in rebuild() is the new
    // one. Names, count and pills are all made again, and days left are counted from the present
    // time.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

LowStockAlert::LowStockAlert(QWidget *parent) : StockAlertCard(Kind::lowStock, parent)
{
    setObjectName(u"lowStockAlert"_qs);
}

AlertPill LowStockAlert::pillFor(double quantity)
{
    // Exactly 3 is still red, and so are 0 and anything below; 3.5 is already orange.
    return {NumberText::write(quantity), quantity <= 3 ? DashboardColors::red : DashboardColors::orange};
}

AlertPill LowStockAlert::pillFor(const Product &product) const
{
    return pillFor(product.quantity);
}

// Runs on the system time; the other constructor takes any clock, so the days can be counted from
// a chosen moment.
ExpiryAlert::ExpiryAlert(QWidget *parent) : ExpiryAlert(&DateTime::now, parent) {}

ExpiryAlert::ExpiryAlert(Clock clock, QWidget *parent) : StockAlertCard(Kind::expiry, parent), m_clock(std::move(clock))
{
    setObjectName(u"expiryAlert"_qs);
}

AlertPill ExpiryAlert::pillFor(const std::optional<DateTime> &expiry, const DateTime &now, bool english)
{
    // Whole days, the rest dropped: 36 hours ahead gives 1, 23 hours gives 0, and a missing date
    // counts as 0. The cast comes before the product because a day is 86,400,000,000 microseconds,
    // more than 32 bits can hold.
    const qint64 days = expiry ? (expiry->micros() - now.micros()) / (qint64(86400) * 1000000) : 0;
    if (days < 1)
        return {english ? u"Expired"_qs : u"منتهي الصلاحية"_qs, DashboardColors::red};
    // 7 days left is still orange, 8 is amber.
    return {english ? u"%1 days left"_qs.arg(days) : u"%1 يوم متبقي"_qs.arg(days),
            days > 7 ? DashboardColors::amber : DashboardColors::orange};
}

// Reads the clock for each product, so a pill tells the days left at the time it was built and
// stays so until the next rebuild().
AlertPill ExpiryAlert::pillFor(const Product &product) const
{
    return pillFor(product.expiryDate, m_clock(), DashboardLanguage::english(this));
}
