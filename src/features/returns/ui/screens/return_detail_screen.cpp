/*
 * Shows one sales or purchase return as a header card, its lines and its total, with a button that
 * approves a draft or reverses an approved return. VRecordPage holds the view state: load() gives
 * it the read to run and showReturn() as the step that turns m_shown into widgets. Both actions
 * share act(), which goes from the question through the repository write to a fresh load().
 * m_acting spans that whole path, while m_badge and m_action point into the page built last and
 * are renewed with each rebuild.
 */
#include "features/returns/ui/screens/return_detail_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "features/returns/data/return_exceptions.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/ui/screens/return_list_screen.h"
#include "features/returns/ui/widgets/return_info_row.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "features/returns/ui/widgets/return_total_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_record_page.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The widest the detail's column grows on a desktop window.
constexpr int maxColumnWidth = 760;
} // namespace

// Builds the lasting frame once, a title bar above m_page; what stands below the bar is replaced
// through m_page whenever the return is read or drawn again.
ReturnDetailScreen::ReturnDetailScreen(AppScope &scope, ReturnKind kind, QString returnId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_id(std::move(returnId)),
      m_page(new VRecordPage(QStringLiteral("returnDetail"), {VShimmerType::card, 3, false}, this))
{
    setObjectName(kind == ReturnKind::sales ? QStringLiteral("salesReturnDetailScreen")
                                            : QStringLiteral("purchaseReturnDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, ReturnListScreen::titleFor(kind, this), QStringLiteral("returnDetailBack"),
                                    QStringLiteral("returnDetailTitle"));
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    // The reload hook is in place before the page is given its tables and before the first read
    // starts.
    m_page->setOnReload([this] { reload(); });
    const ReturnKindInfo &info = ReturnKindInfo::of(kind);
    m_page->follow(scope.appDatabase(), {QString::fromLatin1(info.table), QString::fromLatin1(info.itemsTable)});
    reload();
}

ReturnDetailScreen::~ReturnDetailScreen() = default;

// Picks the text for the language in force at the moment of the call, so a widget keeps its
// wording until it is built again; changeEvent() does that for the shown return.
QString ReturnDetailScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// The task is dropped on purpose: a QCoro task starts at once and runs on without its handle, so a
// caller that cannot await can still start a read.
void ReturnDetailScreen::reload()
{
    load();
}

ReturnDetailScreen::View ReturnDetailScreen::view() const
{
    return m_page->state();
}

const QString &ReturnDetailScreen::error() const
{
    return m_page->error();
}

ReturnStatusBadge *ReturnDetailScreen::statusBadge() const
{
    // Both belong to the return's page, which any other page replaces.
    return view() == View::shown ? m_badge : nullptr;
}

VButton *ReturnDetailScreen::actionButton() const
{
    return view() == View::shown ? m_action : nullptr;
}

// Not a coroutine itself, it passes on the page's task, which act() awaits and reload() drops.
// Nothing else in this class assigns m_shown, so this read is what fills it before showReturn()
// looks at it.
QCoro::Task<void> ReturnDetailScreen::load()
{
    return m_page->read(
        m_shown, [this] { return m_scope.service<ReturnRepository>().getReturnWithItems(m_kind, m_id); },
        [this] { showReturn(); });
}

// Both pointers are cleared first because their widgets belong to the page about to be replaced.
// buildReturn() sets the badge each time but the button only for some statuses, so without the
// reset m_action could keep pointing at a button of the old page.
void ReturnDetailScreen::showReturn()
{
    m_badge = nullptr;
    m_action = nullptr;
    // The read succeeded but found no return under this id, which is shown as a missing record and
    // not as an error.
    if (!m_shown) {
        m_page->showMissing(QStringLiteral("returnDetailMissing"),
                            tr(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")),
                            VIcons::exchange);
        return;
    }
    m_page->showRecord(buildReturn(*m_shown));
}

// Builds the whole page anew from the given return and sets m_badge and m_action on the way. The
// scroll area it returns is handed to m_page by showReturn().
QWidget *ReturnDetailScreen::buildReturn(const ReturnWithItems &shown)
{
    const ReturnRecord &header = shown.header;
    VFormColumn page = buildFormColumn(this, QStringLiteral("returnDetailScroll"), QStringLiteral("returnDetailBody"),
                                       maxColumnWidth, 12);
    // A scroll area has two layers that can paint a background, the viewport and the widget inside
    // it, so both are switched off to let the screen's own show through.
    page.scroll->viewport()->setAutoFillBackground(false);
    page.scroll->widget()->setAutoFillBackground(false);
    // Under the title from its start edge, as the list is, rather than centred: the column takes
    // all the width up to its bound and the rest stays on the end side.
    if (auto *row = qobject_cast<QHBoxLayout *>(page.scroll->widget()->layout())) {
        // The huge ratio acts as "column first". In a row 600 wide the column gets practically all
        // of it; at 1200 it stops at its bound of 760 and the spacer takes the remaining 440.
        row->setStretch(0, 10000);
        row->addStretch(1);
    }
    QWidget *body = page.form;
    QVBoxLayout *column = page.fields;

    // The header card: number and badge, then the facts that are set.
    auto *facts = new QWidget;
    auto *factsColumn = new QVBoxLayout(facts);
    factsColumn->setContentsMargins(0, 0, 0, 0);
    factsColumn->setSpacing(10);
    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    auto *number = new VMonoText(header.returnNumber, VMonoSize::md, facts);
    number->setObjectName(QStringLiteral("returnDetailNumber"));
    number->setFontWeight(700);
    number->setMaxLines(1);
    // The number has the stretch and the badge has none, so the number takes the spare width and
    // the badge stays at the end of the row.
    headerRow->addWidget(number, 1, Qt::AlignVCenter);
    m_badge = new ReturnStatusBadge(header.status, facts);
    m_badge->setObjectName(QStringLiteral("returnDetailStatus"));
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    factsColumn->addLayout(headerRow);
    auto addRow = [&](const QString &label, const QString &value) {
        factsColumn->addWidget(new ReturnInfoRow(label, value, facts));
    };
    addRow(tr(QStringLiteral("Return Date"), QStringLiteral("تاريخ المرتجع")), Formatters::date(header.returnDate));
    // Purchase returns never show a refund method, even if one is stored. Reason and notes are
    // tested for being set, not for having text, so a stored empty string still gets its row.
    if (m_kind == ReturnKind::sales && !header.refundMethod.isEmpty())
        addRow(tr(QStringLiteral("Refund Method"), QStringLiteral("طريقة الاسترداد")), header.refundMethod);
    if (header.reason)
        addRow(tr(QStringLiteral("Reason"), QStringLiteral("السبب")), *header.reason);
    if (header.notes)
        addRow(tr(QStringLiteral("Notes"), QStringLiteral("ملاحظات")), *header.notes);
    auto *headerCard = new VCard(facts, body);
    headerCard->setObjectName(QStringLiteral("returnDetailHeader"));
    headerCard->setPadding(QMargins(16, 16, 16, 16));
    column->addWidget(headerCard);

    column->addSpacing(4);
    auto *heading = new VText(tr(QStringLiteral("Return Items"), QStringLiteral("عناصر المرتجع")),
                              AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), body);
    heading->setObjectName(QStringLiteral("returnDetailItemsHeading"));
    column->addWidget(heading);
    // Lines appear in the order they were read. With no items the heading is followed directly by
    // the total.
    for (const ReturnRecordItem &item : shown.items)
        column->addWidget(buildLine(item, body));

    column->addWidget(new ReturnTotalCard(tr(QStringLiteral("Return Total"), QStringLiteral("إجمالي المرتجع")),
                                          Formatters::amount(header.totalAmount), body));

    // A draft gets the approve button and an approved return the reverse button in the error
    // colour. Any other status, such as reversed, gets none, and m_action stays null as
    // showReturn() left it.
    if (header.status == u"draft" || header.status == u"approved") {
        const bool approving = header.status == u"draft";
        column->addSpacing(8);
        m_action = approving ? new VButton(tr(QStringLiteral("Approve Return"), QStringLiteral("اعتماد المرتجع")),
                                           VButtonVariant::primary, VButtonSize::md, body)
                             : new VButton(tr(QStringLiteral("Reverse Return"), QStringLiteral("عكس المرتجع")),
                                           VButtonVariant::outlined, VButtonSize::md, body);
        m_action->setObjectName(approving ? QStringLiteral("returnApproveButton") : QStringLiteral("returnReverseButton"));
        m_action->setDsIcon(approving ? VIcons::check : VIcons::exchange);
        if (!approving)
            m_action->setColor(AppTheme::of(this).colorScheme.error);
        m_action->setFullWidth(true);
        // The lambda keeps its own copy of approving, so a button starts the action it was
        // labelled with. The task is dropped because act() runs on by itself and shows its own
        // messages.
        m_action->setOnPressed([this, approving] { approving ? (void)approve() : (void)reverse(); });
        // A page rebuilt during an action, by a language change or by the read that ends it, gets
        // a new button; this carries the busy look over to it.
        m_action->setLoading(m_acting);
        column->addWidget(m_action);
    }
    // Takes up the spare height, so a short return stays at the top and its cards are not pulled
    // apart.
    column->addStretch(1);
    return page.scroll;
}

// One card per line: the name over quantity and unit price, with the total at the end side. The
// total is the stored item.total, not a product worked out here, so it can differ from quantity
// times price.
QWidget *ReturnDetailScreen::buildLine(const ReturnRecordItem &item, QWidget *parent)
{
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new VText(item.productName, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), content);
    name->setObjectName(QStringLiteral("returnLineName"));
    texts->addWidget(name);
    auto *figures = new VText(OrderText::plainReal(item.quantity) + QStringLiteral(" x ") +
                                  Formatters::amount(item.unitPrice),
                              AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    figures->setObjectName(QStringLiteral("returnLineFigures"));
    figures->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    // Figures read left to right in both languages.
    figures->setLayoutDirection(Qt::LeftToRight);
    // With its direction forced, the text would start at the left in Arabic too, so the side is
    // taken from the screen's direction. AlignAbsolute stops Qt from mirroring that choice.
    figures->setAlignment(Qt::AlignAbsolute | (ResponsiveContext::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft));
    texts->addWidget(figures);
    line->addLayout(texts, 1);
    auto *total = new VMonoText(Formatters::amount(item.total), VMonoSize::md, content);
    total->setObjectName(QStringLiteral("returnLineTotal"));
    total->setFontWeight(700);
    line->addWidget(total, 0, Qt::AlignVCenter);
    auto *card = new VCard(content, parent);
    card->setObjectName(QStringLiteral("returnLine"));
    card->setPadding(QMargins(14, 12, 14, 12));
    return card;
}

QCoro::Task<void> ReturnDetailScreen::approve()
{
    return act(Action::approve);
}

QCoro::Task<void> ReturnDetailScreen::reverse()
{
    return act(Action::reverse);
}

// Keeps the flag and the visible button in step. There may be no button, when no return is shown
// or its status allows no action; the flag is still set, and buildReturn() reads it for the next
// button.
void ReturnDetailScreen::setActing(bool acting)
{
    m_acting = acting;
    if (VButton *action = actionButton())
        action->setLoading(acting);
}

// The common path of approve() and reverse(): ask, write, report, read again. It suspends at three
// places, and the screen can be destroyed during each of them.
QCoro::Task<void> ReturnDetailScreen::act(Action action)
{
    // One action at a time: a second tap while the question is open or the write runs does
    // nothing, so a return is never approved or reversed twice from here.
    if (m_acting || !m_shown)
        co_return;
    // The coroutine holds only a raw this, which says nothing about whether the widget still
    // exists. The guarded pointer turns null on destruction and is tested after each wait, before
    // a member is used again.
    QPointer<ReturnDetailScreen> self(this);
    // Raised before the dialog opens, so a second call already stops at the check above while the
    // question is waiting for its answer.
    m_acting = true;
    const bool approving = action == Action::approve;
    const QString title = approving ? tr(QStringLiteral("Approve Return"), QStringLiteral("اعتماد المرتجع"))
                                    : tr(QStringLiteral("Reverse Return"), QStringLiteral("عكس المرتجع"));
    const QString done = approving
                             ? tr(QStringLiteral("Return approved successfully"), QStringLiteral("تم اعتماد المرتجع بنجاح"))
                             : tr(QStringLiteral("Return reversed successfully"), QStringLiteral("تم عكس المرتجع بنجاح"));
    VConfirmOptions options;
    options.destructive = !approving;
    auto asking = VConfirmDialog::show(this, done, title, options);
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        m_acting = false;
        co_return;
    }
    setActing(true);
    // The repository belongs to the scope, which outlives this screen: a screen closed meanwhile
    // lets the write finish and says nothing.
    ReturnRepository &returns = m_scope.service<ReturnRepository>();
    // Kind and id are copied into the coroutine's frame, so the arguments of the write stay alive
    // even if the screen and its members go away while it runs.
    const ReturnKind kind = m_kind;
    const QString id = m_id;
    std::optional<QString> failure;
    try {
        auto acting = approving ? returns.approveReturn(kind, id) : returns.reverseReturn(kind, id);
        co_await acting;
    } catch (...) {
        // The exception is current only inside the handler, so its text is taken here. Showing it
        // waits until the screen is known to exist.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // A failed write leaves the shown return as it was and frees the button, so the user can try
    // again. The message is skipped when the screen is hidden, for example under another one.
    if (failure) {
        setActing(false);
        if (isVisible())
            VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    if (isVisible())
        VSnackBar::show(this, done);
    // The list follows its tables by itself; this screen reads its return again, and the button
    // stays busy until the new status has replaced it.
    auto reading = load();
    co_await reading;
    // The read has normally built a new button by now, made busy by m_acting. After approving a
    // draft that is the reverse button, and it becomes usable here. The flag is cleared even when
    // the read ended without a return to show.
    if (self)
        setActing(false);
}

// Redraws from m_shown without a new read. Only the shown return is rebuilt here; the page's other
// views are left alone.
void ReturnDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts follow the interface language, which arrives as a change of direction.
    if (event->type() == QEvent::LayoutDirectionChange && view() == View::shown)
        showReturn();
}
