/*
 * Reads what a purchase order can be invoiced for, lays it out as a scrolling form above a fixed
 * bottom bar, and creates the invoice once the user has confirmed. Data runs one way: load gives
 * the page a reader and a callback, the reading lands in m_summary, and showSummary rebuilds the
 * whole content from it. The build methods keep pointers to the few widgets that change later, and
 * showPills and showCreating update those in place. The typed amount (m_paid) and the busy flag
 * (m_creating) belong to the screen rather than to the content, so a rebuild loses neither.
 */
#include "features/purchase_invoices/ui/screens/purchase_invoice_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/purchase_invoices/data/purchase_invoice_service.h"
#include "features/purchase_invoices/ui/widgets/invoice_summary_card.h"
#include "features/vouchers/ui/widgets/confirm_action_dialog.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int piScreenWidth = 760;
// These colours are passed for both the light and the dark theme wherever they are used, so they
// look the same in either.
const QColor piScreenGreen(0x22, 0xC5, 0x5E);
const QColor piScreenRed(0xEF, 0x44, 0x44);
const QColor piScreenBlue(0x3B, 0x82, 0xF6);

// The colour is written into the style sheet as a fixed value, taken from the theme in force when
// the line is built. The frame's own border is switched off so that the background fills the whole
// thickness.
QFrame *piScreenDivider(QWidget *parent, int thickness = 1)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(thickness);
    line->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(parent).mode.border.name()));
    return line;
}

void piScreenMute(VText *text)
{
    // Both themes' colours are handed over together, so the choice between them is left to the
    // text and not fixed here.
    text->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
}

// A column's heading in a table of the page.
VText *piScreenHead(const QString &text, Qt::Alignment align, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).withWeight(600), parent);
    label->setAlignment(align | Qt::AlignVCenter);
    piScreenMute(label);
    return label;
}

// Gives the page's cards the same padding and an object name to find them by. With std::nullopt as
// title, as the banner passes, the card gets no heading.
VCard *piScreenCard(QWidget *content, const std::optional<QString> &title, const QString &name, QWidget *parent)
{
    auto *card = new VCard(content, parent);
    card->setObjectName(name);
    card->setTitle(title);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

// An amount of the entry preview: above 0 written out in its colour, else a faint dash.
VText *piScreenEntryAmount(double amount, const QColor &color, bool bold, const QString &name, QWidget *parent)
{
    AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    if (bold)
        style = style.withWeight(700);
    // The test is on the amount itself, so a negative figure shows the dash just as 0 does. The
    // colour choice below repeats the same test, which keeps a dash from appearing in green or
    // red.
    auto *text = new VText(amount > 0 ? Formatters::amount(amount) : u"-"_qs, style, parent);
    text->setObjectName(name);
    text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    if (amount > 0)
        text->setThemedColor(color, color);
    else
        piScreenMute(text);
    return text;
}
} // namespace

PurchaseInvoiceScreen::PurchaseInvoiceScreen(AppScope &scope, QString purchaseOrderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(purchaseOrderId)),
      m_page(new VRecordPage(QStringLiteral("purchaseInvoice"), {VShimmerType::list, 6, true}, this)),
      m_paid(new VTextController(u"0"_qs, this))
{
    // The page and the paid amount's controller already exist here, made in the initialiser list.
    // Both must be wired up before reload at the end, because the reading reports back through
    // them.
    setObjectName(QStringLiteral("purchaseInvoiceScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Purchase Invoice"_qs, u"فاتورة مشتريات"_qs), u"purchaseInvoiceBack"_qs,
                                    u"purchaseInvoiceTitle"_qs);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    m_page->setOnReload([this] { reload(); });
    // Typing refreshes the two pills only. Rebuilding the content instead would replace the very
    // field the user is typing in.
    connect(m_paid, &VTextController::textChanged, this, [this] { showPills(); });
    reload();
}

PurchaseInvoiceScreen::~PurchaseInvoiceScreen() = default;

// Hides QObject::tr: both wordings stand at the place of use and one is picked at the moment of
// the call. A text already put into a widget therefore stays as it is until the content is built
// again, which changeEvent sees to.
QString PurchaseInvoiceScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

VButton *PurchaseInvoiceScreen::createButton() const
{
    // m_create is cleared only in showSummary, so after a first reading it still points to the
    // earlier button while the page reloads or shows an error. The page's state decides, not the
    // pointer.
    return view() == View::shown ? m_create : nullptr;
}

double PurchaseInvoiceScreen::paidEntered() const
{
    // Text that is no number counts as 0, the same as paying later. The value is not limited here
    // and may exceed the total; paidShown does the limiting.
    return NumberText::read(m_paid->text().trimmed()).value_or(0.0);
}

double PurchaseInvoiceScreen::paidShown() const
{
    const double total = m_summary ? m_summary->total : 0.0;
    // With a total of 115, an entry of 50 stays 50, 200 becomes 115 and -5 becomes 0. The inner
    // max keeps the upper bound from falling below 0, since std::clamp is undefined when its
    // bounds are reversed. Without a summary the total counts as 0, and so does the result.
    return std::clamp(paidEntered(), 0.0, std::max(total, 0.0));
}

void PurchaseInvoiceScreen::reload()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so nothing has to wait for it here.
    load();
}

QCoro::Task<void> PurchaseInvoiceScreen::load()
{
    // The page is given three things: where the result goes, how to get it, and what to run to
    // show it. showSummary takes no argument because it finds the result in m_summary.
    return m_page->read(
        m_summary,
        [this]() -> QCoro::Task<std::optional<PurchaseInvoiceSummary>> {
            auto reading = m_scope.service<PurchaseInvoiceService>().getInvoiceSummary(m_id);
            co_return co_await reading;
        },
        [this] { showSummary(); });
}

void PurchaseInvoiceScreen::showSummary()
{
    // These pointers lead into the previous content. They are cleared first so that, if there is
    // no summary, showPills and showCreating find null and return instead of writing to widgets of
    // a page no longer shown.
    m_paidPill = nullptr;
    m_remainingPill = nullptr;
    m_remainingCard = nullptr;
    m_create = nullptr;
    if (!m_summary)
        return;
    m_page->showRecord(buildContent(*m_summary));
}

// Returns the content without a parent, for showRecord to take. It also sets m_paidPill,
// m_remainingPill, m_remainingCard and m_create through the methods it calls, so it has to run
// again in full for each new summary.
QWidget *PurchaseInvoiceScreen::buildContent(const PurchaseInvoiceSummary &summary)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    VFormColumn page =
        buildFormColumn(content, u"purchaseInvoiceScroll"_qs, u"purchaseInvoiceBody"_qs, piScreenWidth, 12);
    QWidget *body = page.form;
    page.fields->addWidget(buildBanner(body));
    page.fields->addWidget(buildOrderCard(summary, body));
    page.fields->addWidget(buildItemsTable(summary, body));
    page.fields->addWidget(
        new InvoiceSummaryCard(summary.subtotal, summary.taxTotal, summary.total, summary.itemCount, body));
    page.fields->addWidget(buildPaymentCard(body));
    page.fields->addWidget(buildAccountingPreview(summary, body));
    page.fields->addSpacing(24);
    // Takes up the spare height when the cards are shorter than the view, so they stay together at
    // the top instead of spreading out.
    page.fields->addStretch(1);
    stack->addWidget(page.scroll, 1);
    // Added beside the scroll area, not inside it, so the grand total and the button stay in sight
    // however long the list of items is.
    stack->addWidget(buildBottomBar(summary, content));
    // The pills and the button are created with empty texts, so both calls must follow the build
    // methods. They also carry the current state over: an amount already typed, and the busy
    // button if a creation is running during the rebuild.
    showPills();
    showCreating();
    return content;
}

// Takes nothing from the summary: the banner reads the same for every order.
QWidget *PurchaseInvoiceScreen::buildBanner(QWidget *parent)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *tile = new VIconTile(44, 22, VIconTileTone::accentSoft, content);
    tile->setDsIcon(VIcons::invoice);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new VText(tr(u"Purchase Invoice"_qs, u"فاتورة مشتريات"_qs),
                               AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), content));
    auto *desc = new VText(tr(u"Convert an approved PO into stock and accounting entries"_qs,
                              u"تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية"_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    piScreenMute(desc);
    words->addWidget(desc);
    row->addLayout(words, 1);
    auto *tag = new VText(u"PI"_qs, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(700), content);
    tag->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                        AppTheme::of(Brightness::Dark).colorScheme.primary);
    row->addWidget(tag, 0, Qt::AlignTop);
    return piScreenCard(content, std::nullopt, u"purchaseInvoiceBanner"_qs, parent);
}

QWidget *PurchaseInvoiceScreen::buildOrderCard(const PurchaseInvoiceSummary &summary, QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const QColor ink = AppTheme::of(this).mode.text2;
    // Adds one row of icon, muted caption and value to the card. The value takes all the remaining
    // width and is cut with an ellipsis after one line, so a long supplier name cannot make the
    // row taller.
    auto infoRow = [&](VIconData icon, const QString &label, const QString &value, const QString &name) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *glyph = new QLabel(content);
        // The icon is drawn into a pixmap at the screen's pixel ratio, so 16 logical pixels stay
        // sharp on a dense display.
        glyph->setPixmap(VIcon::toPixmap(icon, 16, ink, devicePixelRatioF()));
        line->addWidget(glyph);
        auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), content);
        piScreenMute(caption);
        line->addWidget(caption);
        auto *text = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), content);
        text->setObjectName(name);
        text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        text->setMaxLines(1);
        text->setOverflow(Qt::ElideRight);
        line->addWidget(text, 1);
        rows->addLayout(line);
    };
    // The order number, supplier and date are optional in the summary; a missing one shows a dash
    // and keeps its row.
    infoRow(VIcons::invoice, tr(u"PO Number"_qs, u"رقم أمر الشراء"_qs), summary.poNumber.value_or(u"-"_qs),
            u"purchaseInvoiceOrderNumber"_qs);
    infoRow(VIcons::user, tr(u"Supplier"_qs, u"مورد"_qs), summary.supplierName.value_or(u"-"_qs),
            u"purchaseInvoiceSupplier"_qs);
    infoRow(VIcons::calendar, tr(u"Date"_qs, u"التاريخ"_qs), summary.date ? Formatters::date(*summary.date) : u"-"_qs,
            u"purchaseInvoiceOrderDate"_qs);
    const QString count = QString::number(summary.itemCount);
    // The count appears twice: with 3 items the caption reads "3 items" and the value "3".
    infoRow(VIcons::product, count + tr(u" items"_qs, u" منتجات"_qs), count, u"purchaseInvoiceItemCount"_qs);
    return piScreenCard(content, tr(u"Purchase Order Details"_qs, u"تفاصيل أمر الشراء"_qs),
                        u"purchaseInvoiceOrderCard"_qs, parent);
}

QWidget *PurchaseInvoiceScreen::buildItemsTable(const PurchaseInvoiceSummary &summary, QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // The heading and every item go through this one function, and the shared stretch factors
    // 3:1:2:2 are what line the columns up, as each row is a layout of its own. In a row 704 wide,
    // the three gaps of 8 leave 680, or 85 a share: 255, 85, 170 and 170, provided no cell needs
    // more.
    auto tableRow = [&](QWidget *name, QWidget *quantity, QWidget *price, QWidget *total) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(name, 3);
        row->addWidget(quantity, 1);
        row->addWidget(price, 2);
        row->addWidget(total, 2);
        rows->addLayout(row);
    };
    auto head = [&](const QString &text, Qt::Alignment align) { return piScreenHead(text, align, content); };
    tableRow(head(tr(u"Product Name"_qs, u"اسم المنتج"_qs), Qt::AlignLeading),
             head(tr(u"Quantity"_qs, u"الكمية"_qs), Qt::AlignHCenter),
             head(tr(u"Price"_qs, u"السعر"_qs), Qt::AlignTrailing),
             head(tr(u"Total"_qs, u"الإجمالي"_qs), Qt::AlignTrailing));
    rows->addWidget(piScreenDivider(content));
    const AppTextStyle body = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    for (std::size_t i = 0; i < summary.items.size(); ++i) {
        const PurchaseInvoiceLineItem &item = summary.items[i];
        // Lines go between items only; the first one already has the heading's line above it.
        if (i > 0)
            rows->addWidget(piScreenDivider(content));
        auto *name = new VText(item.productName, body.withWeight(600), content);
        // The object names repeat for every item, so a search by name finds one label per line of
        // the order, not a single one.
        name->setObjectName(QStringLiteral("purchaseInvoiceLineName"));
        name->setMaxLines(2);
        name->setOverflow(Qt::ElideRight);
        auto cell = [&](const QString &text, Qt::Alignment align, const QString &objectName, bool bold = false) {
            auto *t = new VText(text, bold ? body.withWeight(700) : body, content);
            t->setObjectName(objectName);
            t->setAlignment(align | Qt::AlignTop);
            return t;
        };
        tableRow(name, cell(NumberText::write(item.quantity), Qt::AlignHCenter, u"purchaseInvoiceLineQuantity"_qs),
                 cell(Formatters::amount(item.unitPrice), Qt::AlignTrailing, u"purchaseInvoiceLinePrice"_qs),
                 cell(Formatters::amount(item.lineTotal), Qt::AlignTrailing, u"purchaseInvoiceLineTotal"_qs, true));
        // An untaxed item gets no tax line. The rate is a percentage as it stands: 15 is written
        // as "15%", not 0.15. The two invisible marks in the text open and close a left-to-right
        // run and must stay a pair, or the direction would carry on past the figures.
        if (item.taxRate > 0) {
            // Under the line across the whole table, its figures left to right in both languages.
            auto *tax = new VText(tr(u"Tax"_qs, u"الضريبة"_qs) + u": \u202A"_qs + NumberText::write(item.taxRate) +
                                      u"% = "_qs + Formatters::amount(item.taxAmount) + u"\u202C"_qs,
                                  AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
            tax->setObjectName(QStringLiteral("purchaseInvoiceLineTax"));
            tax->setThemedColor(QColor(0xF5, 0x9E, 0x0B), QColor(0xF5, 0x9E, 0x0B));
            rows->addWidget(tax);
        }
    }
    return piScreenCard(content,
                        tr(u"Items"_qs, u"عناصر الطلب"_qs) + u" ("_qs + QString::number(summary.itemCount) + u')',
                        u"purchaseInvoiceItems"_qs, parent);
}

QWidget *PurchaseInvoiceScreen::buildPaymentCard(QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto *hint = new VText(tr(u"Enter the amount paid upfront. Leave 0 to pay later."_qs,
                              u"أدخل المبلغ المدفوع مقدماً. اترك 0 للدفع لاحقاً."_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    piScreenMute(hint);
    rows->addWidget(hint);
    // The field edits m_paid, which the screen owns, so a field made by a later rebuild starts
    // with what was typed before.
    auto *field = new VTextField(tr(u"Paid Amount"_qs, u"المبلغ المدفوع"_qs), m_paid, content);
    field->setObjectName(QStringLiteral("purchaseInvoicePaid"));
    field->setKeyboardType(VKeyboardType::decimal);
    field->setPrefixIcon(VIcon::toIcon(VIcons::cash, AppTheme::of(this).mode.text2));
    rows->addWidget(field);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(10);
    // Takes the label pointer by reference so that the new label is stored straight into the
    // member showPills writes to. The label starts empty, and the card is returned for the caller
    // to set its border.
    auto pill = [&](const QString &label, VText *&value, const QString &name) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), box);
        piScreenMute(caption);
        column->addWidget(caption);
        value = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), box);
        value->setObjectName(name);
        column->addWidget(value);
        auto *card = new VCard(box, content);
        card->setObjectName(name + u"Pill"_qs);
        card->setPadding(QMargins(12, 10, 12, 10));
        pills->addWidget(card, 1);
        return card;
    };
    VCard *paidCard = pill(tr(u"Paid Amount"_qs, u"المبلغ المدفوع"_qs), m_paidPill, u"purchaseInvoicePaidShown"_qs);
    // The paid pill's border is set once here, while the remaining pill's border depends on the
    // amount and is set again at every change.
    paidCard->setBorderColor(piScreenGreen);
    m_remainingCard =
        pill(tr(u"Remaining Amount"_qs, u"المبلغ المتبقي"_qs), m_remainingPill, u"purchaseInvoiceRemaining"_qs);
    rows->addLayout(pills);
    return piScreenCard(content, tr(u"Payment"_qs, u"الدفع"_qs), u"purchaseInvoicePayment"_qs, parent);
}

void PurchaseInvoiceScreen::showPills()
{
    // The controller can report a change while no content is built, for instance before the first
    // reading arrives; there is nothing to update then.
    if (!m_paidPill || !m_remainingPill || !m_summary)
        return;
    const double paid = paidShown();
    // For a total of 115, 50 paid leaves 65 in red with a red border; 115 or more leaves 0, muted
    // and without a border colour. As the paid amount is limited to the total, overpaying never
    // shows a negative remainder.
    const double remaining = m_summary->total - paid;
    m_paidPill->setText(Formatters::amount(paid));
    m_paidPill->setThemedColor(piScreenGreen, piScreenGreen);
    m_remainingPill->setText(Formatters::amount(remaining));
    if (remaining > 0)
        m_remainingPill->setThemedColor(piScreenRed, piScreenRed);
    else
        piScreenMute(m_remainingPill);
    if (m_remainingCard)
        m_remainingCard->setBorderColor(remaining > 0 ? std::optional<QColor>(piScreenRed) : std::nullopt);
}

// Works from the summary alone. The typed paid amount does not enter the preview, which is why
// showPills has nothing to refresh here.
QWidget *PurchaseInvoiceScreen::buildAccountingPreview(const PurchaseInvoiceSummary &summary, QWidget *parent)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    auto entryRow = [&](QWidget *name, QWidget *debit, QWidget *credit) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(name, 3);
        row->addWidget(debit, 2);
        row->addWidget(credit, 2);
        rows->addLayout(row);
    };
    auto head = [&](const QString &text, Qt::Alignment align) { return piScreenHead(text, align, content); };
    entryRow(head(tr(u"Account Name"_qs, u"اسم الحساب"_qs), Qt::AlignLeading),
             head(tr(u"Debit"_qs, u"مدين"_qs), Qt::AlignTrailing),
             head(tr(u"Credit"_qs, u"دائن"_qs), Qt::AlignTrailing));
    rows->addWidget(piScreenDivider(content));
    const AppTextStyle body = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    // Adds one account's row with both sides. Each account passes 0 for the side it does not use,
    // which comes out as a dash.
    auto account = [&](const QString &name, double debit, double credit, const QString &objectName) {
        auto *label = new VText(name, body, content);
        label->setObjectName(objectName);
        entryRow(label, piScreenEntryAmount(debit, piScreenGreen, false, objectName + u"Debit"_qs, content),
                 piScreenEntryAmount(credit, piScreenRed, false, objectName + u"Credit"_qs, content));
    };
    account(tr(u"Inventory"_qs, u"المخزون"_qs), summary.subtotal, 0, u"purchaseInvoiceEntryInventory"_qs);
    // Without tax the row is left out altogether, rather than shown with two dashes.
    if (summary.taxTotal > 0)
        account(tr(u"VAT Input"_qs, u"ضريبة المدخلات"_qs), summary.taxTotal, 0, u"purchaseInvoiceEntryVat"_qs);
    account(tr(u"Accounts Payable"_qs, u"ذمم الموردين"_qs), 0, summary.total, u"purchaseInvoiceEntryPayable"_qs);
    rows->addWidget(piScreenDivider(content, 2));
    const double debit = summary.subtotal + summary.taxTotal;
    // The totals turn green when both sides agree to within 0.01, and red otherwise. The margin is
    // there because sums of doubles rarely match exactly. A subtotal of 100 and tax of 15 against
    // a total of 115 is green; against 115.02 the gap of 0.02 makes it red.
    const QColor balance = std::abs(debit - summary.total) < 0.01 ? piScreenGreen : piScreenRed;
    auto *label = new VText(tr(u"Total"_qs, u"الإجمالي"_qs), body.withWeight(700), content);
    entryRow(label, piScreenEntryAmount(debit, balance, true, u"purchaseInvoiceEntryTotalDebit"_qs, content),
             piScreenEntryAmount(summary.total, balance, true, u"purchaseInvoiceEntryTotalCredit"_qs, content));
    return piScreenCard(content, tr(u"Accounting Entry Preview"_qs, u"معاينة القيد المحاسبي"_qs),
                        u"purchaseInvoiceEntryPreview"_qs, parent);
}

QWidget *PurchaseInvoiceScreen::buildBottomBar(const PurchaseInvoiceSummary &summary, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("purchaseInvoiceBottomBar"));
    bar->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(piScreenDivider(bar));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 10, 16, 12);
    row->setSpacing(12);
    auto *words = new QVBoxLayout;
    words->setSpacing(0);
    auto *caption = new VText(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), bar);
    piScreenMute(caption);
    words->addWidget(caption);
    auto *total = new VText(Formatters::amount(summary.total),
                            AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}).withWeight(800), bar);
    total->setObjectName(QStringLiteral("purchaseInvoiceGrandTotal"));
    total->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                          AppTheme::of(Brightness::Dark).colorScheme.primary);
    words->addWidget(total);
    row->addLayout(words, 1);
    // Made without a label, icon or action; showCreating supplies all three once the content is
    // complete.
    m_create = new VButton(QString(), VButtonVariant::primary, VButtonSize::md, bar);
    m_create->setObjectName(QStringLiteral("purchaseInvoiceCreate"));
    row->addWidget(m_create);
    outer->addLayout(row);
    return bar;
}

// Brings the button in line with m_creating, so it has to be called after each change of the flag
// that should be visible and after each rebuild.
void PurchaseInvoiceScreen::showCreating()
{
    if (!m_create)
        return;
    m_create->setLabel(m_creating ? tr(u"Processing"_qs, u"قيد المعالجة"_qs)
                                  : tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs));
    m_create->setDsIcon(VIcons::invoice);
    m_create->setLoading(m_creating);
    // While busy, the button gets an empty action. The std::function is spelled out because the
    // two branches need a common type, and the lambda converts to it.
    m_create->setOnPressed(m_creating ? std::function<void()>() : [this] { createInvoice(); });
}

// Runs in three stages: the question, the creation, the result. The screen may be closed during
// either wait, so self is tested after each one before a member is touched.
QCoro::Task<void> PurchaseInvoiceScreen::createInvoice()
{
    if (m_creating || !m_summary)
        co_return;
    QPointer<PurchaseInvoiceScreen> self(this);
    // Taken before the question, so a second tap while it is open starts nothing.
    m_creating = true;
    auto asking = ConfirmActionDialog::show(
        this, tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs),
        tr(u"Are you sure you want to create this purchase invoice? This will increase stock quantities and create accounting entries."_qs,
           u"هل أنت متأكد من إنشاء فاتورة المشتريات هذه؟ سيتم زيادة كميات المخزون وإنشاء قيود محاسبية."_qs),
        tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs), piScreenBlue);
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        // The button has not changed yet at this point, so giving the flag back is enough to allow
        // another try.
        m_creating = false;
        co_return;
    }
    // Only now does the button turn busy: the waiting that follows is for the service, not for the
    // user's answer.
    showCreating();
    // The service belongs to the scope, which outlives this screen.
    PurchaseInvoiceService &service = m_scope.service<PurchaseInvoiceService>();
    std::optional<QString> created;
    std::optional<QString> failure;
    try {
        // Passes the amount as paidEntered reads it after the confirmation; the limit in paidShown
        // applies to the pills alone.
        auto creating = service.createFromPurchaseOrder(m_id, paidEntered());
        created = co_await creating;
    } catch (const PurchaseInvoiceException &e) {
        // The failure is kept as text and shown further down, so success and failure share the
        // same check of self and the same release of the button.
        failure = ResponsiveContext::failureText(self, e);
    } catch (...) {
        failure = tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // The flag is reset before showCreating, which reads it to give the button back its label and
    // action.
    m_creating = false;
    showCreating();
    if (failure) {
        // The page stays open with the entered amount, so the user can correct it and try again.
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    // Stored before the page closes, so the id can still be read from the screen where there is no
    // router to hand it to.
    m_createdId = created;
    if (VSnackBar *bar = VSnackBar::show(
            this, tr(u"Purchase invoice created successfully"_qs, u"تم إنشاء فاتورة المشتريات بنجاح"_qs)))
        bar->setFill(piScreenGreen);
    Router *router = Router::of(this);
    // The new invoice's id goes back to whoever opened the page. Without a router, or with no page
    // to return to, the screen stays where it is.
    if (router && router->canPop())
        router->pop(*created);
}

void PurchaseInvoiceScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The layout direction flips when the language changes between English and Arabic. The texts
    // were picked while building, so the content is built afresh from the summary already held,
    // without reading again. In any other state there is no content to rebuild.
    if (event->type() == QEvent::LayoutDirectionChange && view() == View::shown)
        showSummary();
}
