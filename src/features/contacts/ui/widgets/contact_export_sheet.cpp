/*
 * Offers a contact's statement for printing, as PDF or as Excel, and lets the caller wait until
 * the sheet is closed. A tap on a tile goes to run, which locks the sheet and awaits perform,
 * where the export service does the work. Success closes the sheet; a failure is told in a snack
 * bar and unlocks it for another try. The sheet may be dismissed or destroyed while an action is
 * running, so run checks for both before it touches the sheet again. The promise behind
 * untilClosed is finished by the panel's closed signal or, at the latest, by the destructor.
 */
#include "features/contacts/ui/widgets/contact_export_sheet.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/contacts/data/contact_statement_export_service.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoroFuture>
#include <QFuture>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPromise>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

constexpr int sheetMarginX = 20;
constexpr int sheetMarginBottom = 20;

AppTextStyle smallStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodySmall, color);
}

AppTextStyle tileTitleStyle(const QColor &color)
{
    return AppTextStyle::sans(15, 600, color).withLineHeight(1.4);
}

// Four corners drawn inwards, the one-page switch's picture: a page made to fit.
void paintFitIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    // For a box of 24 the inset is 3.6, which leaves 16.8, and each arm is 5.04 long.
    const double inset = box.width() * 0.15;
    const QRectF r = box.adjusted(inset, inset, -inset, -inset);
    const double arm = r.width() * 0.3;
    QPainterPath path;
    // The two signs point from the corner into the box, so one body draws all four.
    for (const auto &[corner, dx, dy] :
         {std::tuple{r.topLeft(), 1.0, 1.0}, std::tuple{r.topRight(), -1.0, 1.0}, std::tuple{r.bottomLeft(), 1.0, -1.0},
          std::tuple{r.bottomRight(), -1.0, -1.0}}) {
        // Each corner is a subpath of its own, drawn arm, corner, arm, so the pen rounds the bend
        // as a join.
        path.moveTo(corner + QPointF(dx * arm, 0));
        path.lineTo(corner);
        path.lineTo(corner + QPointF(0, dy * arm));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, AppStroke::icon, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// The colour is looked up at each paint, so the icon follows a change of theme.
class FitIcon : public QWidget
{
public:
    explicit FitIcon(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintFitIcon(painter, QRectF(rect()), AppTheme::of(this).mode.text2);
    }
};

// The thin line between the switch and the actions.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppTheme::of(this).colorScheme.outlineVariant);
    }
};

} // namespace

// One action: its icon in its colour on a tinted square, the title, the line under it and, while
// the sheet is idle, a chevron at the end; the whole row is one tap target.
class ContactExportSheet::Tile : public QAbstractButton
{
public:
    Tile(VIconData icon, QColor light, QColor dark, const QString &title, const QString &line, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_light(light), m_dark(dark), m_line(line)
    {
        // The title is kept as the button's own text, which metrics() reads back to wrap it.
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(line);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Layouts ask heightForWidth only when the size policy says so; without this a wrapped
        // line would be cut off.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString &line() const { return m_line; }
    // Changes only the chevron. Blocking taps is left to the sheet's setBusy.
    void setBusy(bool busy)
    {
        m_busy = busy;
        update();
    }
    bool showsChevron() const { return !m_busy; }

    bool hasHeightForWidth() const override { return true; }
    // The taller of the square and the text block, plus the padding. A title 21 high over a line
    // of 18 makes 21 + 2 + 18 = 41, more than the square's 40, so the row is 65 high.
    int heightForWidth(int width) const override
    {
        const Metrics m = metrics(width);
        return int(std::ceil(std::max(tileSide, m.titleHeight + 2 + m.lineHeight) + 2 * padding));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const QColor color = AppColors::pick(theme.brightness(), m_light, m_dark);
        // A disabled tile turns grey; a busy one stays enabled and so keeps its colour.
        const QColor ink = isEnabled() ? color : theme.mode.text2;
        if (isEnabled() && isDown()) {
            QPainterPath pressed;
            pressed.addRoundedRect(QRectF(rect()), AppRadius::largeTile, AppRadius::largeTile);
            painter.fillPath(pressed, AppColors::withOpacity(color, 0.08));
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const Metrics m = metrics(width());
        // Painter coordinates are not mirrored by the layout direction, so the square, the chevron
        // and the text are each placed by hand for right to left.
        const QRectF square(rtl ? width() - padding - tileSide : padding, (height() - tileSide) / 2, tileSide,
                            tileSide);
        QPainterPath squarePath;
        squarePath.addRoundedRect(square, AppRadius::control, AppRadius::control);
        painter.fillPath(squarePath, AppColors::withOpacity(ink, 0.12));
        VIcons::paint(painter, m_icon, square.adjusted(10, 10, -10, -10), ink);

        if (showsChevron()) {
            const QRectF chevron(rtl ? padding : width() - padding - chevronSide, (height() - chevronSide) / 2,
                                 chevronSide, chevronSide);
            VIcons::paint(painter, rtl ? VIcons::chevLeft : VIcons::chevRight, chevron, theme.mode.text2);
        }
        const qreal block = m.titleHeight + 2 + m.lineHeight;
        const qreal top = (height() - block) / 2;
        // At a width of 320 the text is 214 wide. Left to right it runs from 64 to 278, with the
        // chevron at 290; right to left it runs from 42 to 256, with the square at 268.
        const qreal textLeft = rtl ? padding + chevronSide + gap : square.right() + gap;
        VText::paintLines(painter, QRectF(textLeft, top, m.textWidth, m.titleHeight), m.titleLines,
                          tileTitleStyle(theme.mode.text), Qt::AlignLeading, layoutDirection());
        VText::paintLines(painter, QRectF(textLeft, top + m.titleHeight + 2, m.textWidth, m.lineHeight), m.lines,
                          smallStyle(theme.mode.text2), Qt::AlignLeading, layoutDirection());
    }

    void changeEvent(QEvent *event) override
    {
        // The ink depends on the enabled state and the theme, so either change asks for a repaint.
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
            update();
        QAbstractButton::changeEvent(event);
    }

private:
    static constexpr qreal padding = 12;
    static constexpr qreal tileSide = 40;
    static constexpr qreal gap = 12;
    static constexpr qreal chevronSide = 18;

    // The wrapped texts and their heights for one width. Both heightForWidth and paintEvent take
    // them from metrics(), so the lines that are drawn are the ones the height was computed for.
    struct Metrics
    {
        qreal textWidth;
        QStringList titleLines;
        QStringList lines;
        qreal titleHeight;
        qreal lineHeight;
    };

    Metrics metrics(int width) const
    {
        // The chevron's room is taken off even while it is hidden, so the text does not wrap anew
        // when the sheet turns busy. The fixed parts add up to 106; below a width of 146 the floor
        // of 40 applies.
        const qreal textWidth = std::max<qreal>(40, width - 2 * padding - tileSide - 2 * gap - chevronSide);
        // Measured with an empty colour, as only the font and the line height matter here.
        const AppTextStyle title = tileTitleStyle({});
        const AppTextStyle small = smallStyle({});
        Metrics m{textWidth, VText::wrapLines(text(), title.font(), layoutDirection(), textWidth),
                  VText::wrapLines(m_line, small.font(), layoutDirection(), textWidth), 0, 0};
        m.titleHeight = m.titleLines.size() * title.lineHeightPx();
        m.lineHeight = m.lines.size() * small.lineHeightPx();
        return m;
    }

    VIconData m_icon;
    QColor m_light;
    QColor m_dark;
    QString m_line;
    bool m_busy = false;
};

QCoro::Task<void> showContactExportSheet(AppScope &scope, QWidget *host, ContactBalanceSummary summary, Contact contact,
                                         std::optional<StatementPeriod> period, std::vector<StatementEntry> entries)
{
    // The sheet is not used after untilClosed has been called, because it may be gone by the time
    // the wait ends.
    ContactExportSheet *sheet = ContactExportSheet::open(host, scope, std::move(summary), std::move(contact),
                                                         std::move(period), std::move(entries));
    auto closing = sheet->untilClosed();
    co_await closing;
}

// The file stub is made from m_contact, since the contact parameter has been moved from. The
// direction is fixed here for as long as the sheet lives, and the exported document gets the same
// one.
ContactExportSheet::ContactExportSheet(AppScope &scope, ContactBalanceSummary summary, Contact contact,
                                       std::optional<StatementPeriod> period, std::vector<StatementEntry> entries,
                                       bool rtl, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_summary(summary), m_contact(std::move(contact)), m_period(std::move(period)),
      m_entries(std::move(entries)), m_rtl(rtl), m_stub(ContactStatementExportService::safeFileStub(m_contact.name)),
      m_closed(std::make_shared<QPromise<void>>())
{
    m_closed->start();
    setObjectName(QStringLiteral("contactExportSheet"));
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Passes the tiles' height for width on, so the sheet grows when their texts wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sheetMarginX, 4, sheetMarginX, sheetMarginBottom);
    column->setSpacing(8);

    m_title = new VText(tr2(u"Export / Print Statement"_qs, u"تصدير / طباعة كشف الحساب"_qs),
                        AppTextStyle::sans(17, 700, {}).withLineHeight(1.4), this);
    m_title->setObjectName(QStringLiteral("contactExportTitle"));
    column->addWidget(m_title);

    auto *switchRow = new QWidget(this);
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 4, 0, 4);
    switchLayout->setSpacing(12);
    switchLayout->addWidget(new FitIcon(switchRow), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString switchTitle = tr2(u"Fit on one page"_qs, u"ضغط في صفحة واحدة"_qs);
    texts->addWidget(new VText(switchTitle, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), switchRow));
    auto *switchLine = new VText(tr2(u"Shrink fonts and tables so the whole statement fits on a single A4 page"_qs,
                                     u"يصغّر الخط والجداول لإظهار كل الحركات بصفحة A4 واحدة"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), switchRow);
    switchLine->setThemedColor(AppColors::muted, AppColors::darkInk2);
    texts->addWidget(switchLine);
    switchLayout->addLayout(texts, 1);
    m_switch = new QCheckBox(switchRow);
    m_switch->setObjectName(QStringLiteral("contactExportOnePage"));
    m_switch->setAccessibleName(switchTitle);
    switchLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addWidget(switchRow);
    // Read by perform when an action starts; the switch is locked from then until the action ends.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_onePage = on; });

    column->addWidget(new Divider(this));

    m_print = new Tile(VIcons::print, AppColors::info, AppColors::infoBright, tr2(u"Print"_qs, u"طباعة"_qs),
                       tr2(u"Open the system print dialog"_qs, u"فتح حوار الطباعة من النظام"_qs), this);
    m_pdf =
        new Tile(VIcons::invoice, AppColors::danger, AppColors::dangerBright, tr2(u"Export PDF"_qs, u"تصدير PDF"_qs),
                 tr2(u"Save or share a PDF"_qs, u"حفظ أو مشاركة ملف PDF"_qs), this);
    m_xlsx = new Tile(
        VIcons::report, AppColors::accent, AppColors::accentBright, tr2(u"Export Excel"_qs, u"تصدير Excel"_qs),
        tr2(u".xlsx file that opens in Excel / Sheets"_qs, u"ملف xlsx يُفتح في Excel أو Google Sheets"_qs), this);
    m_print->setObjectName(QStringLiteral("contactExportPrint"));
    m_pdf->setObjectName(QStringLiteral("contactExportPdf"));
    m_xlsx->setObjectName(QStringLiteral("contactExportXlsx"));
    for (auto [tile, action] :
         {std::pair{m_print, Action::print}, std::pair{m_pdf, Action::pdf}, std::pair{m_xlsx, Action::xlsx}}) {
        column->addWidget(tile);
        // The init capture is needed because a structured binding cannot be captured by plain name
        // in C++17. The task run returns is dropped, so run has to handle its own errors and the
        // sheet's lifetime.
        connect(tile, &QAbstractButton::clicked, this, [this, action = action] { run(action); });
    }

    m_busyBar = new QProgressBar(this);
    m_busyBar->setObjectName(QStringLiteral("contactExportBusy"));
    // An empty range shows a moving bar, as the actions report no progress.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(AppSizes::progressMinHeight);
    m_busyBar->hide();
    column->addWidget(m_busyBar);
}

// Wakes a waiting caller even if the sheet is destroyed without its panel having sent closed.
// Finishing a second time has no effect.
ContactExportSheet::~ContactExportSheet()
{
    m_closed->finish();
}

ContactExportSheet *ContactExportSheet::open(QWidget *host, AppScope &scope, ContactBalanceSummary summary,
                                             Contact contact, std::optional<StatementPeriod> period,
                                             std::vector<StatementEntry> entries)
{
    auto *sheet = new ContactExportSheet(scope, std::move(summary), std::move(contact), std::move(period),
                                         std::move(entries), ResponsiveContext::isRtl(host));
    // Remembered for the failure message, which is shown on the host's window.
    sheet->m_window = host ? host->window() : nullptr;
    VSheet *panel = VSheet::open(host, sheet);
    // The sheet is the connection's context, so the handler cannot run once it is destroyed. The
    // flag is set before the promise finishes, so whoever resumes from the wait already finds the
    // sheet marked as dismissed.
    connect(panel, &VSheet::closed, sheet, [sheet] {
        sheet->m_dismissed = true;
        sheet->m_closed->finish();
    });
    return sheet;
}

QCoro::Task<void> ContactExportSheet::untilClosed()
{
    // The future is copied into the coroutine's own frame. The wait therefore does not depend on
    // the sheet, which may be destroyed before it resumes.
    const QFuture<void> closing = m_closed->future();
    co_await closing;
}

QString ContactExportSheet::title() const
{
    return m_title->text();
}

QAbstractButton *ContactExportSheet::tile(Action action) const
{
    switch (action) {
    case Action::print:
        return m_print;
    case Action::pdf:
        return m_pdf;
    // Leaves the switch for the return below it, so the function returns a tile on every path.
    case Action::xlsx:
        break;
    }
    return m_xlsx;
}

// Called with true before an action and with false after a failed one. The switch is disabled
// outright, so the one-page choice stays as it was when the action began.
void ContactExportSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_switch->setEnabled(!busy);
    for (Tile *tile : {m_print, m_pdf, m_xlsx}) {
        tile->setBusy(busy);
        // Taps are ignored while busy; the rows keep their colours, only the chevrons go.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    }
    m_busyBar->setVisible(busy);
    // The busy bar takes up height only while it is visible, so the layout has to ask for the size
    // again.
    updateGeometry();
}

QCoro::Task<void> ContactExportSheet::run(Action action)
{
    // The tiles' busy attribute stops only the mouse; a key press on a focused tile still comes
    // here and would start a second action.
    if (m_busy)
        co_return;
    // The sheet can be deleted during the wait below. The pointer turns null then, and is checked
    // before a member is used again.
    QPointer<ContactExportSheet> self(this);
    setBusy(true);
    // Filled in the catch block and shown after it, once it is known that there is still a sheet
    // to tell it on.
    std::optional<QString> failure;
    try {
        auto performed = perform(action);
        co_await performed;
    } catch (const std::exception &error) {
        failure = ResponsiveContext::failureText(self, error);
    }
    // Dismissed while the action ran: what it did stands, there is no sheet left to tell it on.
    if (!self || m_dismissed)
        co_return;
    if (!failure) {
        // The sheet stays busy while it closes, so no further action can start from it.
        VSheet::closeHolding(this);
        co_return;
    }
    // Shown on the window that opened the sheet, or on the sheet's own window if that one is gone.
    VSnackBar::show(m_window ? m_window.data() : window(), tr2(u"Export failed: "_qs, u"تعذّر التصدير: "_qs) + *failure,
                    VSnackBarKind::error);
    // Unlocks the sheet with the one-page choice unchanged, so the same action can be tried again.
    setBusy(false);
}

// Exceptions are not caught here; they pass through the awaited task to run. After a wait the code
// uses only its locals and the service, not the sheet's members, so a PDF that has been built is
// still shared if the sheet has gone meanwhile.
QCoro::Task<void> ContactExportSheet::perform(Action action)
{
    ContactStatementExportService &service = m_scope.service<ContactStatementExportService>();
    // A stub of ali gives statement-ali for the print job, statement-ali.pdf and
    // statement-ali.xlsx for the files.
    const QString name = u"statement-"_qs + m_stub;
    switch (action) {
    case Action::print: {
        // Lives in the coroutine's frame, so it stays valid until the printing has been awaited.
        const StatementPdfDocument document =
            service.layOutPdf(m_summary, m_contact, m_period, m_entries, m_onePage, m_rtl);
        auto printing = service.printPdf(document, name);
        co_await printing;
        co_return;
    }
    case Action::pdf: {
        auto building = service.buildPdf(m_summary, m_contact, m_period, m_entries, m_onePage, m_rtl);
        QByteArray bytes = co_await building;
        auto sharing = service.sharePdf(std::move(bytes), name + u".pdf"_qs);
        co_await sharing;
        co_return;
    }
    case Action::xlsx: {
        // Built at once, without a wait. The one-page choice is not passed on, so it has no effect
        // on the Excel file.
        QByteArray bytes = service.buildXlsx(m_summary, m_contact, m_period, m_entries, m_rtl);
        auto sharing = service.shareXlsx(std::move(bytes), name + u".xlsx"_qs);
        co_await sharing;
        co_return;
    }
    }
}

QSize ContactExportSheet::sizeHint() const
{
    // The panel asks for a size, not a height for its width: answer for the width it gave.
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

void ContactExportSheet::resizeEvent(QResizeEvent *event)
{
    // sizeHint follows the width alone. Answering changes of height too would ask for a new layout
    // after each one that only applied the hint.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    QWidget::resizeEvent(event);
}
