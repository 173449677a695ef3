/*
 * Builds the form for a new conversion, checks the two units and the factor, and writes them
 * through the repository. open() is the way in: it turns away a list of fewer than two units,
 * makes the form and hands it to a VSheet. The constructor fills both boxes from the same unit
 * list with nothing chosen, and the messages under them stay hidden until a check fails. save()
 * runs the checks, reads the values before it suspends, and afterwards reaches the form only
 * through a guarded pointer, because the sheet may be closed while the write runs.
 */
#include "features/units/ui/widgets/conversion_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/ui/widgets/unit_form_parts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {
// Index -1 is how each box starts, so "nothing chosen" comes back as none and cannot be taken for
// an id.
std::optional<QString> chosenId(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}
} // namespace

ConversionSheet::ConversionSheet(UnitConversionRepository &repository, std::vector<Unit> units, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_units(std::move(units)), m_factorCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("conversionSheet"));
    const bool rtl = ResponsiveContext::isRtl(this);
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // The form scrolls when the window is too low for it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("conversionSheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    m_form = new QWidget;
    QVBoxLayout *column = UnitFormParts::column(m_form);
    // The scroll area takes ownership of the form here. The column is set on the form before this
    // call because QScrollArea needs the page's layout in place when it takes the page.
    scroll->setWidget(m_form);
    // The panel's own colour shows through: a scroll area paints its page in the window colour.
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on for the page it is given, so switching it off only lasts when
    // done after that call.
    m_form->setAutoFillBackground(false);
    QWidget *form = m_form;
    column->addWidget(UnitFormParts::title(tr(u"Add Conversion"_qs, u"إضافة تحويل"_qs),
                                           QStringLiteral("conversionSheetTitle"), form));

    auto labelled = [&](const QString &label, QComboBox *box, VText *error) {
        auto *group = new QVBoxLayout;
        group->setSpacing(6);
        group->addWidget(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), form));
        group->addWidget(box);
        group->addWidget(error);
        column->addLayout(group);
    };
    // unitBox() and errorText() create their widgets under m_form, and unitBox() reads m_units, so
    // both members must be set by now.
    m_from = unitBox(QStringLiteral("conversionFromBox"), rtl);
    m_fromError = errorText(QStringLiteral("conversionFromError"));
    labelled(tr(u"From Unit"_qs, u"من وحدة"_qs), m_from, m_fromError);
    m_to = unitBox(QStringLiteral("conversionToBox"), rtl);
    m_toError = errorText(QStringLiteral("conversionToError"));
    labelled(tr(u"To Unit"_qs, u"إلى وحدة"_qs), m_to, m_toError);

    m_factor = new VTextField(tr(u"Conversion Factor"_qs, u"معامل التحويل"_qs), m_factorCtrl, form);
    m_factor->setObjectName(QStringLiteral("conversionFactorField"));
    m_factor->setKeyboardType(VKeyboardType::decimal);
    m_factor->setTextInputAction(VTextInputAction::done);
    const QString required = UnitFormParts::requiredMessage(this);
    // Zero and negative numbers get the same message as text that is no number: 0 and -2 fail, 0.5
    // passes. save() dereferences the same parse without a further test, so the two must keep
    // reading the text in the same way.
    m_factor->setValidator([required](const QString &text) -> std::optional<QString> {
        const std::optional<double> factor = NumberText::read(text.trimmed());
        if (!factor || *factor <= 0)
            return required;
        return std::nullopt;
    });
    column->addWidget(m_factor);

    // The task that save() returns is dropped here. A QCoro task starts at once and runs to its
    // end without its handle.
    m_save = UnitFormParts::saveButton(
        QStringLiteral("conversionSaveButton"), [this] { save(); }, form);
    column->addSpacing(4);
    column->addWidget(m_save);
}

// Taken from the form itself: a scroll area bounds its own hint whatever its page needs, so a hint
// by way of the outer layout could be too small.
QSize ConversionSheet::sizeHint() const
{
    return m_form->sizeHint();
}

QComboBox *ConversionSheet::unitBox(const QString &objectName, bool rightToLeft)
{
    auto *box = new QComboBox(m_form);
    box->setObjectName(objectName);
    // The id travels as item data beside the label, so two units with the same label are still
    // told apart.
    for (const Unit &unit : m_units)
        box->addItem(choiceLabel(unit, rightToLeft), unit.id);
    // A combo box selects its first item when items are added to an empty box. Clearing that makes
    // the user choose, and chosenId() gives none until then.
    box->setCurrentIndex(-1);
    // activated comes from a user's choice and not from setCurrentIndex(). That matters here: when
    // the first box is built the error texts do not exist yet, and the lambda uses both.
    connect(box, &QComboBox::activated, this, [this] {
        // Once a message shows, it follows the choices.
        if (m_fromError->isVisible() || m_toError->isVisible())
            validateUnits();
    });
    return box;
}

VText *ConversionSheet::errorText(const QString &objectName)
{
    auto *error = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), m_form);
    error->setObjectName(objectName);
    error->setThemedColor(AppColors::danger, AppColors::dangerDark);
    error->hide();
    return error;
}

QString ConversionSheet::choiceLabel(const Unit &unit, bool rightToLeft)
{
    // A blank Arabic name would leave the choice without a label.
    if (rightToLeft && unit.nameAr && !unit.nameAr->trimmed().isEmpty())
        return *unit.nameAr;
    return unit.name;
}

ConversionSheet *ConversionSheet::open(QWidget *context, UnitConversionRepository &repository, std::vector<Unit> units)
{
    if (units.size() < 2) {
        VToast::show(context, ResponsiveContext::localized(context, u"No units found"_qs, u"لا توجد وحدات"_qs));
        return nullptr;
    }
    // The constructor asks for direction and language through the new widget, so it gets its
    // parent now and not only when the sheet takes it in.
    auto *sheet = new ConversionSheet(repository, std::move(units), context ? context->window() : nullptr);
    sheet->m_context = context;
    VSheet::open(context, sheet);
    return sheet;
}

// The second box fails when it is empty or repeats the first, and the message goes under the
// second box only. With "kg" in both, the from-unit passes and the to-unit is marked; with no
// from-unit and "g" as the to-unit, only the from-unit is marked. Texts and visibility are set on
// each run, so a corrected choice clears its message.
bool ConversionSheet::validateUnits()
{
    const std::optional<QString> from = chosenId(m_from);
    const std::optional<QString> to = chosenId(m_to);
    const QString required = UnitFormParts::requiredMessage(this);
    const bool fromOk = from.has_value();
    const bool toOk = to.has_value() && to != from;
    m_fromError->setText(fromOk ? QString() : required);
    m_fromError->setVisible(!fromOk);
    m_toError->setText(toOk ? QString() : required);
    m_toError->setVisible(!toOk);
    return fromOk && toOk;
}

QCoro::Task<void> ConversionSheet::save()
{
    if (m_saving)
        co_return;
    // Every field shows its message, not only the first that fails.
    bool ok = validateUnits();
    // validate() stands to the left of && so that it runs even when the units have already failed.
    ok = m_factor->validate() && ok;
    if (!ok)
        co_return;
    // These dereferences rely on the checks just passed, with no suspension in between. The values
    // are copied now because the form may be gone once the write has ended.
    const QString from = *chosenId(m_from);
    const QString to = *chosenId(m_to);
    const double factor = *NumberText::read(m_factorCtrl->text().trimmed());
    QPointer<ConversionSheet> self(this);
    // m_context is set by open() only; a form built directly falls back to its window.
    QPointer<QWidget> context(m_context ? m_context : window());
    m_saving = true;
    m_save->setLoading(true);
    try {
        QCoro::Task<void> created = m_repository.create(from, to, factor);
        co_await created;
    } catch (const std::exception &e) {
        // The sheet went away during the write, so no member may be touched. The failure is told
        // over the context instead, and showError() does nothing when that is gone too.
        if (!self) {
            UnitFormParts::showError(context, QString::fromUtf8(e.what()));
            co_return;
        }
        // Undone only after a failure, so the user can try again. After a success m_saving stays
        // true, and a further press on the closing sheet writes nothing.
        m_saving = false;
        m_save->setLoading(false);
        UnitFormParts::showError(this, QString::fromUtf8(e.what()));
        co_return;
    }
    // Tied to the context and not to the form, so a success is told even when the sheet was
    // dismissed meanwhile.
    if (context)
        VToast::show(context,
                     ResponsiveContext::localized(context, u"Unit conversion saved"_qs, u"تم حفظ تحويل الوحدات"_qs));
    if (self)
        UnitFormParts::closeHost(this);
}
