/*
 * Loads one stock take through a coroutine and shows it as a scrolling report. The constructor
 * builds four stacked pages (loading, error, missing, report) and starts load(), which picks the
 * page and, when there is data, fills the report page through buildReport(). The filter lives in
 * the line model and the tablet or phone form in the row delegate; refreshLines() reads both and
 * brings chips, list and table header into line. A resize goes through placeFigures(), which
 * rearranges the cards when the form changes and then refreshes the lines.
 */
#include "features/stock_take/ui/screens/stock_take_report_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/stock_take/data/stock_take_numbers.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_report_lines.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "features/stock_take/ui/widgets/stock_take_report_delegate.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Widest the report column may grow, in pixels.
constexpr int maxReportWidth = 960;

// Text is set as plain text so that a failure message containing angle brackets is shown as
// written and not parsed as rich text.
QLabel *centredText(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Sums over the variance of the lines. They are quantities, unlike the item counts that come from
// StockTakeWithItems.
struct Figures
{
    double surplus = 0;
    // Stays zero or negative, since negative variances are added as they are; the display code
    // takes its absolute value.
    double shortage = 0;
    double absolute = 0;
};

// Variances of +5, -2 and 0 give surplus 5, shortage -2 and absolute 7. The absolute sum keeps
// gains and losses from cancelling out, which a plain sum (3 here) would not. An empty list gives
// zeros.
Figures figuresOf(const std::vector<StockTakeItem> &items)
{
    Figures f;
    for (const StockTakeItem &item : items) {
        f.absolute += std::fabs(item.variance);
        if (item.variance > 0)
            f.surplus += item.variance;
        else if (item.variance < 0)
            f.shortage += item.variance;
    }
    return f;
}

} // namespace

// The line model and the row delegate are made here, before any data exists, so filter() works
// while the report is still loading. Both have this screen as parent because QListView takes
// ownership of neither its model nor its delegate.
StockTakeReportScreen::StockTakeReportScreen(AppScope &scope, QString id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)), m_lines(new StockTakeReportLines(this)),
      m_rows(new StockTakeReportDelegate(this))
{
    setObjectName(QStringLiteral("stockTakeReportScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    const AppTheme &theme = AppTheme::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    VScreenBar bar = buildScreenBar(this, tr(QStringLiteral("Stock Take Report"), QStringLiteral("تقرير الجرد")),
                                    QStringLiteral("stockTakeReportBack"), QStringLiteral("stockTakeReportTitle"));
    column->addLayout(bar.row);

    auto *pages = new QWidget(this);
    // The first page added becomes the current one, so the loading page shows without being
    // selected.
    m_stack = new QStackedLayout(pages);
    m_loading = new QWidget(pages);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(side, 4, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, m_loading));
    loadingColumn->addStretch(1);
    m_errorText = centredText(QString(), theme.colorScheme.error, pages);
    m_errorText->setObjectName(QStringLiteral("stockTakeReportError"));
    m_missing = centredText(tr(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")), theme.mode.text2,
                            pages);
    m_missing->setObjectName(QStringLiteral("stockTakeReportMissing"));

    auto *scroll = new QScrollArea(pages);
    scroll->setObjectName(QStringLiteral("stockTakeReportScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the report follow the width of the viewport; height beyond the viewport is reached by
    // scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_report = new QWidget(scroll);
    m_report->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(m_report);
    centre->setContentsMargins(side, 4, side, 24);
    auto *holder = new QWidget(m_report);
    holder->setMaximumWidth(maxReportWidth);
    m_reportColumn = new QVBoxLayout(holder);
    m_reportColumn->setContentsMargins(0, 0, 0, 0);
    m_reportColumn->setSpacing(12);
    // The holder has the only stretch factor, so it takes the free width until it reaches its
    // maximum; the two spacers then share the rest equally. With 1160 free pixels the holder gets
    // 960 and 100 stay empty on either side.
    centre->addStretch(0);
    centre->addWidget(holder, 1);
    centre->addStretch(0);
    scroll->setWidget(m_report);

    // The order of these four calls matters: load() selects the report page by index 3, because
    // the scroll area is not kept in a member.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorText);
    m_stack->addWidget(m_missing);
    m_stack->addWidget(scroll);
    column->addWidget(pages, 1);
    // Must stay last. A QCoro coroutine starts running at the call and could touch m_stack and its
    // pages before the constructor returns.
    load();
}

StockTakeReportScreen::~StockTakeReportScreen() = default;

QString StockTakeReportScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Ends in one of three states: error, missing or report. The view value and the visible page are
// changed together in each branch, so view() matches what is on screen.
QCoro::Task<void> StockTakeReportScreen::load()
{
    // The screen can be closed while the repository is working. The coroutine is not cancelled by
    // that, so it has to find out through this pointer.
    QPointer<StockTakeReportScreen> self(this);
    std::optional<StockTakeWithItems> data;
    QString failure;
    try {
        auto loading = m_scope.service<StockTakeRepository>().getWithItems(m_id);
        data = co_await loading;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    // No member may be touched before this test, since resuming after the await does not prove
    // that the screen still exists.
    if (!self)
        co_return;
    // Tested before the data, because a failed read leaves data empty as well and would otherwise
    // be reported as missing.
    if (!failure.isEmpty()) {
        m_view = View::error;
        m_errorText->setText(failure);
        m_stack->setCurrentWidget(m_errorText);
        co_return;
    }
    if (!data) {
        m_view = View::missing;
        m_stack->setCurrentWidget(m_missing);
        co_return;
    }
    // Has to be stored first: the build methods read m_data without checking it.
    m_data = std::move(data);
    buildReport();
    m_view = View::report;
    m_stack->setCurrentIndex(3);
}

// Fills the empty report column from top to bottom. It must run once per screen, as it appends
// widgets and removes none; a second run would show everything twice. The closing placeFigures()
// and refreshLines() need the list, the table header and the empty text, so those are created
// before them.
void StockTakeReportScreen::buildReport()
{
    const AppTheme &theme = AppTheme::of(this);
    m_reportColumn->addWidget(buildHeader());
    m_figures = buildFigures();
    m_reportColumn->addWidget(m_figures);
    m_reportColumn->addWidget(buildChips());

    m_tableHeader = new QWidget(m_report);
    m_tableHeader->setObjectName(QStringLiteral("stockTakeReportTableHeader"));
    m_tableHeader->setFixedHeight(40);
    // Without this the widget would not paint its palette background and the strip colour set
    // below would not appear.
    m_tableHeader->setAutoFillBackground(true);
    QPalette strip = m_tableHeader->palette();
    strip.setColor(QPalette::Window, theme.colorScheme.surfaceContainerHighest);
    m_tableHeader->setPalette(strip);
    auto *titles = new QHBoxLayout(m_tableHeader);
    // The same shares and insets as the rows under it.
    titles->setContentsMargins(12, 0, 12, 0);
    titles->setSpacing(0);
    // The shares are stretch factors. With 600 pixels inside the insets, the product column gets
    // 300 and the three quantity columns 100 each.
    const struct
    {
        QString title;
        int share;
    } columns[] = {
        {tr(QStringLiteral("Products"), QStringLiteral("المنتجات")), 3},
        {tr(QStringLiteral("System Qty"), QStringLiteral("الكمية بالنظام")), 1},
        {tr(QStringLiteral("Counted Qty"), QStringLiteral("الكمية المعدودة")), 1},
        {tr(QStringLiteral("Variance"), QStringLiteral("الفرق")), 1},
    };
    for (const auto &c : columns) {
        auto *title = new QLabel(c.title, m_tableHeader);
        title->setTextFormat(Qt::PlainText);
        QFont font = AppTextStyle::sans(12, 600).font();
        title->setFont(font);
        // A share of 3 marks the product column. Its title sits at the leading edge, which is the
        // right one in a right-to-left layout; the quantity titles are centred.
        title->setAlignment(c.share == 3 ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignCenter);
        titles->addWidget(title, c.share);
    }
    m_reportColumn->addWidget(m_tableHeader);
    m_reportColumn->setSpacing(12);

    m_lines->setLines(m_data->items);
    m_list = new QListView(m_report);
    m_list->setObjectName(QStringLiteral("stockTakeReportLines"));
    m_list->setModel(m_lines);
    m_list->setItemDelegate(m_rows);
    // Lets the view measure one row and use that size for the others. It fits refreshLines(),
    // which computes the list height from one row height.
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The surrounding scroll area does the scrolling, so the list must not show a bar of its own.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_reportColumn->addWidget(m_list);
    m_noLines = centredText(tr(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")), theme.mode.text2,
                            m_report);
    m_noLines->setObjectName(QStringLiteral("stockTakeReportNoLines"));
    m_noLines->setMinimumHeight(96);
    m_reportColumn->addWidget(m_noLines);
    // Takes up the spare height when the report is shorter than the viewport, so the sections stay
    // at the top.
    m_reportColumn->addStretch(1);
    // First placement, for the current width. Resizes that came in before the cards existed were
    // ignored, so it cannot be left to the next resize.
    placeFigures();
    refreshLines();
}

// Builds the card with reference and status on the first row, scope and date on the second, and
// notes below when there are any.
QWidget *StockTakeReportScreen::buildHeader()
{
    const AppTheme &theme = AppTheme::of(this);
    const AppLocalizations &l10n = StockTakeBadge::messagesFor(this);
    const StockTake &take = m_data->stockTake;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(new VIcon(VIcons::report, 24, theme.colorScheme.primary, body));
    auto *reference = new VText(take.reference, theme.textTheme.titleLarge, body);
    reference->setObjectName(QStringLiteral("stockTakeReportReference"));
    reference->setMaxLines(1);
    first->addWidget(reference, 1);
    m_status = new StockTakeBadge(StockTakeBadge::status(take.status, l10n), body);
    m_status->setObjectName(QStringLiteral("stockTakeReportStatus"));
    first->addWidget(m_status);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    m_scopeBadge = new StockTakeBadge(StockTakeBadge::reportScope(take.scopeType, l10n), body);
    m_scopeBadge->setObjectName(QStringLiteral("stockTakeReportScope"));
    second->addWidget(m_scopeBadge);
    // The stored instant is turned into the local time zone before it is cut to a day. An instant
    // at 22:30 UTC therefore shows as the following day at UTC+3.
    const QString date = QDateTime::fromMSecsSinceEpoch(take.date.toMSecs()).toString(QStringLiteral("yyyy-MM-dd"));
    auto *dateText = new VText(tr(QStringLiteral("Date"), QStringLiteral("التاريخ")) + QStringLiteral(": ") + date,
                               theme.textTheme.bodySmall, body);
    dateText->setObjectName(QStringLiteral("stockTakeReportDate"));
    second->addWidget(dateText, 1);
    column->addLayout(second);
    // Notes can be absent or present but empty; both cases leave the row out, so no blank gap
    // appears in the card.
    if (take.notes && !take.notes->isEmpty()) {
        auto *notes = new VText(*take.notes, theme.textTheme.bodySmall, body);
        notes->setObjectName(QStringLiteral("stockTakeReportNotes"));
        column->addWidget(notes);
    }
    auto *card = new VCard(body, m_report);
    card->setObjectName(QStringLiteral("stockTakeReportHeader"));
    return card;
}

// Creates the six cards and registers each card and its value text under the figure's key. It does
// not position them: the grid stays empty until placeFigures() runs. The numbers cover the whole
// stock take and do not follow the filter.
QWidget *StockTakeReportScreen::buildFigures()
{
    const AppTheme &theme = AppTheme::of(this);
    const Figures f = figuresOf(m_data->items);
    const int variance = m_data->varianceItems();
    struct Figure
    {
        const char *key;
        QString label;
        QString value;
        QColor color;
        VIconData icon;
    };
    // The surplus and shortage signs are written by hand in front of a non-negative number. With a
    // summed shortage of -2, fabs gives 2 and the card shows a minus sign followed by the
    // formatted 2. The variance count turns to the matched colour when it is zero.
    const Figure shown[] = {
        {"total", tr(QStringLiteral("Total Items"), QStringLiteral("إجمالي العناصر")),
         QString::number(m_data->totalItems()), theme.colorScheme.primary, VIcons::inventory},
        {"matched", tr(QStringLiteral("Matched Items"), QStringLiteral("عناصر متطابقة")),
         QString::number(m_data->matchedItems()), StockTakeColors::matched, VIcons::check},
        {"variance", tr(QStringLiteral("Variance Items"), QStringLiteral("عناصر بفروقات")), QString::number(variance),
         variance == 0 ? StockTakeColors::matched : StockTakeColors::largeVariance, VIcons::alert},
        {"totalVariance", tr(QStringLiteral("Total Variance"), QStringLiteral("إجمالي الفرق")),
         StockTakeNumbers::quantity(f.absolute), StockTakeColors::totalVariance, VIcons::exchange},
        {"surplus", tr(QStringLiteral("Surplus"), QStringLiteral("فائض")), u'+' + StockTakeNumbers::quantity(f.surplus),
         StockTakeColors::surplus, VIcons::arrowUp},
        {"shortage", tr(QStringLiteral("Shortage"), QStringLiteral("عجز")),
         u'-' + StockTakeNumbers::quantity(std::fabs(f.shortage)), StockTakeColors::shortage, VIcons::arrowDown},
    };
    auto *figures = new QWidget(m_report);
    figures->setObjectName(QStringLiteral("stockTakeReportFigures"));
    auto *grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    for (const Figure &s : shown) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(new VIcon(s.icon, 22, s.color, body), 0, Qt::AlignHCenter);
        auto *value = new VText(s.value, AppTextStyle::sans(18, 700), body);
        value->setThemedColor(s.color, s.color);
        value->setAlignment(Qt::AlignHCenter);
        value->setMaxLines(1);
        value->setObjectName(QStringLiteral("stockTakeFigure:") + QString::fromLatin1(s.key));
        column->addWidget(value);
        auto *label = new VText(s.label, theme.textTheme.bodySmall, body);
        label->setAlignment(Qt::AlignHCenter);
        label->setMaxLines(1);
        column->addWidget(label);
        auto *card = new VCard(body, figures);
        card->setObjectName(QStringLiteral("stockTakeFigureCard:") + QString::fromLatin1(s.key));
        // These keys must equal the ones placeFigures() uses, since it looks the cards up with
        // at(), which throws for an unknown key.
        m_figureCards[QString::fromLatin1(s.key)] = card;
        m_figureValues[QString::fromLatin1(s.key)] = value;
    }
    return figures;
}

// Arranges the cards for the current form: four columns on a tablet, two on a phone. It is called
// on every resize, so it returns early while there are no cards and when the form has not changed.
void StockTakeReportScreen::placeFigures()
{
    if (!m_figures)
        return;
    const bool tablet = ResponsiveContext::isTablet(this);
    // m_placed lets the very first call through; without it a phone-sized start would match the
    // initial false of m_tabletPlaced and the cards would never be placed.
    if (m_placed && tablet == m_tabletPlaced)
        return;
    m_placed = true;
    m_tabletPlaced = tablet;
    auto *grid = static_cast<QGridLayout *>(m_figures->layout());
    // Takes the cards out of the grid before they are added at new cells. removeWidget drops the
    // layout entry and leaves the widget itself alive.
    for (auto &[key, card] : m_figureCards)
        grid->removeWidget(card);
    const auto put = [&](const char *key, int row, int column) {
        QWidget *card = m_figureCards.at(QString::fromLatin1(key));
        // Needed on the way back from the phone form, which hides two of the cards.
        card->setVisible(true);
        grid->addWidget(card, row, column);
    };
    // Clears the factors of the previous form. If columns 2 and 3 kept a stretch of 1 on a phone,
    // they would claim half the width while empty.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 0);
    if (tablet) {
        put("total", 0, 0);
        put("matched", 0, 1);
        put("variance", 0, 2);
        put("totalVariance", 0, 3);
        put("surplus", 1, 0);
        put("shortage", 1, 1);
        for (int c = 0; c < 4; ++c)
            grid->setColumnStretch(c, 1);
    } else {
        put("total", 0, 0);
        put("matched", 0, 1);
        put("surplus", 1, 0);
        put("shortage", 1, 1);
        // Hidden and not deleted, so figure() and figureCard() still find them and a wider window
        // can bring them back.
        m_figureCards.at(QStringLiteral("variance"))->setVisible(false);
        m_figureCards.at(QStringLiteral("totalVariance"))->setVisible(false);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    // Must come before refreshLines(), which asks the delegate for the form to choose the row
    // height and to show or hide the table header.
    m_rows->setTablet(tablet);
    if (m_list)
        refreshLines();
}

// Builds one chip per filter with its count in the label, for example "With Variance (3)". The
// labels are made once and keep showing totals for the whole stock take, whatever filter is
// active.
QWidget *StockTakeReportScreen::buildChips()
{
    auto *row = new QWidget(m_report);
    row->setObjectName(QStringLiteral("stockTakeReportChips"));
    auto *wrap = new QHBoxLayout(row);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(8);
    const int variance = m_data->varianceItems();
    const struct
    {
        const char *filter;
        QString label;
    } chips[] = {
        {"all", tr(QStringLiteral("Total Items"), QStringLiteral("إجمالي العناصر")) + QStringLiteral(" (") +
                    QString::number(m_data->totalItems()) + u')'},
        {"matched", tr(QStringLiteral("Matched"), QStringLiteral("متطابق")) + QStringLiteral(" (") +
                        QString::number(m_data->matchedItems()) + u')'},
        {"variance", tr(QStringLiteral("With Variance"), QStringLiteral("مع فروقات")) + QStringLiteral(" (") +
                         QString::number(variance) + u')'},
    };
    for (const auto &c : chips) {
        const QString filter = QString::fromLatin1(c.filter);
        // The variance chip alone carries an icon, coloured by whether any line differs. The "all"
        // chip starts selected; refreshLines() later sets the selection from the model.
        VChip *chip = filter == u"variance"
                          ? new VChip(c.label, false,
                                      VIcon::toIcon(VIcons::alert, variance > 0 ? StockTakeColors::warningSome
                                                                                : StockTakeColors::warningNone),
                                      row)
                          : new VChip(c.label, filter == u"all", row);
        chip->setObjectName(QStringLiteral("stockTakeReportChip:") + filter);
        // The key is captured by value, because the loop variable is gone by the time of a click.
        connect(chip, &VChip::clicked, this, [this, filter] { setFilter(filter); });
        m_chips[filter] = chip;
        wrap->addWidget(chip);
    }
    wrap->addStretch(1);
    return row;
}

const QString &StockTakeReportScreen::filter() const
{
    return m_lines->filter();
}

// The model filters first, then the view is brought into line with it. Call this once the report
// is built, since refreshLines() uses widgets that buildReport() creates.
void StockTakeReportScreen::setFilter(const QString &filter)
{
    m_lines->setFilter(filter);
    refreshLines();
}

// Gives null for an unknown key, and for every key until the report has been built.
VChip *StockTakeReportScreen::filterChip(const QString &filter) const
{
    const auto it = m_chips.find(filter);
    return it == m_chips.end() ? nullptr : it->second;
}

VText *StockTakeReportScreen::figure(const QString &key) const
{
    const auto it = m_figureValues.find(key);
    return it == m_figureValues.end() ? nullptr : it->second;
}

QWidget *StockTakeReportScreen::figureCard(const QString &key) const
{
    const auto it = m_figureCards.find(key);
    return it == m_figureCards.end() ? nullptr : it->second;
}

// Derives the look of the list from the model's filter and row count and the delegate's form. Run
// it after a change to any of these, as it keeps no copy of them.
void StockTakeReportScreen::refreshLines()
{
    for (auto &[key, chip] : m_chips)
        chip->setSelected(key == m_lines->filter());
    // Counts the rows that pass the filter, so a filter without matches shows the empty text even
    // when the stock take has lines.
    const int rows = m_lines->rowCount();
    const bool tablet = m_rows->isTablet();
    m_noLines->setVisible(rows == 0);
    m_list->setVisible(rows > 0);
    // The column titles belong to the tablet form; on a phone the strip stays hidden.
    m_tableHeader->setVisible(tablet && rows > 0);
    // The page scrolls as a whole: the list is as tall as its rows and paints those in sight.
    const int height = rows * (tablet ? StockTakeReportDelegate::tabletHeight : StockTakeReportDelegate::phoneHeight);
    // Ten rows make the list ten row heights tall, and no rows give 0. The fixed height must be
    // set again after each filter or form change, or the page would keep blank space or cut rows
    // off.
    m_list->setFixedHeight(std::max(0, height));
    // Lays the rows out now and not at the view's next delayed layout, so they match the new
    // height at once.
    m_list->doItemsLayout();
}

// Also runs while the data is still loading; placeFigures() then does nothing.
void StockTakeReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFigures();
}
