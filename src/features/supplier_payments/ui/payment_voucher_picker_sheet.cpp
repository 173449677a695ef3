/*
 * Lists a supplier's open invoices with what is left to pay on each, and starts a payment on one
 * of them or a prepayment without an invoice. A watch on both tables reruns openInvoices and
 * passes the result to showInvoices, which rebuilds the rows. Taps end in record(), which opens
 * the payment sheet, keeps its result in m_recorded and closes this sheet.
 * showPaymentVoucherPickerSheet, waiting for that close, then completes with m_recorded.
 */
#include "features/supplier_payments/ui/payment_voucher_picker_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr VSheet::DragRange voucherPickerHeights{0.5, 0.75, 0.95};
const QColor unpaidRed(0xFFEF4444);
const QColor partAmber(0xFFF59E0B);
const QColor lateRed(0xFFDC2626);
const QColor paidGreen(0xFF22C55E);
// Left to pay below a cent is nothing left.
constexpr double nothingLeft = 0.01;

struct StatusLook
{
    QString text;
    QColor color;
};

// A status without a case of its own is shown as its raw text in the primary colour, so the badge
// is not blank unless the status is.
StatusLook statusLook(const QString &status, const QColor &primary)
{
    if (status == u"approved")
        return {u"غير مدفوعة"_qs, unpaidRed};
    if (status == u"partial_paid")
        return {u"مدفوعة جزئياً"_qs, partAmber};
    if (status == u"overdue")
        return {u"متأخرة"_qs, lateRed};
    return {status, primary};
}

QWidget *moneyCell(const QString &caption, double value, const QColor &color, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    cell->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha in the colour's name; the default format would drop it and paint a
    // solid block instead of a tint.
    cell->setStyleSheet(QStringLiteral("QWidget { background: %1; border-radius: 8px; }")
                            .arg(AppColors::withOpacity(color, 0.08).name(QColor::HexArgb)));
    auto *label = new VText(caption, AppTextStyle::sans(11, 500, color), cell);
    column->addWidget(label);
    auto *amount = new VText(QString::number(value, 'f', 2), AppTextStyle::mono(13, 700, color), cell);
    amount->setMaxLines(1);
    column->addWidget(amount);
    return cell;
}

} // namespace

std::vector<OpenSupplierInvoice> PaymentVoucherPickerSheet::openInvoices(SqlConnection &c, const QString &supplierId)
{
    // Must come before the sums below, which name supplier_payments and would fail if the table
    // did not exist yet.
    SupplierPaymentRepository::ensureTable(c);
    // A first, coarse pass: it compares the total with paid_amount alone. Invoices fully covered
    // by unsent payments still get through and are dropped in the loop.
    const std::vector<PurchaseInvoice> rows = c.select<PurchaseInvoicesTable>(
        u"supplier_id = ? AND deleted_at IS NULL AND status NOT IN ('draft', 'cancelled', 'paid') AND "
        "total > paid_amount"_qs,
        {supplierId}, u"invoice_date DESC"_qs);
    std::vector<OpenSupplierInvoice> open;
    for (const PurchaseInvoice &invoice : rows) {
        // COALESCE turns the NULL that SUM gives over no rows into 0, so an invoice without unsent
        // payments keeps its full difference.
        const std::optional<SqlRow> unsent =
            c.selectFirst(u"SELECT COALESCE(SUM(amount), 0) AS unsent FROM supplier_payments "
                          "WHERE purchase_invoice_id = ? AND synced = 0 AND deleted_at IS NULL"_qs,
                          {invoice.id});
        // With a total of 1000, 400 paid and 250 unsent, 350 remains. With 700 unsent the
        // difference is -100, which is raised to 0 so that a negative remainder never leaves this
        // function.
        const double remaining =
            std::max(0.0, invoice.total - invoice.paidAmount - (unsent ? unsent->real(u"unsent") : 0.0));
        // Drops what rounding leaves over: a remainder of 0.004 is below the limit, so the invoice
        // counts as settled.
        if (remaining >= nothingLeft)
            open.push_back({invoice, remaining});
    }
    return open;
}

// Builds the fixed parts of the sheet in order from top to bottom: header, scrolling list, loading
// bar, empty state and prepayment card. The invoice rows come later, from the watch.
PaymentVoucherPickerSheet::PaymentVoucherPickerSheet(AppScope &scope, QString supplierId,
                                                     std::optional<QString> supplierName, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_supplierId(std::move(supplierId))
{
    setObjectName(QStringLiteral("paymentVoucherPicker"));
    const AppTheme &theme = AppTheme::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    outer->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(VIcon::toIcon(VIcons::invoice, theme.colorScheme.primary).pixmap(22, 22));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new VText(u"سند صرف — اختر الفاتورة"_qs,
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), this);
    title->setObjectName(QStringLiteral("paymentVoucherPickerTitle"));
    titles->addWidget(title);
    if (supplierName && !supplierName->isEmpty()) {
        auto *name = new VText(*supplierName, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
        name->setThemedColor(theme.mode.text2, theme.mode.text2);
        titles->addWidget(name);
    }
    header->addLayout(titles, 1);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    // This stretch stays the last item of the layout. It pushes the rows to the top, and
    // showInvoices counts on it when it clears and refills the list.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    m_loading = new QProgressBar(this);
    // An empty range makes the bar run without a percentage, as the length of the read is not
    // known.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumHeight(3);
    outer->addWidget(m_loading);

    m_empty = new VEmptyState(u"لا توجد فواتير مفتوحة"_qs, this);
    m_empty->setObjectName(QStringLiteral("paymentVoucherPickerEmpty"));
    m_empty->setMessage(u"جميع فواتير هذا المورد مسدّدة. يمكنك تسجيل دفعة مقدّمة من الأسفل."_qs);
    m_empty->setDsIcon(VIcons::check);
    m_empty->setTone(VEmptyTone::neutral);
    m_empty->setCompact(true);
    // Hidden until a result is in, otherwise the sheet would claim that all invoices are settled
    // while they are still being read.
    m_empty->hide();
    outer->addWidget(m_empty);

    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *wallet = new QLabel(row);
        wallet->setPixmap(VIcon::toIcon(VIcons::cash, theme.colorScheme.primary).pixmap(20, 20));
        line->addWidget(wallet);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new VText(u"دفعة مقدّمة بدون فاتورة"_qs,
                                   AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600), row));
        auto *hint = new VText(u"ستُسجَّل كرصيد دائن على المورد تُخصم من أول فاتورة قادمة"_qs,
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), row);
        hint->setThemedColor(theme.mode.text2, theme.mode.text2);
        texts->addWidget(hint);
        line->addLayout(texts, 1);
        auto *forward = new QLabel(row);
        // The chevron points the way the text runs, to the left in a right-to-left layout. The
        // direction is read once, when the sheet is built.
        forward->setPixmap(
            VIcon::toIcon(layoutDirection() == Qt::RightToLeft ? VIcons::chevLeft : VIcons::chevRight, theme.mode.text2)
                .pixmap(18, 18));
        line->addWidget(forward);
        auto *card = new VCard(row, this);
        card->setObjectName(QStringLiteral("paymentVoucherPrepayment"));
        card->setBorderColor(AppColors::withOpacity(theme.colorScheme.primary, 0.3));
        // The task returned is dropped; a QCoro task starts at once and runs on without its
        // handle.
        card->setOnTap([this] { payInAdvance(); });
        outer->addWidget(card);
    }

    // Started last, when the widgets showInvoices touches exist. Both tables are watched because
    // an unsent payment lowers the remainder without any change to the invoice's own row. The
    // reader captures the supplier id by value and so does not depend on the widget.
    m_watch = scope.appDatabase().watch<std::vector<OpenSupplierInvoice>>(
        {u"purchase_invoices"_qs, u"supplier_payments"_qs},
        [supplier = m_supplierId](SqlConnection &c) { return openInvoices(c, supplier); },
        [this](const std::vector<OpenSupplierInvoice> &invoices) { showInvoices(invoices); });
}

PaymentVoucherPickerSheet::~PaymentVoucherPickerSheet() = default;

// Replaces the whole list on every result instead of comparing it with the old one. The first call
// also ends the loading state.
void PaymentVoucherPickerSheet::showInvoices(std::vector<OpenSupplierInvoice> invoices)
{
    m_invoices = std::move(invoices);
    m_loaded = true;
    m_loading->hide();
    // Stops at one item, the stretch. Deleting a layout item does not delete its widget, so the
    // two are deleted separately, the widget first while the item can still name it.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Inserting at i keeps the query's order and leaves the stretch behind the last row.
    for (std::size_t i = 0; i < m_invoices.size(); ++i)
        m_rows->insertWidget(int(i), invoiceRow(m_invoices[i]));
    m_empty->setVisible(m_invoices.empty());
}

// Builds one invoice's card: number, date and status on top, three amounts below them, then the
// pay button. The card is made without a parent and gets one when showInvoices inserts it into the
// layout.
QWidget *PaymentVoucherPickerSheet::invoiceRow(const OpenSupplierInvoice &open)
{
    const AppTheme &theme = AppTheme::of(this);
    const PurchaseInvoice &invoice = open.invoice;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *number = new VText(invoice.invoiceNumber, AppTextStyle::mono(14, 700, theme.mode.text), content);
    number->setObjectName(QStringLiteral("paymentVoucherInvoiceNumber"));
    top->addWidget(number);
    auto *date = new VText(Formatters::date(invoice.invoiceDate),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    date->setThemedColor(theme.mode.text2, theme.mode.text2);
    top->addWidget(date);
    top->addStretch(1);
    const StatusLook look = statusLook(invoice.status, theme.colorScheme.primary);
    auto *badge = new QLabel(look.text, content);
    badge->setObjectName(QStringLiteral("paymentVoucherInvoiceStatus"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; "
                                        "font-weight: 600; }")
                             .arg(look.color.name(), AppColors::withOpacity(look.color, 0.12).name(QColor::HexArgb)));
    top->addWidget(badge);
    column->addLayout(top);

    auto *cells = new QHBoxLayout;
    cells->setSpacing(6);
    cells->addWidget(moneyCell(u"الإجمالي"_qs, invoice.total, theme.colorScheme.primary, content), 1);
    cells->addWidget(moneyCell(u"المدفوع"_qs, invoice.paidAmount, paidGreen, content), 1);
    // Can be less than total minus paid, since unsent payments are taken off here but are not in
    // the paid cell: 1000 and 400 may stand beside 350 when 250 is unsent.
    cells->addWidget(moneyCell(u"المتبقي"_qs, open.remaining, unpaidRed, content), 1);
    column->addLayout(cells);

    auto *payRow = new QWidget;
    auto *payLine = new QHBoxLayout(payRow);
    payLine->setContentsMargins(0, 0, 0, 0);
    auto *payIcon = new QLabel(payRow);
    payIcon->setPixmap(VIcon::toIcon(VIcons::cash, theme.colorScheme.primary).pixmap(18, 18));
    payLine->addWidget(payIcon);
    auto *payText = new VText(u"ادفع هذه الفاتورة — "_qs + Formatters::amount(open.remaining),
                              AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), payRow);
    payText->setThemedColor(theme.colorScheme.primary, theme.colorScheme.primary);
    payLine->addWidget(payText, 1);
    auto *pay = new VCard(payRow, content);
    pay->setObjectName(QStringLiteral("paymentVoucherPayInvoice"));
    pay->setPadding(QMargins(12, 8, 12, 8));
    // Captures a copy of the invoice. A reference would dangle once the next result replaces
    // m_invoices.
    pay->setOnTap([this, open] { payInvoice(open); });
    column->addWidget(pay);

    auto *card = new VCard(content);
    card->setObjectName(QStringLiteral("paymentVoucherInvoice"));
    return card;
}

// The common path of both kinds of payment. An invoice id and its remainder come together for an
// invoice; both are none for a prepayment.
QCoro::Task<void> PaymentVoucherPickerSheet::record(std::optional<QString> invoiceId, std::optional<double> remaining)
{
    QPointer<PaymentVoucherPickerSheet> self(this);
    // The remainder goes in twice, as the limit and as the amount suggested, so an invoice's
    // payment starts out as full settlement.
    auto recording = showRecordSupplierPaymentSheet(m_scope, this, m_supplierId, invoiceId, remaining, remaining);
    const std::optional<QString> payment = co_await recording;
    // The sheet may have been destroyed while the payment sheet was open, so self is tested before
    // any member is touched. Without a payment this sheet stays open for another choice.
    if (!self || !payment)
        co_return;
    // Set before closing, because the waiting caller reads recorded() when the sheet closes.
    m_recorded = payment;
    VSheet::closeHolding(this);
}

// Takes the invoice by value so that the coroutine's frame owns it. A payment written meanwhile
// can rebuild the rows and delete the card whose tap started this.
QCoro::Task<void> PaymentVoucherPickerSheet::payInvoice(OpenSupplierInvoice open)
{
    auto recording = record(open.invoice.id, open.remaining);
    co_await recording;
}

QCoro::Task<void> PaymentVoucherPickerSheet::payInAdvance()
{
    auto recording = record(std::nullopt, std::nullopt);
    co_await recording;
}

QCoro::Task<std::optional<QString>> showPaymentVoucherPickerSheet(AppScope &scope, QWidget *context, QString supplierId,
                                                                  std::optional<QString> supplierName)
{
    if (!context)
        co_return std::nullopt;
    // Parented to the context's window, not to the context, so the sheet does not go with the
    // widget that opened it.
    auto *sheet =
        new PaymentVoucherPickerSheet(scope, std::move(supplierId), std::move(supplierName), context->window());
    VSheet::openDraggable(context, sheet, voucherPickerHeights);
    auto closed = untilSheetClosed<PaymentVoucherPickerSheet, std::optional<QString>>(
        sheet, [](const PaymentVoucherPickerSheet &open) { return open.recorded(); });
    co_return co_await closed;
}
