/*
 * Edits one tax in a form, or creates one when none was passed in. The constructor fills the
 * fields from a copy of the tax, and nothing reaches the repository until save() has checked the
 * name and the rate. save() then reads the text controllers, the type control and the checkbox,
 * calls update() or add(), and closes the sheet. The repository is held by reference, so it has to
 * outlive the sheet.
 */
#include "features/tax/ui/widgets/tax_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Blank text becomes no value: "  " gives nullopt and " VAT " gives "VAT".
std::optional<QString> trimmedTaxText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Values of the type control's segments. The constructor selects by them and save() compares with
// them, so both must use the same constants.
const QString kExclusive = QStringLiteral("exclusive");
const QString kInclusive = QStringLiteral("inclusive");

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. m_tax has
// to come before m_ratePrefill, and that before m_rateCtrl, because each is built from the one
// before. The prefill is kept so that save() can tell whether the rate was edited.
TaxSheet::TaxSheet(TaxRepository &repository, std::optional<TaxConfig> tax, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_tax(std::move(tax)),
      m_ratePrefill(m_tax ? NumberText::writeFixed(m_tax->rate, 2) : QString()),
      m_nameCtrl(new VTextController(m_tax ? m_tax->name : QString(), this)),
      m_nameArCtrl(new VTextController(m_tax ? m_tax->nameAr.value_or(QString()) : QString(), this)),
      m_rateCtrl(new VTextController(m_ratePrefill, this)),
      m_descriptionCtrl(new VTextController(m_tax ? m_tax->description.value_or(QString()) : QString(), this))
{
    setObjectName(QStringLiteral("taxSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    auto *title = new VText(isEditing() ? tr(u"Edit Tax"_qs, u"تعديل الضريبة"_qs)
                                        : tr(u"Add New Tax"_qs, u"إضافة ضريبة جديدة"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}), this);
    title->setObjectName(QStringLiteral("taxSheetTitle"));
    column->addWidget(title);

    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    m_name = new VTextField(tr(u"Tax Name"_qs, u"اسم الضريبة"_qs), m_nameCtrl, this);
    m_name->setObjectName(QStringLiteral("taxNameField"));
    m_name->setPrefixIcon(VIcon::toIcon(VIcons::invoice, AppColors::muted));
    m_name->setAutofocus(true);
    // Text made of spaces alone counts as empty, in line with save(), which trims the name before
    // storing it.
    m_name->setValidator([required](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(required) : std::nullopt;
    });
    m_nameAr = new VTextField(tr(u"Name (Arabic)"_qs, u"الاسم (عربي)"_qs), m_nameArCtrl, this);
    m_nameAr->setObjectName(QStringLiteral("taxNameArField"));
    m_nameAr->setPrefixIcon(VIcon::toIcon(VIcons::translate, AppColors::muted));
    m_rate = new VTextField(tr(u"Rate %"_qs, u"النسبة %"_qs), m_rateCtrl, this);
    m_rate->setObjectName(QStringLiteral("taxRateField"));
    m_rate->setPrefixText(u"%"_qs);
    m_rate->setKeyboardType(VKeyboardType::decimal);
    // An empty field gets the "required" message; text that is no number or lies outside the range
    // gets "0-100". Both ends are allowed: 0 and 100 pass, 100.5 and -1 do not.
    m_rate->setValidator([required](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return required;
        const std::optional<double> rate = NumberText::read(text.trimmed());
        if (!rate || *rate < 0.0 || *rate > 100.0)
            return u"0-100"_qs;
        return std::nullopt;
    });
    for (VTextField *f : {m_name, m_nameAr, m_rate})
        column->addWidget(f);

    auto *typeCaption = new VText(tr(u"Tax Type"_qs, u"نوع الضريبة"_qs),
                                  AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), this);
    typeCaption->setThemedColor(AppColors::muted, AppColors::darkInk2);
    column->addWidget(typeCaption);
    // The change callback does nothing, since save() reads the selected value when it needs it.
    m_type = new VSegmentedControl({{kExclusive, tr(u"Exclusive"_qs, u"مضافة"_qs)},
                                    {kInclusive, tr(u"Inclusive"_qs, u"شاملة"_qs)}},
                                   [](const QString &) {},
                                   this);
    m_type->setObjectName(QStringLiteral("taxTypeControl"));
    // A new tax starts as exclusive; only an existing inclusive one selects the other segment.
    m_type->setValue(m_tax && m_tax->type == TaxType::inclusive ? kInclusive : kExclusive);
    column->addWidget(m_type);

    m_description = new VTextField(tr(u"Description"_qs, u"الوصف"_qs), m_descriptionCtrl, this);
    m_description->setObjectName(QStringLiteral("taxDescriptionField"));
    m_description->setPrefixIcon(VIcon::toIcon(VIcons::editNote, AppColors::muted));
    m_description->setMaxLines(2);
    column->addWidget(m_description);

    auto *defaultRow = new QHBoxLayout;
    auto *defaultTexts = new QVBoxLayout;
    defaultTexts->setSpacing(2);
    defaultTexts->addWidget(new VText(tr(u"Default Tax"_qs, u"ضريبة افتراضية"_qs),
                                      AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), this));
    auto *subtitle = new VText(tr(u"Automatically applied to new products"_qs, u"تُطبق تلقائياً على المنتجات الجديدة"_qs),
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), this);
    subtitle->setThemedColor(AppColors::muted, AppColors::darkInk2);
    defaultTexts->addWidget(subtitle);
    defaultRow->addLayout(defaultTexts, 1);
    m_default = new QCheckBox(this);
    m_default->setObjectName(QStringLiteral("taxDefaultSwitch"));
    // For a new tax the box starts unchecked. Saving with it checked takes the flag from whichever
    // tax had it.
    m_default->setChecked(m_tax && m_tax->isDefault);
    m_default->setAccessibleName(tr(u"Default Tax"_qs, u"ضريبة افتراضية"_qs));
    defaultRow->addWidget(m_default, 0, Qt::AlignVCenter);
    column->addLayout(defaultRow);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, this);
    m_save->setObjectName(QStringLiteral("taxSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    column->addSpacing(4);
    column->addWidget(m_save);
}

TaxSheet *TaxSheet::open(QWidget *context, TaxRepository &repository, std::optional<TaxConfig> tax)
{
    // The parent is the window rather than the calling widget, so the sheet is not tied to the
    // lifetime of a part of the screen.
    auto *sheet = new TaxSheet(repository, std::move(tax), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    // Focus is given after the sheet has been opened, so that typing can start with the name.
    sheet->m_name->input()->setFocus();
    return sheet;
}

bool TaxSheet::save()
{
    // Both results are fetched before they are tested. Joined as validate() && validate(), a bad
    // name would stop the rate from being checked in the same press.
    const bool nameOk = m_name->validate();
    const bool rateOk = m_rate->validate();
    if (!nameOk || !rateOk)
        return false;
    const QString name = m_nameCtrl->text().trimmed();
    const std::optional<QString> nameAr = trimmedTaxText(m_nameArCtrl->text());
    const std::optional<QString> description = trimmedTaxText(m_descriptionCtrl->text());
    // A stored rate of 33.3333 is prefilled as 33.33; left alone, it is saved as 33.3333 again,
    // while typing 33.3 stores 33.3. Trimming both sides keeps stray spaces from counting as an
    // edit. The fallback to 0.0 is not reached after validation, which has already refused
    // unreadable text.
    const QString rateText = m_rateCtrl->text().trimmed();
    // An untouched rate keeps the stored one rather than the two decimals it was shown with.
    const double rate = m_tax && rateText == m_ratePrefill.trimmed() ? m_tax->rate
                                                                      : NumberText::read(rateText).value_or(0.0);
    const TaxType type = m_type->value() == kInclusive ? TaxType::inclusive : TaxType::exclusive;
    // update() finds the tax by its id and leaves its active flag and creation time alone; add()
    // makes a new id and an active tax.
    if (m_tax)
        m_repository.update(m_tax->id, name, nameAr, rate, type, m_default->isChecked(), description);
    else
        m_repository.add(name, nameAr, rate, type, m_default->isChecked(), description);
    // Closing comes last, after the final use of the sheet's members. The repository has emitted
    // changed() by then, and a failed check returned earlier, leaving the sheet open with its
    // input.
    VSheet::closeHolding(this);
    return true;
}
