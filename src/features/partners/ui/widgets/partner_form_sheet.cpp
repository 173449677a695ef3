/*
 * Shows a form for a partner's data and writes it to the repository as a new partner or as a
 * change to an existing one. Whether m_partner holds a value decides the mode: it sets the title,
 * the initial texts and, in save, the choice between update and add. The constructor remembers the
 * two figures as it displayed them, and save hands those texts on with the stored numbers, so that
 * rounding for display does not overwrite the exact values. open is the static way in: it creates
 * the sheet, shows it and puts the cursor in the name field.
 */
#include "features/partners/ui/widgets/partner_form_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/partners/data/partner_repository.h"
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

#include <QScrollArea>
#include <QVBoxLayout>

PartnerFormSheet::PartnerFormSheet(std::shared_ptr<PartnerRepository> repository, std::optional<PartnerModel> partner, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_partner(std::move(partner))
{
    setObjectName(QStringLiteral("partnerFormSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    const QString invalid = tr(u"Invalid value"_qs, u"قيمة غير صالحة"_qs);
    // These texts are rounded: an amount of 1250.75 is shown as "1251" and a share of 33.333 as
    // "33.3". They are kept as members because save needs them to tell an untouched figure from an
    // edited one. For a new partner both stay empty.
    m_amountShown = m_partner ? QString::number(m_partner->contributionAmount, 'f', 0) : QString();
    m_percentageShown = m_partner ? QString::number(m_partner->contributionPercentage, 'f', 1) : QString();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 0);
    // The fields go into page.fields and have page.form as the surrounding widget; only
    // page.scroll is added to the sheet's own layout, so the form scrolls inside the sheet.
    const VFormColumn page = buildFormColumn(this, u"partnerFormScroll"_qs, u"partnerForm"_qs, 720, 14);
    QWidget *form = page.form;
    QVBoxLayout *column = page.fields;
    outer->addWidget(page.scroll);

    m_title = new VText(isEditing() ? tr(u"Edit Partner"_qs, u"تعديل شريك"_qs)
                                    : tr(u"Add New Partner"_qs, u"إضافة شريك جديد"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), form);
    m_title->setObjectName(QStringLiteral("partnerSheetTitle"));
    column->addWidget(m_title);

    m_name = VFormFields::field(this, tr(u"Partner Name"_qs, u"اسم الشريك"_qs), m_partner ? m_partner->name : QString(),
                   u"partnerNameField"_qs);
    m_name->setAutofocus(true);
    m_name->setRequired(true);
    m_name->setValidator(VFormFields::required(required));
    column->addWidget(m_name);
    m_nameAr = VFormFields::field(this, tr(u"Name (Arabic)"_qs, u"الاسم (عربي)"_qs),
                     m_partner ? m_partner->nameAr.value_or(QString()) : QString(), u"partnerNameArField"_qs);
    column->addWidget(m_nameAr);

    m_amount = VFormFields::field(this, tr(u"Contribution Amount"_qs, u"مبلغ المساهمة"_qs), m_amountShown, u"partnerAmountField"_qs);
    m_amount->setKeyboardType(VKeyboardType::decimal);
    m_amount->setRequired(true);
    m_amount->setValidator(VFormFields::positiveNumber(required, invalid));
    column->addWidget(m_amount);

    m_percentage =
        VFormFields::field(this, tr(u"Contribution %"_qs, u"نسبة المساهمة %"_qs), m_percentageShown, u"partnerPercentageField"_qs);
    m_percentage->setKeyboardType(VKeyboardType::decimal);
    m_percentage->setRequired(true);
    // The message is captured by value, because the validator runs long after the constructor's
    // locals are gone. Empty text gets the required message; any other failure gets the range.
    m_percentage->setValidator([required](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return required;
        const std::optional<double> value = NumberText::read(text);
        // Testing value first guards the dereference, as text that is no number yields nothing.
        // Zero is refused and 100 is accepted, so 100 passes while 0 and 100.5 bring up the range
        // message.
        return value && *value > 0 && *value <= 100 ? std::nullopt : std::optional<QString>(u"0.1 - 100"_qs);
    });
    column->addWidget(m_percentage);

    column->addWidget(new VText(tr(u"Join Date"_qs, u"تاريخ الانضمام"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), form));
    // A new partner starts with the current date; an edit starts with the stored one.
    m_date = new VDateField(m_partner ? m_partner->joinDate : DateTime::now(), QDate(2000, 1, 1), 0, u"partner"_qs,
                            form);
    column->addWidget(m_date);

    m_phone = VFormFields::field(this, tr(u"Phone"_qs, u"الهاتف"_qs), m_partner ? m_partner->phone.value_or(QString()) : QString(),
                    u"partnerPhoneField"_qs);
    m_phone->setKeyboardType(VKeyboardType::phone);
    column->addWidget(m_phone);
    m_email = VFormFields::field(this, tr(u"Email"_qs, u"البريد الإلكتروني"_qs),
                    m_partner ? m_partner->email.value_or(QString()) : QString(), u"partnerEmailField"_qs);
    m_email->setKeyboardType(VKeyboardType::emailAddress);
    column->addWidget(m_email);
    m_notes = VFormFields::field(this, tr(u"Notes"_qs, u"ملاحظات"_qs), m_partner ? m_partner->notes.value_or(QString()) : QString(),
                    u"partnerNotesField"_qs);
    m_notes->setMaxLines(2);
    column->addWidget(m_notes);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("partnerSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    // The result of save is dropped here: on invalid input the sheet simply stays open with its
    // messages.
    m_save->setOnPressed([this] { save(); });
    column->addSpacing(6);
    column->addWidget(m_save);
}

PartnerFormSheet *PartnerFormSheet::open(QWidget *context, std::shared_ptr<PartnerRepository> repository,
                                         std::optional<PartnerModel> partner)
{
    // The window is the parent from the start, since the constructor already looks up its texts
    // through the sheet. Both arguments are moved, so neither may be used after this line.
    auto *sheet = new PartnerFormSheet(std::move(repository), std::move(partner), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    sheet->m_name->input()->setFocus();
    return sheet;
}

bool PartnerFormSheet::save()
{
    bool valid = true;
    // validate stands left of && so that it runs for each of the three fields, even after one has
    // failed. With an empty name and a share of 120, both fields show their message at once; the
    // other order would stop at the name.
    for (VTextField *f : {m_name, m_amount, m_percentage})
        valid = f->validate() && valid;
    if (!valid)
        return false;
    PartnerDraft draft;
    draft.name = m_name->controller()->text().trimmed();
    draft.nameAr = VFormFields::given(m_nameAr);
    // The stored number goes along with the displayed text, so a field still reading "1251" can
    // give back 1250.75. A new partner has no stored number and passes nullopt.
    draft.contributionAmount = VFormFields::figure(
        m_amount, m_amountShown, m_partner ? std::optional(m_partner->contributionAmount) : std::nullopt);
    draft.contributionPercentage = VFormFields::figure(
        m_percentage, m_percentageShown, m_partner ? std::optional(m_partner->contributionPercentage) : std::nullopt);
    draft.joinDate = m_date->date();
    draft.phone = VFormFields::given(m_phone);
    draft.email = VFormFields::given(m_email);
    draft.notes = VFormFields::given(m_notes);
    // The id comes from the partner the sheet was opened with, since the draft carries none.
    if (m_partner)
        m_repository->update(m_partner->id, draft);
    else
        m_repository->add(draft);
    // Closing comes after the repository call, so an exception thrown by that call leaves the
    // sheet open with what was typed.
    VSheet::closeHolding(this);
    return true;
}
