/*
 * Builds the form for a unit's name, Arabic name and short name, and writes it through the
 * repository. Whether m_unit holds a value decides if save() updates that unit or creates a new
 * one. open() places the form in a VSheet and focuses the name; save() checks the name, takes
 * trimmed copies of the texts, awaits the write and closes the sheet. The form may be dismissed
 * during that wait, so afterwards it is reached only through a guarded pointer.
 */
#include "features/units/ui/widgets/unit_sheet.h"

#include "features/units/data/unit_repository.h"
#include "features/units/ui/widgets/unit_form_parts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace {
// Keeps "not given" apart from a text: spaces alone give none, " kg " gives "kg".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

// The controllers read m_unit and not the parameter, which has been moved from by then. m_unit
// must therefore be declared before them.
UnitSheet::UnitSheet(UnitRepository &repository, std::optional<Unit> unit, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_unit(std::move(unit)),
      m_nameCtrl(new VTextController(m_unit ? m_unit->name : QString(), this)),
      m_nameArCtrl(new VTextController(m_unit ? m_unit->nameAr.value_or(QString()) : QString(), this)),
      m_shortNameCtrl(new VTextController(m_unit ? m_unit->shortName.value_or(QString()) : QString(), this))
{
    setObjectName(QStringLiteral("unitSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    QVBoxLayout *column = UnitFormParts::column(this);
    column->addWidget(
        UnitFormParts::title(isEditing() ? tr(u"Edit Unit"_qs, u"تعديل وحدة"_qs) : tr(u"Add Unit"_qs, u"إضافة وحدة"_qs),
                             QStringLiteral("unitSheetTitle"), this));

    const QString nameLabel = tr(u"Unit Name"_qs, u"اسم الوحدة"_qs);
    m_name = new VTextField(nameLabel, m_nameCtrl, this);
    m_name->setObjectName(QStringLiteral("unitNameField"));
    m_name->setAutofocus(true);
    m_name->setTextInputAction(VTextInputAction::next);
    // Only the name has a validator; the other two fields may stay blank and are then written as
    // none.
    m_name->setValidator(UnitFormParts::required(this));
    column->addWidget(m_name);

    m_nameAr = new VTextField(nameLabel + u" ("_qs + tr(u"Arabic"_qs, u"العربية"_qs) + u")"_qs, m_nameArCtrl, this);
    m_nameAr->setObjectName(QStringLiteral("unitNameArField"));
    m_nameAr->setTextInputAction(VTextInputAction::next);
    column->addWidget(m_nameAr);

    m_shortName = new VTextField(tr(u"Short Name"_qs, u"الاسم المختصر"_qs), m_shortNameCtrl, this);
    m_shortName->setObjectName(QStringLiteral("unitShortNameField"));
    m_shortName->setTextInputAction(VTextInputAction::done);
    column->addWidget(m_shortName);
    // Submitting a field hands the focus to the next one, in the order they stand in the column.
    connect(m_name, &VTextField::submitted, this, [this] { m_nameAr->input()->setFocus(); });
    connect(m_nameAr, &VTextField::submitted, this, [this] { m_shortName->input()->setFocus(); });

    m_save = UnitFormParts::saveButton(
        QStringLiteral("unitSaveButton"), [this] { save(); }, this);
    column->addSpacing(4);
    column->addWidget(m_save);
}

UnitSheet *UnitSheet::open(QWidget *context, UnitRepository &repository, std::optional<Unit> unit)
{
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *sheet = new UnitSheet(repository, std::move(unit), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    // Comes after VSheet::open() because a widget loses its focus when it is moved to a new
    // parent.
    sheet->m_name->input()->setFocus();
    return sheet;
}

QCoro::Task<void> UnitSheet::save()
{
    // A second press while the first write runs would add the unit twice.
    if (m_saving || !m_name->validate())
        co_return;
    QPointer<UnitSheet> self(this);
    // Told over the window when the sheet was dismissed meanwhile, so a failure does not pass
    // for saved.
    QPointer<QWidget> window(this->window());
    // Copied before the write starts, so typing during the wait does not change what is stored.
    const QString name = m_nameCtrl->text().trimmed();
    const std::optional<QString> nameAr = trimmedOrNone(m_nameArCtrl->text());
    const std::optional<QString> shortName = trimmedOrNone(m_shortNameCtrl->text());
    m_saving = true;
    m_save->setLoading(true);
    try {
        if (m_unit) {
            QCoro::Task<void> updated = m_repository.update(m_unit->id, name, nameAr, shortName);
            co_await updated;
        } else {
            QCoro::Task<QString> created = m_repository.create(name, nameAr, shortName);
            co_await created;
        }
    } catch (const std::exception &e) {
        // With the form gone, its members and button must not be touched; only the guarded window
        // is left to show the error.
        if (!self) {
            UnitFormParts::showError(window, QString::fromUtf8(e.what()));
            co_return;
        }
        // Makes Save usable again with the input still in the fields. After a success the flag
        // stays set, so a press while the sheet closes does not write again.
        m_saving = false;
        m_save->setLoading(false);
        UnitFormParts::showError(this, QString::fromUtf8(e.what()));
        co_return;
    }
    // A form dismissed during the write has no sheet left to close.
    if (self)
        UnitFormParts::closeHost(this);
}
