/*
 * Collects a direction, an amount, a reason and a note for one product and hands them to
 * StockRepository as a StockAdjustment. The chips and the reason box update members as the user
 * picks, while the amount and the note are read from their controllers only on Save. The saving
 * runs as a coroutine that may outlive the sheet, so it reaches the sheet through a guarded
 * pointer. Exceptions from the repository become error messages, and success closes the sheet.
 */
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/stock/data/stock_quantity_text.h"
#include "features/stock/data/stock_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// Order of the entries in the reason box. The first one must equal the initial value of m_reason,
// because filling the box does not set that member.
constexpr StockAdjustmentReason kReasons[] = {StockAdjustmentReason::purchase, StockAdjustmentReason::returnReason,
                                              StockAdjustmentReason::damage, StockAdjustmentReason::correction,
                                              StockAdjustmentReason::opening};

} // namespace

// Works on its own copy of the product, so the stock shown is the one from the moment of opening.
// The amount starts at "1", the smallest that submit accepts.
StockAdjustmentSheet::StockAdjustmentSheet(AppScope &scope, Product product, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_product(std::move(product)), m_quantity(new VTextController(u"1"_qs, this)),
      m_note(new VTextController(this))
{
    setObjectName(u"stockAdjustmentSheet"_qs);
    const AppTheme &theme = AppTheme::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto *title = new VText(tr(u"Stock Adjustment"_qs, u"تعديل المخزون"_qs), theme.textTheme.titleLarge, this);
    title->setObjectName(u"stockAdjustTitle"_qs);
    column->addWidget(title);

    const bool rtl = ResponsiveContext::isRtl(parent);
    // The Arabic name is used only in a right-to-left view and only if it is present and not
    // empty; otherwise the main name stands in.
    const QString name = rtl && m_product.nameAr && !m_product.nameAr->isEmpty() ? *m_product.nameAr : m_product.name;
    auto *productName = new VText(name, theme.textTheme.titleMedium, this);
    productName->setObjectName(u"stockAdjustProduct"_qs);
    column->addWidget(productName);

    auto *current = new VText(tr(u"Current Stock"_qs, u"المخزون الحالي"_qs) + u": "_qs +
                                  StockQuantityText::plain(m_product.quantity),
                              theme.textTheme.bodyMedium, this);
    current->setObjectName(u"stockAdjustCurrent"_qs);
    column->addWidget(current);

    column->addWidget(new VText(tr(u"Adjustment Type"_qs, u"نوع التعديل"_qs), theme.textTheme.labelLarge, this));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(8);
    // The selected flags given here must match the initial m_increase, which is true; setIncrease
    // keeps them together afterwards.
    m_increaseChip = new VChip(tr(u"Increase"_qs, u"زيادة"_qs), true, this);
    m_increaseChip->setObjectName(u"stockAdjustIncrease"_qs);
    m_decreaseChip = new VChip(tr(u"Decrease"_qs, u"نقصان"_qs), false, this);
    m_decreaseChip->setObjectName(u"stockAdjustDecrease"_qs);
    connect(m_increaseChip, &VChip::clicked, this, [this] { setIncrease(true); });
    connect(m_decreaseChip, &VChip::clicked, this, [this] { setIncrease(false); });
    segments->addWidget(m_increaseChip);
    segments->addWidget(m_decreaseChip);
    segments->addStretch(1);
    column->addLayout(segments);

    m_quantityField = new VTextField(tr(u"Quantity"_qs, u"الكمية"_qs), m_quantity, this);
    m_quantityField->setObjectName(u"stockAdjustQuantity"_qs);
    m_quantityField->setKeyboardType(VKeyboardType::number);
    // Digits only, so neither a sign nor a point can be typed. An empty field still passes here
    // and is left to submit.
    if (QLineEdit *line = m_quantityField->lineEdit())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), line));
    column->addWidget(m_quantityField);

    column->addWidget(new VText(tr(u"Reason"_qs, u"السبب"_qs), theme.textTheme.labelLarge, this));
    m_reasonBox = new QComboBox(this);
    m_reasonBox->setObjectName(u"stockAdjustReason"_qs);
    for (StockAdjustmentReason reason : kReasons)
        m_reasonBox->addItem(reasonLabel(reason, parent), int(reason));
    // Connected after the box is filled, so the jump to the first entry does not reach the
    // handler. The reason comes from the item's data, not from its position.
    connect(m_reasonBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_reason = StockAdjustmentReason(m_reasonBox->itemData(index).toInt()); });
    column->addWidget(m_reasonBox);

    m_noteField = new VTextField(tr(u"Note (optional)"_qs, u"ملاحظة (اختياري)"_qs), m_note, this);
    m_noteField->setObjectName(u"stockAdjustNote"_qs);
    m_noteField->setMaxLines(2);
    column->addWidget(m_noteField);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, this);
    m_save->setObjectName(u"stockAdjustSave"_qs);
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { submit(); });
    column->addWidget(m_save);
}

VSheet *StockAdjustmentSheet::open(QWidget *context, AppScope &scope, const Product &product)
{
    // The context becomes the sheet's parent, which the constructor and tr ask for the interface
    // language.
    return VSheet::open(context, new StockAdjustmentSheet(scope, product, context));
}

QString StockAdjustmentSheet::reasonLabel(StockAdjustmentReason reason, const QWidget *view)
{
    const auto pick = [view](const char16_t *english, const char16_t *arabic) {
        return ResponsiveContext::localized(view, QString::fromUtf16(english), QString::fromUtf16(arabic));
    };
    // There is no default branch, so compilers that check enum switches can warn when a new reason
    // has no label.
    switch (reason) {
    case StockAdjustmentReason::purchase:
        return pick(u"Purchase", u"مشتريات");
    case StockAdjustmentReason::returnReason:
        return pick(u"Return", u"مرتجع");
    case StockAdjustmentReason::damage:
        return pick(u"Damage", u"تالف");
    case StockAdjustmentReason::correction:
        return pick(u"Correction", u"تصحيح");
    case StockAdjustmentReason::opening:
        return pick(u"Opening Inventory", u"مخزون افتتاحي");
    }
    // Reached only by a value outside the listed reasons, which gets an empty label.
    return {};
}

QString StockAdjustmentSheet::tr(const QString &english, const QString &arabic) const
{
    // The parent is asked first and the sheet itself only when it has none. This two-text overload
    // hides QObject::tr inside the class.
    return ResponsiveContext::localized(parentWidget() ? parentWidget() : this, english, arabic);
}

void StockAdjustmentSheet::setIncrease(bool increase)
{
    m_increase = increase;
    m_increaseChip->setSelected(increase);
    m_decreaseChip->setSelected(!increase);
}

void StockAdjustmentSheet::submit()
{
    // A second Save while the first is still running would apply the adjustment twice.
    if (m_submitting)
        return;
    const std::optional<double> amount = NumberText::read(m_quantity->text().trimmed());
    // An unreadable amount or one below 1, such as 0, ends here without a message. The busy state
    // is not set yet, so Save stays usable.
    if (!amount || *amount < 1)
        return;
    m_submitting = true;
    m_save->setLoading(true);
    const QString note = m_note->text().trimmed();
    // A note of nothing but spaces is empty after trimming and is passed on as no note at all.
    StockAdjustment adjustment{m_product.id, *amount, m_increase, m_reason,
                               note.isEmpty() ? std::nullopt : std::optional<QString>(note)};
    QWidget *context = parentWidget() ? parentWidget() : this;
    // The lambda captures nothing, because captures would die with the temporary lambda at the
    // first suspension; parameters are kept in the coroutine's frame. The scope is still a
    // reference and must live until the task ends.
    [](QPointer<StockAdjustmentSheet> self, QPointer<QWidget> context, AppScope &scope,
       StockAdjustment adjustment) -> QCoro::Task<void> {
        QString refusal;
        try {
            auto adjusting = scope.service<StockRepository>().adjustStock(adjustment);
            co_await adjusting;
        } catch (const StockStateException &e) {
            // Each kind other than productNotFound is reported as a decrease below zero, so a new
            // kind needs its own branch here.
            refusal = e.kind() == StockStateException::Kind::productNotFound
                          ? ResponsiveContext::localized(context, u"Product not found"_qs, u"المنتج غير موجود"_qs)
                          : ResponsiveContext::localized(context, u"Cannot decrease stock below zero"_qs,
                                                         u"لا يمكن تقليل المخزون إلى أقل من صفر"_qs);
        } catch (const StockAdjustmentTooLargeException &) {
            // The limits of 1000 units and 100 times the stock are plain text here and must be
            // kept in step with the check that throws.
            refusal = ResponsiveContext::localized(
                context,
                u"This adjustment is too large: at most 1000 units, and at most 100 times the current stock, at once"_qs,
                u"هذا التعديل كبير جداً: الحد الأقصى 1000 وحدة، وما لا يزيد عن 100 ضعف المخزون الحالي في المرة الواحدة"_qs);
        } catch (...) {
            // Takes whatever the typed handlers above did not. The error text goes to the log and
            // also to the end of the message the user sees.
            const QString error = currentError();
            qWarning().noquote() << u"StockAdjustmentSheet: "_qs + error;
            refusal = ResponsiveContext::localized(context, u"The stock could not be adjusted: "_qs,
                                                   u"تعذّر تعديل المخزون: "_qs) +
                      error;
        }
        // The sheet may have been destroyed during the wait. In that case nothing more is shown,
        // whether the adjustment succeeded or not.
        if (!self)
            co_return;
        // The busy state is cleared before the outcome is looked at, so that a refused adjustment
        // can be corrected and saved again.
        self->m_submitting = false;
        self->m_save->setLoading(false);
        if (!refusal.isEmpty()) {
            VSnackBar::show(self, refusal, VSnackBarKind::error);
            co_return;
        }
        // Shown on the context because the sheet is about to close; the sheet serves only if the
        // context is gone.
        VSnackBar::show(context ? context.data() : self.data(),
                        ResponsiveContext::localized(self, u"Stock adjusted successfully"_qs,
                                                     u"تم تعديل المخزون بنجاح"_qs));
        // Comes last, since the message above still uses the sheet.
        VSheet::closeHolding(self);
    }(QPointer<StockAdjustmentSheet>(this), QPointer<QWidget>(context), m_scope, std::move(adjustment));
}
