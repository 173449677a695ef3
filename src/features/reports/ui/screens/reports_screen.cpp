/*
 * Shows the list of reports as a grid of cards, where clicking a card pushes its route. One static
 * table supplies the cards as well as routeNames(), so its order is the order on screen and in
 * that list. ReportsScreen puts a ReportGrid in a scroll area and adds a ReportCard for each table
 * entry; the grid has no layout and places the cards itself whenever it is resized. Each card
 * paints its own frame and leaves the description to FadingText, which masks the foot of a text
 * that is too long.
 */
#include "features/reports/ui/screens/reports_screen.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The route does three jobs: it is pushed on the router, ends the card's object name and is listed
// by routeNames(). It is a plain pointer, so it has to point to text that lasts for the whole run,
// as a string literal does.
struct ReportCardData
{
    const char *route;
    VIconData icon;
    QString title;
    QString titleAr;
    QString subtitle;
    QString subtitleAr;
    // The theme's tint of its tile, arrow and hover: the books in blue, the sales and stock in
    // green, what is owed and bought in amber.
    VIconTileTone tone;
};

// Built on the first call and kept from then on, so references to its entries and the route
// pointers taken from them stay valid.
const std::vector<ReportCardData> &reportCards()
{
    static const std::vector<ReportCardData> cards{
        {"trial-balance", VIcons::exchange, u"Trial Balance"_qs, u"ميزان المراجعة"_qs,
         u"Verify that total debits equal total credits across all accounts."_qs,
         u"التحقق من تساوي إجمالي المدين مع إجمالي الدائن لجميع الحسابات."_qs, VIconTileTone::infoSoft},
        {"profit-loss", VIcons::arrowUp, u"Profit & Loss"_qs, u"قائمة الأرباح والخسائر"_qs,
         u"Revenue, expenses, and net profit for a period."_qs, u"الإيرادات والمصروفات وصافي الربح لفترة محددة."_qs,
         VIconTileTone::accentSoft},
        {"balance-sheet", VIcons::bank, u"Balance Sheet"_qs, u"الميزانية العمومية"_qs,
         u"Assets, liabilities, and equity at a point in time."_qs,
         u"الأصول والالتزامات وحقوق الملكية في تاريخ محدد."_qs, VIconTileTone::infoSoft},
        {"aging-report", VIcons::clock, u"Aging Report"_qs, u"تقرير أعمار الديون"_qs,
         u"Outstanding receivables and payables by age bucket."_qs, u"المستحقات مقسمة حسب الفترة الزمنية."_qs,
         VIconTileTone::warnSoft},
        {"daily-sales", VIcons::chart, u"Daily Sales"_qs, u"المبيعات اليومية"_qs,
         u"Sales summary grouped by day with payment breakdown."_qs,
         u"ملخص المبيعات مقسم حسب اليوم مع تفاصيل طرق الدفع."_qs, VIconTileTone::accentSoft},
        {"inventory-report", VIcons::inventory, u"Inventory Report"_qs, u"تقرير المخزون"_qs,
         u"View current stock levels filtered by status."_qs, u"عرض مستويات المخزون مصنفة حسب الحالة."_qs, VIconTileTone::accentSoft},
        {"sales-performance", VIcons::report, u"Sales Performance"_qs, u"أداء المبيعات"_qs,
         u"Top and least selling products for a date range."_qs, u"المنتجات الأكثر والأقل مبيعاً لفترة محددة."_qs,
         VIconTileTone::infoSoft},
        {"purchased-goods", VIcons::cart, u"Purchased Goods"_qs, u"البضاعة المشتراة"_qs,
         u"All purchased line items with invoice status and edit actions."_qs,
         u"جميع سطور المشتريات مع حالة الفاتورة وإجراءات التعديل."_qs, VIconTileTone::warnSoft},
        {"sold-goods", VIcons::barcode, u"Sold Goods"_qs, u"البضاعة المباعة"_qs,
         u"All sold line items with order status and quantity edit."_qs,
         u"جميع سطور المبيعات مع حالة الطلب وتعديل الكمية."_qs, VIconTileTone::accentSoft},
    };
    return cards;
}

// The description takes what height is left and fades out at its foot when it does not fit.
class FadingText : public QWidget
{
public:
    FadingText(QString text, const AppTextStyle &style, QColor color, QWidget *parent)
        : QWidget(parent), m_text(std::move(text)), m_font(style.font()), m_color(color)
    {
        // The ignored vertical hint keeps a long description from asking for more height than the
        // card has; the stretch in the card's column gives it what is left.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // Measures the wrapped text at the real width in a rectangle far taller than needed, so
        // the result is its full height and not the height available.
        const QRect needed =
            painter.boundingRect(QRect(0, 0, width(), 10'000), int(side | Qt::AlignTop | Qt::TextWordWrap), m_text);
        if (needed.height() <= height()) {
            painter.drawText(rect(), int(side | Qt::AlignTop | Qt::TextWordWrap), m_text);
            return;
        }
        // Drawn on a layer whose foot is masked away.
        QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        // The image has size times ratio pixels, so 200 by 60 at ratio 2 makes 400 by 120. Setting
        // the ratio lets the drawing below keep using widget coordinates.
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished with the layer before
            // the layer is drawn on the widget.
            QPainter text(&layer);
            text.setFont(m_font);
            text.setPen(m_color);
            text.drawText(rect(), int(side | Qt::AlignTop | Qt::TextWordWrap), m_text);
            // From here on painting keeps what is already there, scaled by the alpha of the new
            // paint. Done directly on the widget this would also fade the card behind the text,
            // hence the separate layer.
            text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient fade(0, 0, 0, height());
            fade.setColorAt(0, Qt::black);
            // Full strength ends 24 pixels above the foot. At height 60 the stop is 1 - 24/60 =
            // 0.6, so the fade runs from pixel 36 to 60. At height 20 the result would be -0.2 and
            // is held at 0, which fades the whole text; the inner max avoids dividing by zero.
            fade.setColorAt(std::max(0.0, 1.0 - 24.0 / std::max(1, height())), Qt::black);
            fade.setColorAt(1, Qt::transparent);
            text.fillRect(rect(), fade);
        }
        painter.drawImage(0, 0, layer);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

// One report: its icon on a tinted tile, the title, the description and an arrow at the end
// side pointing the way the text reads. The whole card is the button.
class ReportCard : public QPushButton
{
public:
    ReportCard(const ReportCardData &data, QWidget *parent)
        : QPushButton(parent), m_colors(VIconTile::resolve(data.tone, AppTheme::brightnessOf(parent)))
    {
        // ReportsScreen::card() finds the card by this name, so the prefix must be the same in
        // both places.
        setObjectName(QStringLiteral("reportCard:") + QString::fromLatin1(data.route));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        const AppTheme &theme = AppTheme::of(parent);
        const bool rtl = ResponsiveContext::isRtl(parent);
        // The button has no text of its own, as the title is a child widget, so assistive tools
        // need the name set here.
        setAccessibleName(rtl ? data.titleAr : data.title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 12);
        column->setSpacing(8);
        auto *tile = new QLabel(this);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                .arg(m_colors.background.name(QColor::HexArgb)));
        tile->setPixmap(VIcon::toPixmap(data.icon, 22, m_colors.foreground, devicePixelRatioF()));
        column->addWidget(tile, 0, Qt::AlignLeading);
        auto *title = new VText(rtl ? data.titleAr : data.title, AppTextStyle::sans(14, 700), this);
        title->setObjectName(QStringLiteral("reportCardTitle"));
        title->setThemedColor(AppColors::ink, AppColors::paper2);
        title->setMaxLines(2);
        title->setOverflow(Qt::ElideRight);
        column->addWidget(title);
        column->addWidget(
            new FadingText(rtl ? data.subtitleAr : data.subtitle, AppTextStyle::sans(12, 400), theme.mode.text2, this),
            1);
        auto *arrow = new QLabel(this);
        arrow->setObjectName(QStringLiteral("reportCardArrow"));
        arrow->setFixedSize(18, 18);
        // Keeps the arrow's direction as a readable value, since it cannot be told from the
        // pixmap.
        arrow->setProperty("pointsLeft", rtl);
        arrow->setPixmap(
            VIcon::toPixmap(rtl ? VIcons::chevLeft : VIcons::chevRight, 18, m_colors.foreground, devicePixelRatioF()));
        column->addWidget(arrow, 0, Qt::AlignTrailing);
        // The router is looked up at the moment of the click, and without one the click does
        // nothing. The route is captured as a QString of its own.
        connect(this, &QPushButton::clicked, this, [this, route = QString::fromLatin1(data.route)] {
            if (Router *router = Router::of(this))
                (void)router->pushNamed(route);
        });
    }

protected:
    // Replaces the button's own painting, so the pressed and hover looks have to be drawn here:
    // pressed fills the card with the tile's background tint, hover draws the border in the tile's
    // foreground at half opacity.
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        // The stroke is centred on the path, so the half pixel inset leaves room for its outer
        // half inside the widget.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder,
                             AppRadius::cardBorder);
        painter.fillPath(frame, isDown() ? m_colors.background : theme.mode.card);
        painter.setPen(
            QPen(underMouse() ? AppColors::withOpacity(m_colors.foreground, 0.5) : theme.mode.border, AppStroke::hairline));
        painter.drawPath(frame);
    }

private:
    VIconTileColors m_colors;
};

// The cards in rows of two or three, each cell as high as its width over the ratio.
class ReportGrid : public QWidget
{
public:
    static constexpr int gap = 12;

    explicit ReportGrid(QWidget *parent) : QWidget(parent) {}

    // Only records the card. It must already be a child of the grid, because its position is set
    // in the grid's coordinates, and it gets that position at the next relayout().
    void add(QWidget *card) { m_cards.push_back(card); }
    int columns() const { return ResponsiveContext::isTablet(this) ? 3 : 2; }
    // Works out the cells from the width alone. At width 400 with two columns a cell is (400 - 12)
    // / 2 = 194 wide and 194 / 0.82, rounded to 237, high. At width 800 with three it is 258 wide
    // and 235 high.
    void relayout()
    {
        const int cols = columns();
        const double ratio = cols == 3 ? 1.1 : 0.82;
        // The lower bound of 1 keeps the cell size positive while the grid is narrower than its
        // gaps.
        const int cell = std::max(1, (width() - gap * (cols - 1)) / cols);
        const int high = int(std::lround(cell / ratio));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            const int row = int(i) / cols;
            const int col = int(i) % cols;
            const int x = col * (cell + gap);
            // Right-to-left mirrors the columns: at width 400 with cells of 194 the first card is
            // placed at 206 and the second at 0.
            m_cards[i]->setGeometry(rtl ? width() - x - cell : x, row * (high + gap), cell, high);
        }
        // Division rounded up, so a last row that is only partly filled counts: nine cards in two
        // columns give (9 + 1) / 2 = 5 rows. No cards give 0 rows.
        const int rows = (int(m_cards.size()) + cols - 1) / cols;
        // With no layout to report a size, this minimum is what tells the scroll area how high the
        // cards reach. Five rows of 237 with four gaps of 12 make 1233. It does not depend on the
        // present height, so the resize it may cause computes the same value again at the same
        // width.
        setMinimumHeight(rows * high + std::max(0, rows - 1) * gap);
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    std::vector<QWidget *> m_cards;
};

} // namespace

// Collects the routes from the card table once, in its order, so a report added to the table
// appears here without another edit.
const std::vector<const char *> &ReportsScreen::routeNames()
{
    static const std::vector<const char *> names = [] {
        std::vector<const char *> out;
        for (const ReportCardData &card : reportCards())
            out.push_back(card.route);
        return out;
    }();
    return names;
}

ReportsScreen::ReportsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportsScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new VText(ResponsiveContext::localized(this, u"Reports"_qs, u"التقارير"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("reportsTitle"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(side, 16, side, 8);
    titleRow->addWidget(title);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *margins = new QVBoxLayout(content);
    margins->setContentsMargins(side, 8, side, side);
    auto *grid = new ReportGrid(content);
    grid->setObjectName(QStringLiteral("reportsGrid"));
    // Each card is created as a child of the grid, which owns it and needs that parent to place
    // it.
    for (const ReportCardData &data : reportCards())
        grid->add(new ReportCard(data, grid));
    margins->addWidget(grid);
    // Takes the height the grid does not need, so the cards stay at the top of a tall window.
    margins->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

// Searches all descendants by object name and returns nullptr when no card has that route.
QAbstractButton *ReportsScreen::card(const QString &routeName) const
{
    return findChild<QAbstractButton *>(QStringLiteral("reportCard:") + routeName);
}

// Repeats the rule of ReportGrid::columns(), asked of the screen instead of the grid; a change to
// one has to be made in the other.
int ReportsScreen::columnCount() const
{
    return ResponsiveContext::isTablet(this) ? 3 : 2;
}
