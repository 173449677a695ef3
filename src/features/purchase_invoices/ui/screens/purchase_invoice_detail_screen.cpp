/*
 * Shows one stored purchase invoice and offers the actions its status allows. The record page runs
 * the read and asks for the drawing; the invoice read is kept in a member from which the whole
 * body is built anew each time. Refreshing and approving go through the detail actions service,
 * each behind its own flag against a second run, and report failures in a snack bar. Printing
 * reads the invoice again, while approving and returning start from the one on screen. After a
 * wait, work on the screen continues only if it still exists.
 */
#include "features/purchase_invoices/ui/screens/purchase_invoice_detail_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/pos/ui/widgets/interface_messages.h"
#include "features/pos/ui/widgets/print_dialog.h"
#include "features/purchase_invoices/data/purchase_invoice_records.h"
#include "features/purchase_invoices/providers/purchase_invoice_receipt.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_return_badge.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_status_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int piDetailWidth = 760;
const QColor piDetailGreen(0x22, 0xC5, 0x5E);
// Orange 600, the colour of the return button.
const QColor piDetailOrange(0xFB, 0x8C, 0x00);

QFrame *piDetailDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The border is switched off so that the line is just its one pixel of background colour.
    line->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(parent).mode.border.name()));
    return line;
}

// Takes a light and a dark colour together, so the text does not depend on the theme in force when
// it is made.
VText *piDetailMuted(const QString &text, const AppTypeMetrics &metrics, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(metrics, {}), parent);
    label->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    return label;
}

// The label stretched at the start, muted; the value after it, large and bold when emphasised.
QWidget *piDetailKeyValue(const QString &label, const QString &value, bool emphasised, const QString &name,
                          QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    // The stretch of 1 gives the label the spare width and pushes the value to the far end.
    layout->addWidget(piDetailMuted(label, AppTypeScale::bodyMedium, row), 1);
    auto *text = new VText(value,
                           emphasised ? AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700)
                                      : AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}),
                           row);
    text->setObjectName(name);
    // Trailing follows the layout direction, so the value sits right in English and left in
    // Arabic.
    text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(text);
    return row;
}

VCard *piDetailCard(QWidget *content, const QString &name, QWidget *parent)
{
    auto *card = new VCard(content, parent);
    card->setObjectName(name);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

} // namespace

// Sets up the bar and the record page, starts the first read from local storage, and leaves the
// question of fetching from the server until the event loop runs.
PurchaseInvoiceDetailScreen::PurchaseInvoiceDetailScreen(AppScope &scope, QString invoiceId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(invoiceId)),
      m_page(new VRecordPage(QStringLiteral("purchaseInvoiceDetail"), {VShimmerType::list, 6, true}, this)),
      m_refresh(new VButton(QString(), VButtonVariant::ghost, VButtonSize::sm, this))
{
    setObjectName(QStringLiteral("purchaseInvoiceDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Purchase Invoices"_qs, u"فواتير المشتريات"_qs),
                                    u"purchaseInvoiceDetailBack"_qs, u"purchaseInvoiceDetailTitle"_qs);
    m_refresh->setObjectName(QStringLiteral("purchaseInvoiceDetailRefresh"));
    m_refresh->setDsIcon(VIcons::sync);
    m_refresh->setToolTip(u"Refresh"_qs);
    m_refresh->setAccessibleName(u"Refresh"_qs);
    bar.row->addWidget(m_refresh);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    // Reloading from the page takes the same path as the first read below.
    m_page->setOnReload([this] { reload(); });
    // The row, its lines, and the names and supplier the lines and the printout show.
    m_page->follow(scope.appDatabase(), {u"purchase_invoices"_qs, u"purchase_invoice_items"_qs, u"products"_qs,
                                         u"product_variants"_qs, u"contacts"_qs});
    // Called for its side effect too: this is where the refresh button gets its press handler.
    showRefreshing();
    reload();
    QPointer<PurchaseInvoiceDetailScreen> self(this);
    // A delay of 0 runs this once control is back in the event loop, after the constructor has
    // finished. Passing this as the context cancels the timer if the screen is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refreshIfNeeded();
    });
}

PurchaseInvoiceDetailScreen::~PurchaseInvoiceDetailScreen() = default;

QString PurchaseInvoiceDetailScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

PurchaseInvoiceStatusChip *PurchaseInvoiceDetailScreen::statusChip() const
{
    // m_chip is reset only in showInvoice(), so while the page shows something else it may still
    // point at an earlier body's chip; the view test keeps that from being handed out.
    return view() == View::shown ? m_chip : nullptr;
}

PurchaseInvoiceReturnBadge *PurchaseInvoiceDetailScreen::returnBadge() const
{
    // Null also for a shown invoice whose return status has no badge.
    return view() == View::shown ? m_badge : nullptr;
}

QList<VButton *> PurchaseInvoiceDetailScreen::actionButtons() const
{
    // Outside the shown view the list comes back empty, for the same reason as with the chip.
    return view() == View::shown ? m_buttons : QList<VButton *>{};
}

void PurchaseInvoiceDetailScreen::reload()
{
    load();
}

// Not a coroutine itself: it passes on the task of the page's read. The page gets m_shown, the
// step that reads the invoice and the step that draws it.
QCoro::Task<void> PurchaseInvoiceDetailScreen::load()
{
    return m_page->read(
        m_shown, [this] { return m_scope.service<PurchaseInvoiceDetailActions>().read(m_id); },
        [this] { showInvoice(); });
}

void PurchaseInvoiceDetailScreen::showInvoice()
{
    // Cleared before the new body is built: the badge is set only when there is one to show, and
    // the buttons are appended, so old pointers would otherwise remain.
    m_chip = nullptr;
    m_badge = nullptr;
    m_buttons.clear();
    // The read gave no invoice for this id, which gets its own message and is not treated as an
    // error.
    if (!m_shown) {
        m_page->showMissing(u"purchaseInvoiceDetailMissing"_qs, tr(u"No data available"_qs, u"لا توجد بيانات"_qs),
                            VIcons::invoice);
        return;
    }
    m_page->showRecord(buildInvoice(*m_shown));
}

// Builds the body from top to bottom: header, lines, totals, notes if there are some, actions. It
// sets m_chip, m_badge and m_buttons on the way, so it relies on showInvoice() having cleared
// them.
QWidget *PurchaseInvoiceDetailScreen::buildInvoice(const PurchaseInvoiceDetail &detail)
{
    const PurchaseInvoice &invoice = detail.invoice;
    VFormColumn page =
        buildFormColumn(this, u"purchaseInvoiceDetailScroll"_qs, u"purchaseInvoiceDetailBody"_qs, piDetailWidth, 12);
    // The cards belong to the form inside the scroll area, while the scroll area is what is
    // returned to the page.
    QWidget *body = page.form;
    QVBoxLayout *column = page.fields;

    // The header: number, status and return mark; the date; the pending mark.
    {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *number = new VText(invoice.invoiceNumber,
                                 AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(700), content);
        number->setObjectName(QStringLiteral("purchaseInvoiceDetailNumber"));
        number->setMaxLines(1);
        number->setOverflow(Qt::ElideRight);
        // The number takes the spare width and is cut with an ellipsis, so a long one does not
        // push the chip and the badge out of the row.
        top->addWidget(number, 1);
        m_chip = new PurchaseInvoiceStatusChip(invoice.status, content);
        top->addWidget(m_chip, 0, Qt::AlignVCenter);
        // The badge class decides which return statuses deserve a mark; for the others m_badge
        // stays null.
        if (PurchaseInvoiceReturnBadge::shows(invoice.returnStatus)) {
            m_badge = new PurchaseInvoiceReturnBadge(invoice.returnStatus, content);
            top->addWidget(m_badge, 0, Qt::AlignVCenter);
        }
        rows->addLayout(top);
        rows->addWidget(piDetailKeyValue(tr(u"Date"_qs, u"التاريخ"_qs), Formatters::date(invoice.invoiceDate), false,
                                         u"purchaseInvoiceDetailDate"_qs, content));
        // Marks an invoice stored here whose synced flag is not set yet.
        if (!invoice.synced) {
            auto *pending = new QWidget(content);
            pending->setObjectName(QStringLiteral("purchaseInvoiceDetailPending"));
            auto *line = new QHBoxLayout(pending);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            const QColor tertiary = AppTheme::of(this).colorScheme.tertiary;
            auto *icon = new QLabel(pending);
            // The pixmap is painted in the current theme's colour, whereas the words beside it are
            // given a colour for each theme.
            icon->setPixmap(VIcon::toPixmap(VIcons::alert, 16, tertiary, devicePixelRatioF()));
            line->addWidget(icon);
            auto *words =
                new VText(u"Pending sync"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), pending);
            words->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.tertiary,
                                  AppTheme::of(Brightness::Dark).colorScheme.tertiary);
            line->addWidget(words, 1);
            rows->addWidget(pending);
        }
        column->addWidget(piDetailCard(content, u"purchaseInvoiceDetailHeader"_qs, body));
    }

    column->addWidget(buildLines(detail, body));
    column->addWidget(buildTotals(invoice, body));

    // Both missing and empty notes leave the card out.
    if (invoice.notes && !invoice.notes->isEmpty()) {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        rows->addWidget(new VText(tr(u"Notes"_qs, u"ملاحظات"_qs),
                                  AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), content));
        auto *notes = new VText(*invoice.notes, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), content);
        notes->setObjectName(QStringLiteral("purchaseInvoiceDetailNotesText"));
        rows->addWidget(notes);
        column->addWidget(piDetailCard(content, u"purchaseInvoiceDetailNotes"_qs, body));
    }

    column->addWidget(buildActions(invoice, body));
    column->addSpacing(48);
    column->addStretch(1);
    return page.scroll;
}

// Builds the card with the invoice's lines, or a notice with a refresh button when there are none.
// Both forms carry the same object name, so the card is found in either case.
QWidget *PurchaseInvoiceDetailScreen::buildLines(const PurchaseInvoiceDetail &detail, QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    if (detail.lines.empty()) {
        auto *icon = new QLabel(content);
        icon->setPixmap(VIcon::toPixmap(VIcons::folder, 40, AppTheme::of(this).mode.text2, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        rows->addWidget(icon);
        auto *empty =
            piDetailMuted(tr(u"No data available"_qs, u"لا توجد بيانات"_qs), AppTypeScale::bodyMedium, content);
        empty->setObjectName(QStringLiteral("purchaseInvoiceDetailNoLines"));
        empty->setAlignment(Qt::AlignCenter);
        rows->addWidget(empty);
        auto *again = new VButton(u"Refresh from server"_qs, VButtonVariant::ghost, VButtonSize::sm, content);
        again->setObjectName(QStringLiteral("purchaseInvoiceDetailRefreshLines"));
        again->setDsIcon(VIcons::sync);
        // Runs the same refresh as the bar's button, so the two share one lock and cannot fetch at
        // the same time.
        again->setOnPressed([this] { forceRefresh(); });
        rows->addWidget(again, 0, Qt::AlignHCenter);
        return piDetailCard(content, u"purchaseInvoiceDetailLines"_qs, parent);
    }
    rows->addWidget(
        new VText(u"البنود"_qs, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), content));
    rows->addWidget(piDetailDivider(content));
    // Read once for the whole list; a change of direction builds the body again through
    // changeEvent().
    const bool rtl = ResponsiveContext::isRtl(this);
    for (const PurchaseInvoiceDetailLine &line : detail.lines) {
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("purchaseInvoiceDetailLine"));
        auto *across = new QHBoxLayout(row);
        across->setContentsMargins(0, 2, 0, 2);
        across->setSpacing(12);
        auto *names = new QVBoxLayout;
        names->setSpacing(3);
        auto *name =
            new VText(line.productName, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600), row);
        name->setObjectName(QStringLiteral("purchaseInvoiceDetailLineName"));
        name->setMaxLines(2);
        name->setOverflow(Qt::ElideRight);
        names->addWidget(name);
        // A line without a variant, or with an empty variant name, gets no tag.
        if (line.variantName && !line.variantName->isEmpty()) {
            // A name in Latin letters keeps its order in an Arabic layout ("100 ml", not "ml 100").
            const QString variant = DataText::direction(*line.variantName) == Qt::LeftToRight
                                        ? u"\u200E"_qs + *line.variantName
                                        : *line.variantName;
            auto *tag = new VStatusBadge(variant, VBadgeStatus::draft, VBadgeVariant::def, row);
            tag->setObjectName(QStringLiteral("purchaseInvoiceDetailLineVariant"));
            names->addWidget(tag, 0, Qt::AlignLeading);
        }
        // Quantity and price are formatted differently: the quantity as a plain number, the price
        // as an amount. A quantity of 2.75 therefore stands before the "×" as a number, not as
        // money.
        auto *figures =
            piDetailMuted(NumberText::write(line.item.quantity) + u" × "_qs + Formatters::amount(line.item.unitPrice),
                          AppTypeScale::bodySmall, row);
        figures->setObjectName(QStringLiteral("purchaseInvoiceDetailLineFigures"));
        // Quantity and price read left to right in both languages, at the start of the column.
        figures->setLayoutDirection(Qt::LeftToRight);
        // The text itself is set left to right, so a leading alignment would mean left even in
        // Arabic. The side is therefore chosen from the screen's direction, and AlignAbsolute
        // keeps Qt from mirroring it.
        figures->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        names->addWidget(figures);
        across->addLayout(names, 1);
        // The stored total is shown, not quantity times price, which can differ once tax or a
        // discount is involved.
        auto *total = new VText(Formatters::amount(line.item.total),
                                AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(700), row);
        total->setObjectName(QStringLiteral("purchaseInvoiceDetailLineTotal"));
        total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        across->addWidget(total, 0, Qt::AlignVCenter);
        rows->addWidget(row);
    }
    return piDetailCard(content, u"purchaseInvoiceDetailLines"_qs, parent);
}

// Shows the figures stored with the invoice; what remains is the one value worked out here.
QWidget *PurchaseInvoiceDetailScreen::buildTotals(const PurchaseInvoice &invoice, QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    rows->addWidget(piDetailKeyValue(tr(u"Subtotal"_qs, u"المجموع الفرعي"_qs), Formatters::amount(invoice.subtotal),
                                     false, u"purchaseInvoiceDetailSubtotal"_qs, content));
    rows->addWidget(piDetailKeyValue(tr(u"Tax"_qs, u"الضرائب"_qs), Formatters::amount(invoice.taxAmount), false,
                                     u"purchaseInvoiceDetailTax"_qs, content));
    // An invoice without a discount gets no row for it, while tax is listed even at 0.
    if (invoice.discount > 0)
        rows->addWidget(piDetailKeyValue(tr(u"Discount"_qs, u"الخصم"_qs), Formatters::amount(invoice.discount), false,
                                         u"purchaseInvoiceDetailDiscount"_qs, content));
    rows->addWidget(piDetailDivider(content));
    rows->addWidget(piDetailKeyValue(tr(u"Total"_qs, u"الإجمالي"_qs), Formatters::amount(invoice.total), true,
                                     u"purchaseInvoiceDetailTotal"_qs, content));
    rows->addWidget(piDetailKeyValue(tr(u"Paid"_qs, u"مدفوع"_qs), Formatters::amount(invoice.paidAmount), false,
                                     u"purchaseInvoiceDetailPaid"_qs, content));
    // A total of 100 with 40 paid leaves 60, shown large and bold; fully paid leaves 0 in the
    // plain style. The value is not held at 0, so paying 120 would show -20.
    const double remaining = invoice.total - invoice.paidAmount;
    rows->addWidget(piDetailKeyValue(tr(u"Remaining Amount"_qs, u"المبلغ المتبقي"_qs), Formatters::amount(remaining),
                                     remaining > 0, u"purchaseInvoiceDetailRemaining"_qs, content));
    return piDetailCard(content, u"purchaseInvoiceDetailTotals"_qs, parent);
}

// Chooses the buttons by status: an approved invoice can be printed and, unless fully returned,
// returned; a draft can be approved. With another status the bar stays empty.
QWidget *PurchaseInvoiceDetailScreen::buildActions(const PurchaseInvoice &invoice, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("purchaseInvoiceDetailActions"));
    auto *wrap = new VWrapLayout(bar, 8, 8);
    wrap->setContentsMargins(0, 4, 0, 0);
    // Makes one button, places it in the wrapping row and records it for actionButtons(). It
    // captures locals by reference and is used only within this function; the press handlers
    // capture the screen instead.
    auto button = [&](const QString &text, VButtonVariant variant, VIconData icon, const QString &name,
                      std::optional<QColor> color, std::function<void()> onPressed) {
        auto *b = new VButton(text, variant, VButtonSize::md, bar);
        b->setObjectName(name);
        b->setDsIcon(icon);
        b->setColor(color);
        b->setOnPressed(std::move(onPressed));
        wrap->addWidget(b);
        m_buttons << b;
    };
    const bool approved = invoice.status == PurchaseInvoiceStatus::approved;
    // Any return status other than full keeps the button, so a return can still be made for what
    // is left.
    if (approved && invoice.returnStatus != PurchaseInvoiceReturnStatus::full)
        button(u"إنشاء مرتجع مشتريات"_qs, VButtonVariant::primary, VIcons::exchange, u"purchaseInvoiceReturn"_qs,
               piDetailOrange, [this] { openReturn(); });
    if (approved)
        button(u"طباعة"_qs, VButtonVariant::outlined, VIcons::print, u"purchaseInvoicePrint"_qs, std::nullopt,
               [this] { print(); });
    if (invoice.status == PurchaseInvoiceStatus::draft)
        button(tr(u"Approve"_qs, u"اعتماد"_qs), VButtonVariant::outlined, VIcons::check, u"purchaseInvoiceApprove"_qs,
               piDetailGreen, [this] { approve(); });
    return bar;
}

void PurchaseInvoiceDetailScreen::showRefreshing()
{
    m_refresh->setLoading(m_refreshing);
    // An empty function takes the place of the handler during a refresh, and the handler is put
    // back once the flag is cleared and this runs again.
    m_refresh->setOnPressed(m_refreshing ? std::function<void()>() : [this] { forceRefresh(); });
}

// Fetches from the server without being asked when the invoice has no lines stored here, so that
// the page does not stay empty. It runs once, shortly after construction.
QCoro::Task<void> PurchaseInvoiceDetailScreen::refreshIfNeeded()
{
    QPointer<PurchaseInvoiceDetailScreen> self(this);
    // Starts as true so that a failed check does not set off a refresh.
    bool hasLines = true;
    try {
        auto reading = m_scope.service<PurchaseInvoiceDetailActions>().hasLines(m_id);
        hasLines = co_await reading;
    } catch (...) {
        // Unreadable here: the page says so itself; the user may still refresh.
    }
    // forceRefresh() uses the screen's members at once, so the screen must still exist before it
    // is called.
    if (self && !hasLines) {
        auto refreshing = forceRefresh();
        co_await refreshing;
    }
}

// Fetches the invoice anew through the service, one run at a time. It does not redraw the page
// itself; the page follows the tables named in the constructor.
QCoro::Task<void> PurchaseInvoiceDetailScreen::forceRefresh()
{
    // The button in the empty lines card and refreshIfNeeded() also come here without passing the
    // locked bar button, so the flag has to be tested.
    if (m_refreshing)
        co_return;
    QPointer<PurchaseInvoiceDetailScreen> self(this);
    // Set before the first wait, so a second call made meanwhile returns at once.
    m_refreshing = true;
    showRefreshing();
    std::optional<QString> failure;
    // The actions belong to the scope, which outlives this screen.
    PurchaseInvoiceDetailActions &actions = m_scope.service<PurchaseInvoiceDetailActions>();
    try {
        auto refreshing = actions.refresh(m_id);
        co_await refreshing;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // A failure is dropped together with the screen, as there is nowhere left to show it.
    if (!self)
        co_return;
    if (failure)
        VSnackBar::show(this, u"Refresh failed: "_qs + *failure, VSnackBarKind::error);
    // Reached after both success and failure, so the button does not stay locked.
    m_refreshing = false;
    showRefreshing();
}

// Approves a draft after the user confirms. It needs the invoice's server id, and m_approving
// covers the whole stretch from the question to the service's answer.
QCoro::Task<void> PurchaseInvoiceDetailScreen::approve()
{
    if (!m_shown || m_approving)
        co_return;
    // Copied because m_shown can be replaced by a new read while the dialog or the request is
    // waiting; the invoice approved is then still the one the user was asked about.
    const PurchaseInvoice invoice = m_shown->invoice;
    // Approval is sent with the server's id, which an invoice not yet synchronised lacks. The
    // message asks the user to wait and synchronise first, and the check also allows the
    // dereference further down.
    if (!invoice.serverId || invoice.serverId->isEmpty()) {
        VSnackBar::show(this, u"الفاتورة لم تُزامَن مع السيرفر بعد — يرجى الانتظار ومحاولة المزامنة أولاً"_qs,
                        VSnackBarKind::normal, std::chrono::seconds(4));
        co_return;
    }
    QPointer<PurchaseInvoiceDetailScreen> self(this);
    // Set before the dialog opens, so a second press cannot bring up a second question.
    m_approving = true;
    VConfirmOptions options;
    options.confirmLabel = u"اعتماد"_qs;
    options.cancelLabel = u"إلغاء"_qs;
    // The question warns that approval makes an accounting entry and updates the stock, and that
    // only a return can undo it.
    auto asking =
        VConfirmDialog::show(this, u"سيتم إنشاء قيد محاسبي وتحديث المخزون. لا يمكن التراجع إلا عبر الإرجاع."_qs,
                             u"اعتماد الفاتورة"_qs, options);
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        // Without this reset a cancelled question would block approval for as long as the screen
        // lives.
        m_approving = false;
        co_return;
    }
    PurchaseInvoiceDetailActions &actions = m_scope.service<PurchaseInvoiceDetailActions>();
    std::optional<QString> failure;
    try {
        // Takes both ids: the local one and the server's.
        auto approving = actions.approve(invoice.id, *invoice.serverId);
        co_await approving;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // Cleared before the result is shown, so approval can be tried again after a failure.
    m_approving = false;
    if (failure) {
        VSnackBar::show(this, u"فشل الاعتماد: "_qs + *failure, VSnackBarKind::error);
        co_return;
    }
    // The bar's pointer is tested before it is coloured, as show() may return none.
    if (VSnackBar *bar =
            VSnackBar::show(this, u"تم اعتماد الفاتورة"_qs, VSnackBarKind::normal, std::chrono::seconds(4)))
        bar->setFill(piDetailGreen);
}

// Reads the invoice, turns it into a receipt and opens the print dialog with it. A failed read is
// reported and opens nothing.
QCoro::Task<void> PurchaseInvoiceDetailScreen::print()
{
    QPointer<PurchaseInvoiceDetailScreen> self(this);
    std::optional<PurchaseInvoiceDetail> detail;
    try {
        // Read afresh: the printout holds the lines and names as stored now.
        auto reading = m_scope.service<PurchaseInvoiceDetailActions>().read(m_id);
        detail = co_await reading;
    } catch (...) {
        if (self)
            VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::currentFailure(self),
                            VSnackBarKind::error);
        co_return;
    }
    // Also ends quietly when the read succeeds but finds no invoice for the id.
    if (!self || !detail)
        co_return;
    const AppLocalizations &messages = InterfaceMessages::of(this);
    // The captions and the English flag come from the same messages object, so the heading matches
    // the language of the other captions; the direction is taken from the screen.
    const ReceiptData receipt = PurchaseInvoiceReceipt::build(*detail, ReceiptLabels::fromL10n(messages),
                                                              ResponsiveContext::isRtl(this), messages.isEnglish());
    PrintDialog::open(this, m_scope, receipt);
}

// Opens the return form for the shown invoice, passing its local id, not the server's. Nothing of
// the screen is used after the wait, so no guard pointer is needed.
QCoro::Task<void> PurchaseInvoiceDetailScreen::openReturn()
{
    Router *router = Router::of(this);
    if (!router || !m_shown)
        co_return;
    auto opening = router->pushNamed(u"purchase-return-create"_qs, {}, {},
                                     QVariantMap{{u"purchase_invoice_id"_qs, m_shown->invoice.id}});
    co_await opening;
}

void PurchaseInvoiceDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts and alignments were fixed when the body was built, so it is built again from m_shown
    // without another read. In other views there is no invoice body to rebuild.
    if (event->type() == QEvent::LayoutDirectionChange && view() == View::shown)
        showInvoice();
}
