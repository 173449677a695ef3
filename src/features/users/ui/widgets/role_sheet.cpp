/*
 * Shows the form for adding, editing or only viewing a role. m_selection holds the chosen modules
 * and is the single source for the ticks: a user's tick updates it through setTicked(), while the
 * bulk buttons replace it through setSelection(), which redraws the boxes. Nothing reaches the
 * repository until save(), which checks the input, starts the write and closes the sheet at once.
 * The result of the write is followed by a separate coroutine that does not use the sheet, because
 * the sheet may be gone by then.
 */
#include "features/users/ui/widgets/role_sheet.h"

#include "core/auth/user_repository.h"
#include "core/theme/app_theme.h"
#include "features/users/ui/widgets/permission_labels.h"
#include "features/users/ui/widgets/sheet_form.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {
// The sheet closes before its write ends; a write that fails is told over the screen, so it
// does not pass for saved.
template <class T> QCoro::Task<void> reportFailure(QPointer<QWidget> context, QCoro::Task<T> write)
{
    // The task is a by-value parameter, so it lives in this coroutine and does not depend on the
    // caller. The template accepts both the update, which returns nothing, and the add, whose
    // returned string is dropped.
    try {
        co_await write;
    } catch (const std::exception &e) {
        SheetForm::reportWriteFailure(context, e);
    }
}

// One module: its icon, its label and the tick at the end.
QWidget *permissionTile(ModulePermission permission, QCheckBox *tick, bool rtl, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("permissionTile:") + modulePermissionKey(permission));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(new VIcon(PermissionLabels::icon(permission), 20, tile));
    auto *label = new VText(PermissionLabels::label(permission, rtl),
                            AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), tile);
    row->addWidget(label, 1);
    // The tick is created without a parent by the caller; from here the tile owns it.
    tick->setParent(tile);
    tick->setObjectName(QStringLiteral("permission:") + modulePermissionKey(permission));
    row->addWidget(tick);
    return tile;
}
} // namespace

// The initialisers read m_role and not the parameter, which has already been moved from, so m_role
// must be declared before the members that use it. The selection is a copy: ticking boxes leaves
// the role in m_role unchanged.
RoleSheet::RoleSheet(UserRepository &repository, std::optional<UserRole> role, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_role(std::move(role)),
      m_selection(m_role ? m_role->permissions : std::vector<ModulePermission>{}),
      m_nameCtrl(new VTextController(m_role ? m_role->name : QString(), this)), m_nameArCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("roleSheet"));
    const bool rtl = ResponsiveContext::isRtl(this);
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QColor iconColor = AppTheme::of(this).mode.text2;
    // Read once for the whole form: a read-only sheet disables the fields and ticks and gets
    // neither the bulk buttons nor a save button.
    const bool readOnly = isReadOnly();

    auto *form = SheetForm::makeScrolling(this, 14);
    QVBoxLayout *column = SheetForm::column(form);
    column->addWidget(SheetForm::title(isEditing() ? tr(u"Edit Role"_qs, u"تعديل الدور"_qs)
                                                   : tr(u"Add New Role"_qs, u"إضافة دور جديد"_qs),
                                       QStringLiteral("roleSheetTitle"), form));

    m_name = new VTextField(tr(u"Role Name"_qs, u"اسم الدور"_qs), m_nameCtrl, form);
    m_name->setObjectName(QStringLiteral("roleNameField"));
    m_name->setPrefixIcon(VIcon::toIcon(VIcons::shield, iconColor));
    m_name->setAutofocus(!readOnly);
    m_name->setTextInputAction(VTextInputAction::next);
    m_name->setValidator(SheetForm::required(this));
    m_name->setEnabled(!readOnly);
    column->addWidget(m_name);

    // Offered as on the server's form; the role table has no column for it, so it is not kept.
    m_nameAr = new VTextField(tr(u"Name (Arabic)"_qs, u"الاسم (عربي)"_qs), m_nameArCtrl, form);
    m_nameAr->setObjectName(QStringLiteral("roleNameArField"));
    m_nameAr->setPrefixIcon(VIcon::toIcon(VIcons::translate, iconColor));
    m_nameAr->setTextInputAction(VTextInputAction::done);
    m_nameAr->setEnabled(!readOnly);
    column->addWidget(m_nameAr);
    // Enter in the name field moves on to the Arabic name and does not save.
    connect(m_name, &VTextField::submitted, this, [this] { m_nameAr->input()->setFocus(); });

    auto *heading = new VText(tr(u"Permissions"_qs, u"الصلاحيات"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), form);
    column->addWidget(heading);

    if (readOnly) {
        auto *note =
            new VText(tr(u"System role permissions cannot be modified"_qs, u"لا يمكن تعديل صلاحيات دور النظام"_qs),
                      AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), form);
        note->setObjectName(QStringLiteral("roleSystemNote"));
        note->setThemedColor(AppColors::danger, AppColors::dangerDark);
        column->addWidget(note);
    } else {
        auto *buttons = new QHBoxLayout;
        auto *all = new VButton(tr(u"Select All"_qs, u"تحديد الكل"_qs), VButtonVariant::ghost, VButtonSize::sm, form);
        all->setObjectName(QStringLiteral("roleSelectAll"));
        // Goes through setSelection(), so the list and the boxes change together.
        all->setOnPressed([this] {
            const auto &every = allModulePermissions();
            setSelection({every.begin(), every.end()});
        });
        auto *none = new VButton(tr(u"Clear All"_qs, u"إلغاء الكل"_qs), VButtonVariant::ghost, VButtonSize::sm, form);
        none->setObjectName(QStringLiteral("roleClearAll"));
        none->setOnPressed([this] { setSelection({}); });
        buttons->addWidget(all);
        buttons->addWidget(none);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    auto *tiles = new QVBoxLayout;
    tiles->setSpacing(0);
    // Ticks are stored in the order of this loop, while refreshTicks() finds them by enum value.
    // allModulePermissions() must therefore list the modules in value order, starting at 0, or
    // boxes would show another module's state.
    for (ModulePermission permission : allModulePermissions()) {
        auto *tick = new QCheckBox;
        tick->setEnabled(!readOnly);
        connect(tick, &QCheckBox::toggled, this, [this, permission](bool on) { setTicked(permission, on); });
        m_ticks.push_back(tick);
        tiles->addWidget(permissionTile(permission, tick, rtl, form));
    }
    column->addLayout(tiles);

    if (!readOnly) {
        m_save = SheetForm::saveButton(
            QStringLiteral("roleSaveButton"), [this] { save(); }, form);
        column->addWidget(m_save);
    }
    column->addStretch(1);
    // Must follow the loop above, since it reads one box from m_ticks for each module.
    refreshTicks();
}

RoleSheet *RoleSheet::open(QWidget *context, UserRepository &repository, std::optional<UserRole> role)
{
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *sheet = new RoleSheet(repository, std::move(role), context ? context->window() : nullptr);
    // Remembered because a failed write is reported after the sheet has closed, when the sheet can
    // no longer carry the message.
    sheet->m_reportContext = context;
    VSheet::openDraggable(context, sheet, {0.5, 0.8, 0.95});
    // Done after the sheet has been opened; a read-only sheet has a disabled name field, so it
    // gets no focus.
    if (!sheet->isReadOnly())
        sheet->m_name->input()->setFocus();
    return sheet;
}

// Replaces the whole selection; an empty list clears every tick.
void RoleSheet::setSelection(std::vector<ModulePermission> selection)
{
    m_selection = std::move(selection);
    refreshTicks();
}

// Handles a tick made by the user. The lookup keeps each module in the list at most once, and
// repeating the same state changes nothing. New modules go to the end, so unticking and reticking
// the first of A, B leaves B, A.
void RoleSheet::setTicked(ModulePermission permission, bool ticked)
{
    const auto it = std::find(m_selection.begin(), m_selection.end(), permission);
    if (ticked && it == m_selection.end())
        m_selection.push_back(permission);
    else if (!ticked && it != m_selection.end())
        m_selection.erase(it);
}

void RoleSheet::refreshTicks()
{
    for (ModulePermission permission : allModulePermissions()) {
        QCheckBox *box = m_ticks[std::size_t(permission)];
        // Without the blocker, setChecked() would emit toggled and call setTicked() for each box
        // that changes. Here the selection drives the boxes, not the reverse.
        const QSignalBlocker quiet(box);
        box->setChecked(std::find(m_selection.begin(), m_selection.end(), permission) != m_selection.end());
    }
}

// The checks come first and leave the sheet open with its input: a read-only sheet, an invalid
// name or an empty selection writes nothing.
void RoleSheet::save()
{
    if (isReadOnly() || !m_name->validate())
        return;
    if (m_selection.empty()) {
        VToast::show(this, ResponsiveContext::localized(this, u"Select at least one permission"_qs,
                                                        u"اختر صلاحية واحدة على الأقل"_qs));
        return;
    }
    const QString name = m_nameCtrl->text().trimmed();
    // A guarded copy in a local, handed to the coroutine, so reporting needs neither the sheet nor
    // a context that still exists.
    QPointer<QWidget> context(m_reportContext);
    // Having a role means an update under its id; without one, a new role is added.
    if (m_role) {
        QCoro::Task<void> write = m_repository.updateRole(m_role->id, name, m_selection);
        reportFailure(context, std::move(write));
    } else {
        QCoro::Task<QString> write = m_repository.addRole(name, m_selection);
        reportFailure(context, std::move(write));
    }
    // Closes without waiting for the write, so nothing started above may rely on the sheet from
    // here on.
    close();
}

// Closes the host that holds the sheet, not just this widget.
void RoleSheet::close()
{
    SheetForm::closeHost(this);
}
