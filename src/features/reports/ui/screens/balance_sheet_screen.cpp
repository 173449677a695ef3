/*
 * Shows a balance sheet as a column of cards: a balance strip, three account sections and the
 * accounting equation. The chosen day is kept in ReportState; the picker and the clear button only
 * write it, and its changed signal brings the banner and the button up to date through showDate.
 * LocalReportSource delivers figures to showFigures, which rebuilds the column from nothing each
 * time. The totals and the balanced flag are taken from the data as they come; only the difference
 * is worked out here.
 */
#include "features/reports/ui/screens/balance_sheet_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/balance_sheet_repository.h"
#include "features/reports/providers/balance_sheet_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/local_report_source.h"
#include "features/reports/ui/widgets/report_blocks.h"
#include "features/reports/ui/widgets/report_period.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

namespace {

// The caller has already chosen the colour for the current brightness, so the same one is given
// for both of the label's theme colours.
VText *inColor(const QString &text, const AppTextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new VText(text, style, parent);
    label->setThemedColor(color, color);
    return label;
}

// Gives accounts and added rows one shape, so a single loop can lay out both. Whether extraColor
// is set is what tells them apart.
struct SheetRow
{
    QString code;
    QString name;
    double amount;
    // An extra row: no code, its label in italics, its amount in its own colour.
    std::optional<QColor> extraColor;
};

} // namespace

BalanceSheetScreen::BalanceSheetScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("balanceSheetScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new LocalReportFrame(tr(u"Balance Sheet"_qs, u"الميزانية العمومية"_qs), u"balanceSheet"_qs, this);
    outer->addWidget(m_frame);
    ReportState &state = scope.service<ReportState>();
    m_date = new VIconButton(VIcons::calendar, tr(u"As of Date"_qs, u"التاريخ"_qs), VButtonVariant::ghost);
    m_date->setObjectName(QStringLiteral("balanceSheetDate"));
    // The task is not awaited here; pickDate itself ignores a second press and copes with the
    // screen going away.
    m_date->setOnPressed([this] { (void)pickDate(); });
    m_frame->addAction(m_date);
    m_clear = new VIconButton(VIcons::close, tr(u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::ghost);
    m_clear->setObjectName(QStringLiteral("balanceSheetClear"));
    // Only the kept value is changed. The banner and this button follow through the changed
    // signal, by the same path as a picked day.
    m_clear->setOnPressed([&state] { state.balanceSheetDate().set(std::nullopt); });
    m_frame->addAction(m_clear);

    m_frame->setContent(ReportBlocks::scrollingColumn(this, u"balanceSheetList"_qs, 12, &m_column));
    // The cards are parented to the widget that carries the column, so it has to be taken after
    // scrollingColumn has filled in m_column.
    m_list = m_column->parentWidget();

    connect(&state.balanceSheetDate(), &KeptReportEntry::changed, this, &BalanceSheetScreen::showDate);
    // The signal reports later changes only, so a day kept from before has to be shown once by
    // hand.
    showDate();
    // The request reads the kept day when it is made, not when the screen is built, so a day
    // picked in between is the one sent. No day is passed on as an empty optional.
    m_source = std::make_unique<LocalReportSource<BalanceSheetData>>(
        scope, m_frame, state.kept<BalanceSheetFigures>(),
        [&state](ServerReportClient &client) { return client.balanceSheet(state.balanceSheetDate().value()); },
        &BalanceSheetRepository::parseServerResponse, [this](const BalanceSheetData &data) { showFigures(data); });
}

// Defined here because the header only declares LocalReportSource, and the unique_ptr needs the
// complete type to delete it.
BalanceSheetScreen::~BalanceSheetScreen() = default;

// Banner and clear button go together: with a day kept both are shown, without one the banner is
// removed and the button hidden.
void BalanceSheetScreen::showDate()
{
    const std::optional<QDate> asOf = m_scope.service<ReportState>().balanceSheetDate().value();
    m_frame->setBanner(asOf ? std::optional<QString>(ResponsiveContext::localized(this, u"As of"_qs, u"بتاريخ"_qs) +
                                                     u": "_qs + ServerReportClient::dayText(*asOf))
                            : std::nullopt);
    m_clear->setVisible(asOf.has_value());
}

QCoro::Task<void> BalanceSheetScreen::pickDate()
{
    // One picker at a time: the flag stays set from here until the picker has answered.
    if (m_picking)
        co_return;
    m_picking = true;
    // The screen may be destroyed while the picker is open. The guarded pointer survives in the
    // coroutine's frame and is checked before any member is touched again.
    const QPointer<BalanceSheetScreen> self(this);
    KeptReportValue<std::optional<QDate>> &asOf = m_scope.service<ReportState>().balanceSheetDate();
    const QDate today = QDate::currentDate();
    // Opens on the kept day, or on today when none is kept, and offers no day after today.
    auto picking = VDatePicker::pick(this, asOf.value().value_or(today), ReportPeriod::firstDay, today);
    const std::optional<QDate> picked = co_await picking;
    if (!self)
        co_return;
    m_picking = false;
    // Without a picked day the kept one stays as it was; going back to no day is left to the clear
    // button.
    if (picked)
        asOf.set(*picked);
}

// Runs for each delivery of figures. Colours, text direction and layout are read afresh here, so
// the cards match the theme and language at that moment.
void BalanceSheetScreen::showFigures(const BalanceSheetData &data)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    clearLayoutLater(m_column);
    const Brightness brightness = AppTheme::brightnessOf(this);
    const AppTheme &theme = AppTheme::of(this);
    const QColor blue = AppColors::pick(brightness, AppColors::info, AppColors::infoBright);
    const QColor orange = AppColors::pick(brightness, AppColors::warnDeep, AppColors::warnBright);
    const QColor purple = theme.colorScheme.tertiary;
    const QColor ink = theme.colorScheme.onSurface;
    const QColor muted = theme.colorScheme.onSurfaceVariant;
    const AppTextStyle body = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    const AppTextStyle small = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {});
    const bool rtl = ResponsiveContext::isRtl(this);

    // Assets of 1000 against liabilities of 600 and equity of 350 give a difference of 50; a
    // negative result means that liabilities and equity exceed the assets. Whether the sheet
    // counts as balanced comes from the data, not from this number.
    const double difference = data.totalAssets - (data.totalLiabilities + data.totalEquity);
    m_column->addWidget(ReportBlocks::balanceStrip(m_list, data.isBalanced, difference));

    // Builds one card: heading, account rows, extra rows, total. The name becomes the card's
    // object name and, with "Total" added, that of the total's label, as in
    // balanceSheetAssetsTotal. The total is printed as given and not summed from the rows.
    const auto section = [&](const char *name, VIconData icon, const QString &title, const QColor &color,
                             const std::vector<BalanceSheetEntry> &entries, const std::vector<SheetRow> &extras,
                             double total) {
        auto *body_ = new QWidget;
        auto *column = new QVBoxLayout(body_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *head = new QHBoxLayout;
        head->addWidget(new VIcon(icon, 18, color, body_));
        head->addWidget(inColor(title, body.withWeight(700), color, body_), 1);
        column->addLayout(head);
        std::vector<SheetRow> rows;
        // The Arabic name is used only in a right-to-left layout and only if the account has one;
        // otherwise the plain name stands in.
        for (const BalanceSheetEntry &entry : entries)
            rows.push_back({entry.accountCode, rtl && entry.accountNameAr ? *entry.accountNameAr : entry.accountName,
                            entry.balance, std::nullopt});
        // Tests the accounts, not the rows: an equity section without accounts shows this note and
        // still lists the net profit below it.
        if (entries.empty())
            column->addWidget(ReportBlocks::emptyNote(body_, tr(u"No data available"_qs, u"لا توجد بيانات"_qs)));
        rows.insert(rows.end(), extras.begin(), extras.end());
        for (const SheetRow &row : rows) {
            auto *line = new QHBoxLayout;
            auto *code = inColor(row.code, small, muted, body_);
            // A fixed width keeps the names lined up, also for an extra row whose code is empty.
            code->setFixedWidth(60);
            line->addWidget(code);
            // An extra row is told from the accounts by its muted label.
            auto *label = inColor(row.name, body, row.extraColor ? muted : ink, body_);
            line->addWidget(label, 1);
            line->addWidget(inColor(ReportBlocks::amount(row.amount), body, row.extraColor.value_or(ink), body_));
            column->addLayout(line);
        }
        auto *totalLine = new QHBoxLayout;
        totalLine->addWidget(inColor(tr(u"Total"_qs, u"الإجمالي"_qs), body.withWeight(700), ink, body_), 1);
        auto *totalValue = inColor(ReportBlocks::amount(total), body.withWeight(700), color, body_);
        totalValue->setObjectName(QString::fromLatin1(name) + u"Total"_qs);
        totalLine->addWidget(totalValue);
        column->addLayout(totalLine);
        auto *card = new VCard(body_, m_list);
        card->setObjectName(QString::fromLatin1(name));
        m_column->addWidget(card);
    };
    section("balanceSheetAssets", VIcons::cash, tr(u"Assets"_qs, u"الأصول"_qs), blue, data.assets, {},
            data.totalAssets);
    section("balanceSheetLiabilities", VIcons::invoice, tr(u"Liabilities"_qs, u"الالتزامات"_qs), orange,
            data.liabilities, {}, data.totalLiabilities);
    // A result of exactly zero takes the good colour; only a loss takes the bad one.
    const QColor netColor = data.netProfit >= 0 ? ReportBlocks::good(this) : ReportBlocks::bad(this);
    // The net profit is listed for the reader and is not added to totalEquity here. Its empty code
    // leaves the first column blank.
    section("balanceSheetEquity", VIcons::bank, tr(u"Equity"_qs, u"حقوق الملكية"_qs), purple, data.equity,
            {SheetRow{QString(), tr(u"Net Profit/Loss"_qs, u"صافي الربح/الخسارة"_qs), data.netProfit, netColor}},
            data.totalEquity);

    // The equation, side by side on a wide window, stacked on a phone.
    auto *equation = new QWidget;
    auto *equationColumn = new QVBoxLayout(equation);
    equationColumn->addWidget(
        inColor(tr(u"Accounting Equation"_qs, u"معادلة الميزانية"_qs), body.withWeight(700), ink, equation));
    // The direction is chosen when the card is built and stays until the next figures rebuild it.
    auto *items = new QBoxLayout(ResponsiveContext::isTablet(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Each amount gets an equal share of the row through its stretch of 1, while the signs between
    // them keep their own width.
    const auto item = [&](const QString &label, double value, const QColor &color) {
        auto *box = new QVBoxLayout;
        box->addWidget(inColor(label, small, muted, equation), 0, Qt::AlignHCenter);
        box->addWidget(inColor(ReportBlocks::amount(value), body.withWeight(700), color, equation), 0,
                       Qt::AlignHCenter);
        items->addLayout(box, 1);
    };
    const auto sign = [&](const char *text) {
        items->addWidget(inColor(QString::fromLatin1(text), body.withWeight(700), muted, equation), 0,
                         Qt::AlignCenter);
    };
    item(tr(u"Assets"_qs, u"الأصول"_qs), data.totalAssets, blue);
    sign("=");
    item(tr(u"Liabilities"_qs, u"الالتزامات"_qs), data.totalLiabilities, orange);
    sign("+");
    item(tr(u"Equity"_qs, u"حقوق الملكية"_qs), data.totalEquity, purple);
    equationColumn->addLayout(items);
    auto *equationCard = new VCard(equation, m_list);
    equationCard->setObjectName(QStringLiteral("balanceSheetEquation"));
    m_column->addWidget(equationCard);
    m_column->addSpacing(80);
    // Takes up the height left over, so that a short sheet stays packed at the top instead of
    // spreading its cards.
    m_column->addStretch(1);
}
