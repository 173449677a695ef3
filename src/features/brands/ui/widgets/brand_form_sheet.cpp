/*
 * Builds a form with two name fields and a save button, and writes what was typed through the
 * brand repository. Whether a brand was handed in at construction settles the title, the starting
 * texts and whether save updates or creates. Submitting the first field moves to the second;
 * submitting that one, or pressing the button, runs save, which validates, waits for the write and
 * then closes the surrounding VSheet. The form holds the repository by reference, so the
 * repository must outlive it.
 */
#include "features/brands/ui/widgets/brand_form_sheet.h"

#include "core/theme/app_theme.h"
#include "features/brands/data/brand_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

// The controllers read the member m_brand, not the parameter, which has been moved from by then.
// This relies on m_brand being declared before them in the class.
BrandFormSheet::BrandFormSheet(BrandRepository &repository, std::optional<Brand> brand, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_brand(std::move(brand)),
      m_nameCtrl(new VTextController(m_brand ? m_brand->name : QString(), this)),
      m_nameArCtrl(new VTextController(m_brand ? m_brand->nameAr.value_or(QString()) : QString(), this))
{
    setObjectName(QStringLiteral("brandFormSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    m_title = new VText(isEditing() ? tr(u"Edit Brand"_qs, u"تعديل علامة تجارية"_qs)
                                    : tr(u"Add Brand"_qs, u"إضافة علامة تجارية"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    m_title->setObjectName(QStringLiteral("brandSheetTitle"));
    column->addWidget(m_title);
    column->addSpacing(20);

    const QString label = tr(u"Brand Name"_qs, u"اسم العلامة التجارية"_qs);
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    m_name = new VTextField(label, m_nameCtrl, this);
    m_name->setObjectName(QStringLiteral("brandNameField"));
    m_name->setAutofocus(true);
    m_name->setTextInputAction(VTextInputAction::next);
    // Trimming makes a name of spaces alone count as empty. The message is captured by value
    // because the validator runs long after this constructor has returned.
    m_name->setValidator([required](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(required) : std::nullopt;
    });
    column->addWidget(m_name);
    column->addSpacing(16);

    m_nameAr = new VTextField(label + u" ("_qs + tr(u"Arabic"_qs, u"العربية"_qs) + u")"_qs, m_nameArCtrl, this);
    m_nameAr->setObjectName(QStringLiteral("brandNameArField"));
    m_nameAr->setTextInputAction(VTextInputAction::done);
    column->addWidget(m_nameAr);
    column->addSpacing(24);
    connect(m_name, &VTextField::submitted, this, [this] { m_nameAr->input()->setFocus(); });
    connect(m_nameAr, &VTextField::submitted, this, [this] { save(); });

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, this);
    m_save->setObjectName(QStringLiteral("brandSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    column->addWidget(m_save);
}

BrandFormSheet *BrandFormSheet::open(QWidget *context, BrandRepository &repository, std::optional<Brand> brand)
{
    // Made inside the window first, so its texts follow the screen's direction.
    auto *sheet = new BrandFormSheet(repository, std::move(brand), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    sheet->m_name->input()->setFocus();
    return sheet;
}

void BrandFormSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
}

QCoro::Task<void> BrandFormSheet::save()
{
    if (m_saving || !m_name->validate())
        co_return;
    const QString name = m_nameCtrl->text().trimmed();
    const QString typedAr = m_nameArCtrl->text().trimmed();
    // An empty Arabic field is passed on as no value, not as an empty string: "  " trims to "" and
    // becomes nullopt.
    const std::optional<QString> nameAr = typedAr.isEmpty() ? std::nullopt : std::optional<QString>(typedAr);
    // The form can be destroyed while the write is awaited. The guard then turns null, so both
    // paths after the await test it before they touch a member.
    QPointer<BrandFormSheet> self(this);
    setSaving(true);
    try {
        if (m_brand) {
            QCoro::Task<void> updated = m_repository.update(m_brand->id, name, nameAr);
            co_await updated;
        } else {
            QCoro::Task<QString> created = m_repository.create(name, nameAr);
            co_await created;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The flag must be cleared on failure too, or save would return at its first test from
        // then on and the user could not try again.
        setSaving(false);
        VToast::show(this,
                     ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                         ResponsiveContext::failureText(this, e),
                     {VToastKind::danger});
        co_return;
    }
    if (!self)
        co_return;
    setSaving(false);
    // The VSheet may sit several levels above the form, so the parents are walked until one is
    // found. Without one the loop simply runs out and nothing is closed.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<VSheet *>(w)) {
            host->close();
            break;
        }
    }
}
