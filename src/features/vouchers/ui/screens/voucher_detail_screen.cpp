/*
 * Shows one voucher with its lines and totals, and lets the user approve, reverse or delete it.
 * VRecordPage does the reading: reload fills m_shown, then showVoucher either builds the whole
 * page anew from it or shows that nothing was found. The buttons lead to run, which asks for
 * confirmation, calls the repository and then reloads or, after a deletion, leaves the screen.
 * m_busy is shared by run and the page builder, so that buttons rebuilt in the middle of an action
 * still know of it.
 */
#include "features/vouchers/ui/screens/voucher_detail_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/ui/widgets/confirm_action_dialog.h"
#include "features/vouchers/ui/widgets/voucher_action_buttons.h"
#include "features/vouchers/ui/widgets/voucher_badges.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"
#include "features/vouchers/ui/widgets/voucher_reversal_link_banner.h"
#include "features/vouchers/utils/voucher_description_l10n.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_record_page.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Green marks debits, balanced totals and the approval dialog; red marks credits and totals that
// do not balance. Amber is used for the reversal dialog.
const QColor detailGreen = QColor::fromRgb(0x22, 0xC5, 0x5E);
const QColor detailRed = QColor::fromRgb(0xEF, 0x44, 0x44);
const QColor amber = QColor::fromRgb(0xF5, 0x9E, 0x0B);

// There are two languages here: whatever is not English gets the Arabic messages.
const AppLocalizations &messagesFor(const QWidget *w)
{
    return AppLocalizations::lookup(VoucherLooks::english(w) ? QStringLiteral("en") : QStringLiteral("ar"));
}

// A weight of 0 keeps the weight of the given metrics. An opacity below 1 sets a faded text colour
// for the light and the dark theme each; at 1 no colour is set at all.
VText *text(const QString &value, const AppTypeMetrics &metrics, QWidget *parent, int weight = 0, qreal opacity = 1)
{
    AppTextStyle style = AppTextStyle::fromMetrics(metrics, {});
    if (weight)
        style = style.withWeight(weight);
    auto *label = new VText(value, style, parent);
    if (opacity < 1) {
        const AppTheme &light = AppTheme::of(Brightness::Light);
        const AppTheme &dark = AppTheme::of(Brightness::Dark);
        label->setThemedColor(AppColors::withOpacity(light.mode.text, opacity),
                              AppColors::withOpacity(dark.mode.text, opacity));
    }
    return label;
}

QFrame *divider(QWidget *parent, int thickness, qreal opacity)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(thickness);
    const AppTheme &theme = AppTheme::of(parent);
    // The colour is written as #AARRGGBB, since the default form of name() has no alpha and would
    // draw every divider at full strength.
    line->setStyleSheet(QStringLiteral("background: %1;")
                            .arg(AppColors::withOpacity(theme.mode.border, opacity).name(QColor::HexArgb)));
    return line;
}

// Three columns sharing the width 3 : 2 : 2, the amounts aligned to the end.
QGridLayout *columns()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // The heading, each line and the totals all have a grid of their own, so these shared
    // stretches and gaps are what lines their columns up. At a width of 366 the two gaps take 16,
    // and the remaining 350 is split into 150, 100 and 100, as long as the contents fit.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    return grid;
}

// Gives the physical edge where a column ends. The cells are forced to left-to-right, so a
// trailing alignment would mean the right edge in Arabic too; the direction is therefore read from
// the surrounding widget, and AlignAbsolute keeps Qt from mirroring the result. Pass the parent,
// not the cell itself.
Qt::Alignment columnEnd(const QWidget *context)
{
    return Qt::AlignAbsolute | Qt::AlignVCenter | (ResponsiveContext::isRtl(context) ? Qt::AlignLeft : Qt::AlignRight);
}

QWidget *amountCell(double value, const QColor &color, QWidget *parent, const QString &name)
{
    // An amount of 0 becomes a faint dash, so the side of the line that carries the money stands
    // out. The dash keeps its faded text colour, which is why the colour below is set for positive
    // values only.
    VText *cell = value > 0 ? text(Formatters::amount(value), AppTypeScale::bodyMedium, parent, 600)
                            : text(u"-"_qs, AppTypeScale::bodyMedium, parent, 0, 0.35);
    if (value > 0)
        cell->setThemedColor(color, color);
    cell->setObjectName(name);
    // Figures read left to right in both languages but still end where their column ends: the
    // left edge in Arabic.
    cell->setLayoutDirection(Qt::LeftToRight);
    cell->setAlignment(columnEnd(parent));
    return cell;
}
} // namespace

VoucherDetailScreen::VoucherDetailScreen(AppScope &scope, QString id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)),
      m_page(new VRecordPage(u"voucherDetail"_qs, {VShimmerType::list, 6, true}, this))
{
    setObjectName(QStringLiteral("voucherDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, VoucherLooks::pick(this, u"Voucher Detail"_qs, u"تفاصيل القيد"_qs),
                                    u"voucherDetailBack"_qs, u"voucherDetailTitle"_qs);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    // The page gets a way to start a reload by itself, besides the calls made from this class.
    m_page->setOnReload([this] { reload(); });
    // The other voucher of a reversal is read from the same table; a line without a name of its
    // own takes its account's.
    m_page->follow(scope.appDatabase(), {u"vouchers"_qs, u"voucher_items"_qs, u"accounts"_qs});
    reload();
}

VoucherDetailScreen::~VoucherDetailScreen() = default;

// Hands the page the place to fill, the read to run and what to do afterwards. showVoucher relies
// on m_shown having been filled by then; when it is empty, the voucher was not found.
void VoucherDetailScreen::reload()
{
    m_page->read(
        m_shown, [this] { return m_scope.service<VoucherRepository>().getVoucherWithItems(m_id); },
        [this] { showVoucher(); });
}

VoucherDetailScreen::View VoucherDetailScreen::view() const
{
    // m_deleted alone is not enough: the answer is deleted only while the page really shows its
    // missing state. In any other state the page decides.
    if (m_deleted && m_page->state() == VRecordPage::State::missing)
        return View::deleted;
    return m_page->viewAs(View::voucher);
}

VoucherActionButtons *VoucherDetailScreen::actions() const
{
    // The buttons belong to the voucher's page, which any other page replaces.
    return view() == View::voucher ? m_actions : nullptr;
}

void VoucherDetailScreen::showVoucher()
{
    // Cleared first, because the old buttons go away with the page about to be replaced.
    // buildVoucher sets the pointer again; when there is no voucher it stays null, and actions()
    // has nothing stale to return.
    m_actions = nullptr;
    if (!m_shown) {
        m_page->showMissing(u"voucherDetailEmpty"_qs,
                            VoucherLooks::pick(this, u"No vouchers found"_qs, u"لا توجد قيود"_qs), VIcons::invoice);
        return;
    }
    m_page->showRecord(buildVoucher(*m_shown));
}

// Builds the page from top to bottom: badges, a link to the other voucher of a reversal, header,
// lines with totals, and buttons. Nothing is updated in place later except the buttons, so any
// change in the data needs a new page. The scroll area is returned without a parent, for
// showRecord to take in.
QWidget *VoucherDetailScreen::buildVoucher(const VoucherWithItems &shown)
{
    const Voucher &v = shown.voucher;
    const AppLocalizations &m = messagesFor(this);
    auto tr = [this](const QString &en, const QString &ar) { return VoucherLooks::pick(this, en, ar); };
    const bool reversed = VoucherLooks::isReversed(v);
    const bool reversalEntry = VoucherLooks::isReversalEntry(v);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("voucherDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("voucherDetailBody"));
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget, as QScrollArea turns the background filling of its widget
    // on there.
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);

    // The badges on top.
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addStretch(1);
    // This badge is told about a reversal, while the one in the header gets false for it and so
    // stands for the status as stored.
    auto *topStatus = new VoucherStatusBadge(v.status, true, reversed, body);
    topStatus->setObjectName(QStringLiteral("voucherDetailStatusBadge"));
    badges->addWidget(topStatus);
    if (reversalEntry) {
        auto *badge = new VoucherReversalBadge(true, body);
        badges->addWidget(badge);
    }
    badges->addStretch(1);
    column->addLayout(badges);
    // The banner serves both ends of a reversal: the voucher that was reversed and the entry that
    // reverses it.
    if (reversed || reversalEntry) {
        column->addSpacing(14);
        column->addWidget(new VoucherReversalLinkBanner(m_scope, v, body));
    }

    // The header.
    column->addSpacing(20);
    auto *header = new QWidget(body);
    auto *rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // Adds one row to the header. The label takes all the spare width, which pushes the value to
    // the far end. The name is set on the value, so it replaces any object name the widget already
    // had.
    auto infoRow = [&](const QString &label, QWidget *value, std::optional<VIconData> icon, const QString &name) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        if (icon) {
            const QColor ink = AppTheme::of(this).mode.text;
            line->addWidget(new VIcon(*icon, 16, AppColors::withOpacity(ink, 0.5), header), 0, Qt::AlignTop);
        }
        line->addWidget(text(label, AppTypeScale::bodySmall, header, 0, 0.55), 1, Qt::AlignTop);
        value->setObjectName(name);
        line->addWidget(value, 0, Qt::AlignTop);
        rows->addLayout(line);
    };
    auto valueText = [&](const QString &value) {
        auto *t = text(value, AppTypeScale::bodyMedium, header, 500);
        t->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        return t;
    };
    infoRow(tr(u"Voucher #"_qs, u"رقم القيد"_qs), valueText(v.voucherNumber), std::nullopt, u"voucherDetailNumber"_qs);
    infoRow(tr(u"Voucher Date"_qs, u"تاريخ القيد"_qs), valueText(Formatters::date(v.voucherDate)), VIcons::calendar,
            u"voucherDetailDate"_qs);
    infoRow(tr(u"Voucher Type"_qs, u"نوع القيد"_qs), new VoucherTypeBadge(v.type, header), std::nullopt,
            u"voucherDetailTypeBadge"_qs);
    infoRow(tr(u"Voucher Status"_qs, u"حالة القيد"_qs), new VoucherStatusBadge(v.status, false, false, header),
            std::nullopt, u"voucherDetailStoredStatus"_qs);
    // An absent and an empty description are treated alike: the row is left out instead of
    // standing there without a value.
    if (v.description && !v.description->isEmpty())
        infoRow(tr(u"Description"_qs, u"الوصف"_qs), valueText(localizeVoucherDescription(m, v.description)),
                std::nullopt, u"voucherDetailDescription"_qs);
    VText *total = valueText(Formatters::amount(v.totalAmount));
    total->setLayoutDirection(Qt::LeftToRight);
    infoRow(tr(u"Total Amount"_qs, u"المبلغ الإجمالي"_qs), total, std::nullopt, u"voucherDetailTotal"_qs);
    auto *headerCard = new VCard(header, body);
    headerCard->setTitle(tr(u"Voucher Detail"_qs, u"تفاصيل القيد"_qs));
    column->addWidget(headerCard);

    // The lines and their totals.
    column->addSpacing(16);
    auto *lines = new QWidget(body);
    lines->setObjectName(QStringLiteral("voucherDetailLines"));
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(8);
    auto *head = columns();
    int c = 0;
    // The first heading keeps its leading alignment and the two amount headings go to the trailing
    // side. Trailing is enough here because these labels keep the page's own direction, unlike the
    // amount cells.
    for (const QString &label : {m.accountName(), m.debit(), m.credit()}) {
        auto *t = text(label, AppTypeScale::labelMedium, lines, 700, 0.7);
        if (c > 0)
            t->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        head->addWidget(t, 0, c++);
    }
    linesColumn->addLayout(head);
    linesColumn->addWidget(divider(lines, 1, 1));
    double debit = 0;
    double credit = 0;
    for (size_t i = 0; i < shown.items.size(); ++i) {
        const VoucherItem &item = shown.items[i];
        // The totals are added up from the lines shown, not taken from the voucher's stored total,
        // so the last row reflects these very lines.
        debit += item.debit;
        credit += item.credit;
        // Dividers go between lines only, so three lines get two of them; the first line already
        // has the divider under the headings.
        if (i > 0)
            linesColumn->addWidget(divider(lines, 1, 0.5));
        auto *row = columns();
        auto *name = text(item.accountName, AppTypeScale::bodyMedium, lines, 500);
        name->setMaxLines(2);
        name->setObjectName(u"voucherLineAccount:"_qs + QString::number(i));
        row->addWidget(name, 0, 0);
        row->addWidget(amountCell(item.debit, detailGreen, lines, u"voucherLineDebit:"_qs + QString::number(i)), 0, 1);
        row->addWidget(amountCell(item.credit, detailRed, lines, u"voucherLineCredit:"_qs + QString::number(i)), 0, 2);
        if (item.description && !item.description->isEmpty()) {
            auto *memo =
                text(localizeVoucherItemDescription(m, item.description), AppTypeScale::bodySmall, lines, 0, 0.45);
            memo->setMaxLines(1);
            memo->setObjectName(u"voucherLineMemo:"_qs + QString::number(i));
            // The memo goes in a second grid row across all three columns, so a long text can run
            // below the amounts without changing the column widths.
            row->addWidget(memo, 1, 0, 1, 3);
        }
        linesColumn->addLayout(row);
    }
    linesColumn->addWidget(divider(lines, 2, 1));
    auto *totals = columns();
    // The sums are doubles, so equality is tested with a tolerance: 0.1 + 0.2 against 0.3 differs
    // by a tiny fraction and counts as balanced, while 100.00 against 99.98 differs by 0.02 and
    // turns both totals red.
    const QColor totalColor = std::abs(debit - credit) < 0.01 ? detailGreen : detailRed;
    auto *totalLabel = text(tr(u"Total"_qs, u"الإجمالي"_qs), AppTypeScale::titleSmall, lines, 700);
    totals->addWidget(totalLabel, 0, 0);
    int col = 1;
    for (double value : {debit, credit}) {
        auto *t = text(Formatters::amount(value), AppTypeScale::titleSmall, lines, 700);
        t->setThemedColor(totalColor, totalColor);
        t->setLayoutDirection(Qt::LeftToRight);
        t->setAlignment(columnEnd(lines));
        t->setObjectName(col == 1 ? u"voucherTotalDebit"_qs : u"voucherTotalCredit"_qs);
        totals->addWidget(t, 0, col++);
    }
    linesColumn->addLayout(totals);
    auto *linesCard = new VCard(lines, body);
    linesCard->setObjectName(QStringLiteral("voucherDetailLinesCard"));
    linesCard->setTitle(m.voucherItems() + u" ("_qs + QString::number(shown.items.size()) + u')');
    column->addWidget(linesCard);

    // The actions.
    column->addSpacing(16);
    m_actions = new VoucherActionButtons(body);
    // m_busy is passed in because the page follows the tables that an action writes to. It may be
    // rebuilt before the action has ended, and the new buttons must not look free then.
    m_actions->setValues({v.status, m_busy, reversed, reversalEntry, [this] { run(Action::approve); },
                          [this] { run(Action::reverse); }, [this] { run(Action::remove); }});
    column->addWidget(m_actions);
    column->addStretch(1);
    return scroll;
}

void VoucherDetailScreen::setBusy(bool busy)
{
    // The flag is stored even when no buttons are showing, so that a page built later picks it up.
    // Buttons that exist are given their full set of values again, callbacks included.
    m_busy = busy;
    if (VoucherActionButtons *buttons = actions(); buttons && m_shown) {
        const Voucher &v = m_shown->voucher;
        buttons->setValues({v.status, m_busy, VoucherLooks::isReversed(v), VoucherLooks::isReversalEntry(v),
                            [this] { run(Action::approve); }, [this] { run(Action::reverse); },
                            [this] { run(Action::remove); }});
    }
}

// Carries out one button's action from confirmation to toast. All texts are prepared before the
// first wait, while the screen certainly exists.
QCoro::Task<void> VoucherDetailScreen::run(Action action)
{
    if (m_busy)
        co_return;
    QPointer<VoucherDetailScreen> self(this);
    // This lambda uses the screen itself, so after a wait it may be called only once self has been
    // checked.
    auto tr = [this](const QString &en, const QString &ar) { return VoucherLooks::pick(this, en, ar); };
    QString title, message, confirm, success;
    QColor color;
    VToastKind successKind = VToastKind::neutral;
    switch (action) {
    case Action::approve:
        title = tr(u"Approve Voucher"_qs, u"اعتماد القيد"_qs);
        message = tr(u"Are you sure you want to approve this voucher? This will update account balances."_qs,
                     u"هل أنت متأكد من اعتماد هذا القيد؟ سيتم تحديث أرصدة الحسابات."_qs);
        confirm = tr(u"Approve"_qs, u"اعتماد"_qs);
        color = detailGreen;
        success = tr(u"Voucher approved successfully"_qs, u"تم اعتماد القيد بنجاح"_qs);
        successKind = VToastKind::ok;
        break;
    case Action::reverse:
        title = tr(u"Reverse Voucher"_qs, u"عكس القيد"_qs);
        message = tr(u"Are you sure you want to reverse this voucher? A reversal entry will be created."_qs,
                     u"هل أنت متأكد من عكس هذا القيد؟ سيتم إنشاء قيد عكسي."_qs);
        confirm = tr(u"Reverse"_qs, u"عكس"_qs);
        color = amber;
        success = tr(u"Voucher reversed successfully"_qs, u"تم عكس القيد بنجاح"_qs);
        successKind = VToastKind::warn;
        break;
    case Action::remove:
        title = tr(u"Delete Voucher"_qs, u"حذف القيد"_qs);
        message = tr(u"Are you sure you want to delete this voucher? This action cannot be undone."_qs,
                     u"هل أنت متأكد من حذف هذا القيد؟ لا يمكن التراجع عن هذا الإجراء."_qs);
        confirm = tr(u"Delete"_qs, u"حذف"_qs);
        color = AppTheme::of(this).colorScheme.error;
        success = tr(u"Voucher deleted successfully"_qs, u"تم حذف القيد بنجاح"_qs);
        break;
    }
    QCoro::Task<bool> asked = ConfirmActionDialog::show(this, title, message, confirm, color);
    const bool confirmed = co_await asked;
    // m_busy is checked a second time because it is set only after the confirmation. Another
    // action may have started while the dialog was open, and only one may run at a time.
    if (!confirmed || !self || m_busy)
        co_return;
    setBusy(true);
    VoucherRepository &vouchers = m_scope.service<VoucherRepository>();
    // A copy kept by the coroutine, since the screen and its m_id may be gone before the
    // repository has finished.
    const QString id = m_id;
    std::optional<QString> failure;
    try {
        switch (action) {
        case Action::approve: {
            QCoro::Task<void> approving = vouchers.approveVoucher(id);
            co_await approving;
            break;
        }
        case Action::reverse: {
            QCoro::Task<QString> reversing = vouchers.reverseVoucher(id);
            // The id of the new reversal entry is not used: the screen stays on this voucher, and
            // the reload brings in its changed state.
            co_await reversing;
            break;
        }
        case Action::remove: {
            QCoro::Task<void> deleting = vouchers.deleteVoucher(id);
            co_await deleting;
            break;
        }
        }
    } catch (const VoucherValidationException &e) {
        // A validation message is shown as it is; other errors get the word "Error" in front. That
        // word is English when the screen has gone, as tr cannot be used then.
        failure = ResponsiveContext::failureText(self, e.message());
    } catch (const std::exception &e) {
        failure =
            (self ? tr(u"Error"_qs, u"خطأ"_qs) : u"Error"_qs) + u": "_qs + ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    // The toast goes over the window, which outlives this screen when it is left.
    QWidget *window = this->window();
    if (failure) {
        VToast::show(window, *failure, {VToastKind::danger});
        // The voucher stays on show after a failure and the buttons are freed, so the action can
        // be tried again.
        setBusy(false);
        co_return;
    }
    VToast::show(window, success, {successKind});
    if (action != Action::remove) {
        // The flag must drop before the reload, as buildVoucher passes its value to the new
        // buttons.
        setBusy(false);
        reload();
        co_return;
    }
    // The voucher is gone: nothing on this screen may act on it any more.
    m_busy = false;
    // Emptying m_shown before showVoucher is what leads it to the missing page and clears the
    // buttons. Together with m_deleted, view() then answers deleted instead of a plain missing
    // record.
    m_shown.reset();
    m_deleted = true;
    showVoucher();
    Router *router = Router::of(this);
    // Without a router there is nowhere to go back to, and the screen stays on the missing page.
    if (!router)
        co_return;
    router->back();
}
