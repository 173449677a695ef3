/*
 * Records goods received against one purchase order. The constructor builds a loading page, an
 * error page and an empty form host, then load() reads the order and ends in showForm() or
 * showError(). Lines with something left to receive become drafts, whose text controllers link the
 * cards to submit(). That method checks the drafts first and passes the whole receipt to
 * GrnService in one call, so one bad line stops the save. The screen may close while a coroutine
 * waits, which is why both keep a QPointer to it.
 */
#include "features/purchase_orders/ui/screens/grn_form_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/purchase_orders/data/grn_service.h"
#include "features/purchase_orders/data/purchase_order_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int grnFormWidth = 720;

// A count cut toward zero, as the form shows it.
qint64 grnWhole(double value)
{
    // Infinity and NaN have no integer value, so they become 0 before the cast; 2.7 gives 2 and
    // -2.7 gives -2.
    return std::isfinite(value) ? qint64(std::trunc(value)) : 0;
}

// A typed count: empty is 0, a whole number reads, anything else (letters, a fraction) is
// refused rather than taken as 0.
std::optional<qint64> grnCount(const QString &text)
{
    // Spaces around the number are dropped, so " 12 " reads as 12 and a field of blanks counts as
    // empty.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // ok tells a typed 0 from text that does not parse: "abc", "1.5" and a number too big for 64
    // bits all give none. "-3" does parse here and is refused in submit().
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (ok)
        return value;
    return std::nullopt;
}
} // namespace

GrnFormScreen::GrnFormScreen(AppScope &scope, QString purchaseOrderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_orderId(std::move(purchaseOrderId)), m_notes(new VTextController(this))
{
    setObjectName(QStringLiteral("grnFormScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar =
        buildScreenBar(this, tr(u"Goods Received Note"_qs, u"أمر استلام"_qs), u"grnFormBack"_qs, u"grnFormTitle"_qs);
    column->addLayout(bar.row);
    auto *pages = new QWidget(this);
    m_stack = new QStackedLayout(pages);
    m_loadingPage = new VLoadingShimmer(VShimmerType::list, 4, std::nullopt, pages);
    m_loadingPage->setObjectName(QStringLiteral("grnFormLoading"));
    // A stacked layout shows the first widget added to it, so the loading page must go in before
    // the other two.
    m_stack->addWidget(m_loadingPage);
    m_errorText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), pages);
    m_errorText->setObjectName(QStringLiteral("grnFormError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.error,
                                AppTheme::of(Brightness::Dark).colorScheme.error);
    m_stack->addWidget(m_errorText);
    m_formHost = new QWidget(pages);
    auto *hostColumn = new QVBoxLayout(m_formHost);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_formHost);
    column->addWidget(pages, 1);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, this);
    m_save->setObjectName(QStringLiteral("grnFormSave"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { submit(); });
    // Stays hidden until showForm(), so nothing can be submitted while the order is read or after
    // an error.
    m_save->hide();
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(16, 8, 16, 16);
    barRow->addWidget(m_save);
    column->addLayout(barRow);
    // Comes last because the coroutine runs at once up to its first wait, and a failure there
    // already uses the stack, the error text and the Save button.
    load();
}

GrnFormScreen::~GrnFormScreen() = default;

QString GrnFormScreen::tr(const QString &english, const QString &arabic) const
{
    // The language is chosen at the moment of the call; the result is plain text for that
    // language.
    return ResponsiveContext::localized(this, english, arabic);
}

QCoro::Task<void> GrnFormScreen::load()
{
    QPointer<GrnFormScreen> self(this);
    // Order and drafts gather in locals and reach the members only after the last read, so a
    // failure halfway leaves no partial list behind.
    std::optional<PurchaseOrder> order;
    std::vector<LineDraft> drafts;
    try {
        PurchaseOrderRepository &orders = m_scope.service<PurchaseOrderRepository>();
        auto reading = orders.getById(m_orderId);
        order = co_await reading;
        if (order) {
            auto readingItems = orders.getItems(m_orderId);
            const std::vector<PurchaseOrderItem> items = co_await readingItems;
            for (const PurchaseOrderItem &item : items) {
                // With 10 ordered and 4 received, 6 remain. With 12 received the difference is -2,
                // raised to 0, and the line is left out of the form like one fully received.
                const double remaining = std::max(0.0, item.quantity - item.receivedQuantity);
                if (!(remaining > 0))
                    continue;
                LineDraft draft;
                draft.item = item;
                draft.remaining = remaining;
                auto readingProduct = m_scope.service<ProductRepository>().getById(item.productId);
                draft.product = co_await readingProduct;
                // A line without a variant keeps draft.variant empty, and buildLine() then adds no
                // badge.
                if (item.variantId) {
                    auto readingVariant = m_scope.service<ProductVariantRepository>().getById(*item.variantId);
                    draft.variant = co_await readingVariant;
                }
                drafts.push_back(std::move(draft));
            }
        }
    } catch (...) {
        if (self)
            showError(currentError());
        co_return;
    }
    if (!self)
        co_return;
    // A missing order is an empty result, not an exception, so it needs its own message; its lines
    // were not read.
    if (!order) {
        showError(u"Purchase Order not found"_qs);
        co_return;
    }
    m_order = std::move(order);
    m_drafts = std::move(drafts);
    for (LineDraft &draft : m_drafts) {
        // The controllers are children of the screen, so they are made only once it is known to
        // exist. Received starts at the whole part of what remains (6 gives "6", 2.5 gives "2")
        // and rejected at 0, so saving untouched takes in all whole units left.
        draft.received = new VTextController(QString::number(grnWhole(draft.remaining)), this);
        draft.rejected = new VTextController(u"0"_qs, this);
    }
    showForm();
}

void GrnFormScreen::showError(const QString &error)
{
    m_error = error;
    m_errorText->setText(error);
    m_stack->setCurrentWidget(m_errorText);
    m_save->hide();
    // Set before the signal, so a listener that asks for the view gets the new one.
    m_view = View::error;
    emit viewChanged();
}

void GrnFormScreen::showForm()
{
    // Widgets are added to the host without clearing it, so this is meant to run once per screen.
    QVBoxLayout *host = qobject_cast<QVBoxLayout *>(m_formHost->layout());
    if (m_drafts.empty()) {
        auto *empty = new VText(tr(u"No items"_qs, u"لا توجد بنود"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), m_formHost);
        empty->setObjectName(QStringLiteral("grnFormEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        host->addWidget(empty, 1);
    } else {
        const VFormColumn form = buildFormColumn(m_formHost, u"grnFormScroll"_qs, u"grnForm"_qs, grnFormWidth, 10);
        auto *heading = new VText(u"PO: "_qs + m_order->poNumber,
                                  AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), form.form);
        heading->setObjectName(QStringLiteral("grnFormHeading"));
        form.fields->addWidget(heading);
        for (LineDraft &draft : m_drafts)
            form.fields->addWidget(buildLine(draft, form.form));
        auto *notes = new VTextField(tr(u"Notes"_qs, u"ملاحظات"_qs), m_notes, form.form);
        notes->setObjectName(QStringLiteral("grnFormNotes"));
        notes->setMaxLines(2);
        form.fields->addWidget(notes);
        form.fields->addStretch(1);
        host->addWidget(form.scroll, 1);
    }
    m_stack->setCurrentWidget(m_formHost);
    // Shown even when no line is left; submit() then answers with "No items".
    m_save->show();
    m_view = View::form;
    emit viewChanged();
}

// Builds one line's card and stores its two input fields in the draft, hence the non-const
// reference. The draft's controllers must exist by now, since the fields are bound to them and
// submit() reads the text from the controllers.
QWidget *GrnFormScreen::buildLine(LineDraft &draft, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *name = new VText(draft.displayName(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700),
                           content);
    name->setObjectName(QStringLiteral("grnLineName"));
    top->addWidget(name, 1);
    if (draft.variant) {
        auto *tag = new VStatusBadge(draft.variant->name, VBadgeStatus::processing, std::nullopt, content);
        tag->setObjectName(QStringLiteral("grnLineVariant"));
        top->addWidget(tag);
    }
    column->addLayout(top);
    // Both figures are cut to whole numbers for display only; draft.remaining keeps its fraction
    // for the limit check in submit().
    auto *figures = new VText(
        tr(u"Quantity"_qs, u"الكمية"_qs) + u": "_qs + QString::number(grnWhole(draft.item.quantity)) + u"   "_qs +
            tr(u"Remaining"_qs, u"المتبقي"_qs) + u": "_qs + QString::number(grnWhole(draft.remaining)),
        AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    figures->setObjectName(QStringLiteral("grnLineFigures"));
    figures->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    column->addWidget(figures);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    draft.receivedField = new VTextField(tr(u"Quantity Received"_qs, u"الكمية المستلمة"_qs), draft.received, content);
    draft.receivedField->setObjectName(QStringLiteral("grnLineReceived"));
    draft.receivedField->setKeyboardType(VKeyboardType::number);
    fields->addWidget(draft.receivedField, 1);
    draft.rejectedField = new VTextField(tr(u"Quantity Rejected"_qs, u"الكمية المرفوضة"_qs), draft.rejected, content);
    draft.rejectedField->setObjectName(QStringLiteral("grnLineRejected"));
    draft.rejectedField->setKeyboardType(VKeyboardType::number);
    fields->addWidget(draft.rejectedField, 1);
    column->addLayout(fields);
    auto *card = new VCard(content, parent);
    card->setObjectName(QStringLiteral("grnLine"));
    card->setPadding(QMargins(14, 12, 14, 12));
    return card;
}

QCoro::Task<void> GrnFormScreen::submit()
{
    // Nothing waits between this test and setting m_saving, so a second press during a save ends
    // here and creates no second receipt.
    if (!m_order || m_saving)
        co_return;
    const QString noItems = tr(u"No items"_qs, u"لا توجد بنود"_qs);
    if (m_drafts.empty()) {
        VSnackBar::show(this, noItems, VSnackBarKind::error);
        co_return;
    }
    std::vector<GrnItemInput> lines;
    for (const LineDraft &draft : m_drafts) {
        const std::optional<qint64> received = grnCount(draft.received->text());
        const std::optional<qint64> rejected = grnCount(draft.rejected->text());
        // Received counts everything delivered, with the rejected units among them: 5 and 2 pass,
        // 2 and 5 do not. Text that is not a whole number is refused too, and the first bad line
        // ends the whole attempt.
        if (!received || !rejected || *received < 0 || *rejected < 0 || *rejected > *received) {
            VSnackBar::show(this, draft.displayName() + u": invalid quantities"_qs, VSnackBarKind::error);
            co_return;
        }
        // A line left at 0 was not delivered this time and is skipped; its rejected count is also
        // 0 after the check above.
        if (*received < 1)
            continue;
        // Only accepted units count against what remains: with 5 remaining, 7 received and 2
        // rejected pass, while 7 and 1 do not. With 2.5 remaining, 3 accepted units are refused
        // and the message says "max 2".
        if (double(*received - *rejected) > draft.remaining) {
            VSnackBar::show(this, draft.displayName() + u": max "_qs + QString::number(grnWhole(draft.remaining)),
                            VSnackBarKind::error);
            co_return;
        }
        lines.push_back({draft.item.productId, draft.item.variantId, *received, *rejected});
    }
    // Reached with no lines when every count was 0 or empty, so an empty receipt is not sent.
    if (lines.empty()) {
        VSnackBar::show(this, noItems, VSnackBarKind::error);
        co_return;
    }
    QPointer<GrnFormScreen> self(this);
    m_saving = true;
    m_save->setLoading(true);
    const QString notesText = m_notes->text().trimmed();
    // Blank notes are passed as none instead of as an empty text.
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    // The handlers only note the failure text; it is shown further down, after the check that the
    // screen still exists.
    std::optional<QString> failure;
    std::optional<QString> saved;
    try {
        auto creating =
            m_scope.service<GrnService>().createGRN(std::move(lines), notes, m_order->id, m_order->supplierId);
        saved = co_await creating;
    } catch (const GrnServiceException &e) {
        failure = e.textForm();
    } catch (const PurchaseOrderValidationException &e) {
        failure = e.textForm();
    } catch (...) {
        failure = currentError();
    }
    if (!self)
        co_return;
    // Reset on success and failure alike, so after an error the user can correct the counts, which
    // are still in the fields, and press Save again.
    m_saving = false;
    m_save->setLoading(false);
    if (failure) {
        VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, VSnackBarKind::error);
        co_return;
    }
    // Stored before the pop, which comes last so that nothing here uses the screen once it has
    // been left.
    m_savedId = saved;
    VSnackBar::show(this, tr(u"Saved successfully"_qs, u"تم الحفظ بنجاح"_qs));
    Router *router = Router::of(this);
    // When there is no page to go back to, the screen stays open with its form.
    if (router && router->canPop())
        router->pop();
}
