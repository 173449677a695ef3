/*
 * Builds a single-column form, filled from a stored asset or from defaults, and turns it into one
 * repository write. The constructor keeps the text it put into each figure field, and price(),
 * salvage() and months() weigh the present text against it, both for validation and for the write.
 * save() validates, marks the sheet busy, then awaits an update or a create, depending on whether
 * m_asset is set. Because the sheet can be destroyed during that wait, the code after it looks at
 * a guarded pointer before touching any member.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_form_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_field.h"
#include "shared/widgets/v_form_fields.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// A whole number of years of at least one.
std::optional<qint64> wholeYears(const QString &text)
{
    // The bounds also keep the cast and the later multiplication by 12 small: "1000" is the
    // largest answer and gives 12000 months. "2.5" fails the floor test, as would a NaN, and an
    // infinity fails the upper bound.
    const std::optional<double> value = NumberText::read(text);
    if (!value || *value < 1 || *value != std::floor(*value) || *value > 1000)
        return std::nullopt;
    return qint64(*value);
}

} // namespace

FixedAssetFormSheet::FixedAssetFormSheet(std::shared_ptr<FixedAssetRepository> repository, std::optional<FixedAssetModel> asset,
                                         QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_asset(std::move(asset))
{
    setObjectName(QStringLiteral("assetFormSheet"));
    // Hides QObject::tr within the constructor. The language is chosen as each text is built, so
    // the fields receive finished strings.
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    const QString invalid = tr(u"Invalid value"_qs, u"قيمة غير صالحة"_qs);
    // These three texts must be set before the fields are made, since they fill them and are later
    // compared with what the fields hold. Commas are taken out so that the field starts with an
    // ungrouped figure.
    m_priceShown = m_asset ? AssetTexts::amount(m_asset->purchasePrice).remove(u',') : QString();
    // Integer division drops odd months: a life of 30 months shows as 2 years. months() gives the
    // 30 back as long as the text still reads "2".
    m_lifeShown = m_asset ? QString::number(m_asset->usefulLifeMonths / 12) : u"5"_qs;
    m_salvageShown = m_asset ? AssetTexts::amount(m_asset->salvageValue).remove(u',') : u"0"_qs;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 0);
    const VFormColumn page = buildFormColumn(this, u"assetFormScroll"_qs, u"assetForm"_qs, 720, 14);
    QWidget *form = page.form;
    QVBoxLayout *column = page.fields;
    outer->addWidget(page.scroll);

    m_title = new VText(isEditing() ? tr(u"Edit Asset"_qs, u"تعديل أصل"_qs)
                                    : tr(u"Add New Asset"_qs, u"إضافة أصل جديد"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), form);
    m_title->setObjectName(QStringLiteral("assetSheetTitle"));
    column->addWidget(m_title);

    m_name = VFormFields::field(this, tr(u"Asset Name"_qs, u"اسم الأصل"_qs), m_asset ? m_asset->name : QString(), u"assetNameField"_qs);
    m_name->setAutofocus(true);
    m_name->setRequired(true);
    m_name->setValidator(VFormFields::required(required));
    column->addWidget(m_name);

    m_nameAr = VFormFields::field(this, tr(u"Asset Name (Arabic)"_qs, u"اسم الأصل (عربي)"_qs),
                     m_asset ? m_asset->nameAr.value_or(QString()) : QString(), u"assetNameArField"_qs);
    column->addWidget(m_nameAr);

    auto *dateLabel = new VText(tr(u"Purchase Date"_qs, u"تاريخ الشراء"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), form);
    column->addWidget(dateLabel);
    // A new asset starts on today's date; an edit shows the stored one.
    const DateTime bought = m_asset ? m_asset->purchaseDate : VDateField::startOf(QDate::currentDate());
    m_date = new VDateField(bought, QDate(2000, 1, 1), 0, u"asset"_qs, form);
    // The date and the price made the stored depreciation; an edit keeps both.
    m_date->setEditable(!isEditing());
    column->addWidget(m_date);

    m_price = VFormFields::field(this, tr(u"Purchase Price"_qs, u"سعر الشراء"_qs), m_priceShown, u"assetPriceField"_qs);
    m_price->setKeyboardType(VKeyboardType::decimal);
    m_price->setRequired(true);
    // Locked on an edit, matching save(), which puts neither price nor date into the
    // FixedAssetEdit.
    m_price->setEnabled(!isEditing());
    m_price->setValidator(VFormFields::positiveNumber(required, invalid));
    column->addWidget(m_price);

    auto *methodLabel = new VText(tr(u"Depreciation Method"_qs, u"طريقة الإهلاك"_qs),
                                  AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), form);
    column->addWidget(methodLabel);
    m_method = new QComboBox(form);
    m_method->setObjectName(QStringLiteral("assetMethodBox"));
    // Each entry carries its enum value as item data, and save() reads that instead of the row
    // index, so the order of this list can change without altering what is stored.
    for (DepreciationMethod method : {DepreciationMethod::straightLine, DepreciationMethod::decliningBalance})
        m_method->addItem(AssetTexts::method(this, method), int(method));
    m_method->setCurrentIndex(m_asset ? m_method->findData(int(m_asset->depreciationMethod)) : 0);
    column->addWidget(m_method);

    m_life = VFormFields::field(this, tr(u"Useful Life (years)"_qs, u"العمر الإنتاجي (سنوات)"_qs), m_lifeShown, u"assetLifeField"_qs);
    m_life->setKeyboardType(VKeyboardType::number);
    m_life->setRequired(true);
    // Blank text gets the "required" message, while text such as "0" or "2.5" gets the ">= 1" one.
    // The message is captured by value because the validator outlives the constructor.
    m_life->setValidator([required](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return required;
        return wholeYears(text) ? std::nullopt : std::optional<QString>(u">= 1"_qs);
    });
    column->addWidget(m_life);

    m_salvage = VFormFields::field(this, tr(u"Salvage Value"_qs, u"قيمة الخردة"_qs), m_salvageShown, u"assetSalvageField"_qs);
    m_salvage->setKeyboardType(VKeyboardType::decimal);
    // What cannot be read counts as nothing left at the end; more than the price is refused, as
    // nothing could then be written off.
    m_salvage->setValidator([this, invalid](const QString &) -> std::optional<QString> {
        // The text passed in is ignored: the check compares two fields, so it reads both through
        // salvage() and price(). With a price of 1000, a salvage value of 1000 passes and 1001 is
        // refused. Since a later change of price can break the rule, save() runs this check again.
        return salvage() > price() ? std::optional<QString>(invalid) : std::nullopt;
    });
    column->addWidget(m_salvage);

    m_location = VFormFields::field(this, tr(u"Location"_qs, u"الموقع"_qs), m_asset ? m_asset->location.value_or(QString()) : QString(),
                       u"assetLocationField"_qs);
    column->addWidget(m_location);
    m_notes =
        VFormFields::field(this, tr(u"Notes"_qs, u"ملاحظات"_qs), m_asset ? m_asset->notes.value_or(QString()) : QString(), u"assetNotesField"_qs);
    m_notes->setMaxLines(2);
    column->addWidget(m_notes);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("assetSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    // The returned task is dropped on purpose here: a QCoro task starts at once and runs on to its
    // end without anyone holding it.
    m_save->setOnPressed([this] { save(); });
    column->addSpacing(6);
    column->addWidget(m_save);
}

FixedAssetFormSheet *FixedAssetFormSheet::open(QWidget *context, std::shared_ptr<FixedAssetRepository> repository,
                                               std::optional<FixedAssetModel> asset)
{
    auto *sheet = new FixedAssetFormSheet(std::move(repository), std::move(asset), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    sheet->m_name->input()->setFocus();
    return sheet;
}

double FixedAssetFormSheet::price() const
{
    // A new asset has no stored price to fall back on, so nullopt is passed and the typed text has
    // to supply the figure.
    return VFormFields::figure(m_price, m_priceShown,
                               m_asset ? std::optional(m_asset->purchasePrice) : std::nullopt);
}

double FixedAssetFormSheet::salvage() const
{
    return VFormFields::figure(m_salvage, m_salvageShown,
                               m_asset ? std::optional(m_asset->salvageValue) : std::nullopt);
}

qint64 FixedAssetFormSheet::months() const
{
    // The comparison is on the exact text. For a stored life of 30 months shown as "2", leaving
    // "2" returns 30, not 24, while typing "3" returns 36. Text that is no whole number of years
    // would give 0, but save() has validated the field before it asks.
    const QString text = m_life->controller()->text();
    if (m_asset && text == m_lifeShown)
        return m_asset->usefulLifeMonths;
    return wholeYears(text).value_or(0) * 12;
}

QCoro::Task<void> FixedAssetFormSheet::save()
{
    // m_saving is set before the first co_await, so a second press cannot slip in between this
    // test and the write.
    if (m_saving)
        co_return;
    bool valid = true;
    // validate() stands on the left of && so that it runs for all four fields. The other way
    // round, the first failure would short-circuit the rest and leave their errors unshown.
    for (VTextField *f : {m_name, m_price, m_life, m_salvage})
        valid = f->validate() && valid;
    if (!valid)
        co_return;
    const auto method = DepreciationMethod(m_method->currentData().toInt());
    // Becomes null if the sheet is destroyed while the coroutine is suspended; a plain `this`
    // would dangle without any sign.
    QPointer<FixedAssetFormSheet> self(this);
    m_saving = true;
    m_save->setLoading(true);
    try {
        if (m_asset) {
            // Lives in the coroutine's frame past the co_await, so it stays valid for as long as
            // the update runs.
            FixedAssetEdit edit;
            edit.id = m_asset->id;
            edit.name = m_name->controller()->text().trimmed();
            edit.nameAr = VFormFields::given(m_nameAr);
            edit.salvageValue = salvage();
            edit.usefulLifeMonths = months();
            edit.method = method;
            edit.location = VFormFields::given(m_location);
            edit.notes = VFormFields::given(m_notes);
            QCoro::Task<void> updated = m_repository->update(edit);
            co_await updated;
        } else {
            FixedAssetDraft draft;
            draft.name = m_name->controller()->text().trimmed();
            draft.nameAr = VFormFields::given(m_nameAr);
            draft.purchaseDate = m_date->date();
            draft.purchasePrice = price();
            draft.salvageValue = salvage();
            draft.usefulLifeMonths = months();
            draft.method = method;
            draft.location = VFormFields::given(m_location);
            draft.notes = VFormFields::given(m_notes);
            QCoro::Task<QString> created = m_repository->create(draft);
            co_await created;
        }
    } catch (const std::exception &e) {
        // Must come before any member access, as the failure may arrive after the sheet is gone.
        // Clearing the busy state next lets the user press Save again.
        if (!self)
            co_return;
        m_saving = false;
        m_save->setLoading(false);
        VToast::show(this,
                     ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                         ResponsiveContext::failureText(this, e),
                     {VToastKind::danger});
        co_return;
    }
    // The same test for the successful path: the write stands even if the sheet has gone, and
    // there is then nothing left to reset or close.
    if (!self)
        co_return;
    m_saving = false;
    m_save->setLoading(false);
    VSheet::closeHolding(this);
}
