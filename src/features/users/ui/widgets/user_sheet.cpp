/*
 * Builds the form for one user, checks it and writes the result to the repository. The constructor
 * fills the fields from the user given, or leaves them empty, and picks the starting role; from
 * then on the text controllers and m_roleId hold what will be written. The Save button runs
 * save(), which makes every check, calls updateUser() or addUser(), and then closes the
 * surrounding sheet. open() makes the form, puts it in a sheet and focuses the name.
 */
#include "features/users/ui/widgets/user_sheet.h"

#include "features/users/ui/widgets/sheet_form.h"

#include "core/auth/user_repository.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Turns blank text into an absent value: "  " gives nullopt, while " 123 " gives "123".
std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

// The controllers read m_user, not `user`, which has been moved from by then. This relies on
// m_user being declared before them, since members are initialized in the order of their
// declaration.
UserSheet::UserSheet(UserRepository &repository, std::optional<AppUser> user, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_user(std::move(user)), m_roles(repository.state().roles),
      m_nameCtrl(new VTextController(m_user ? m_user->name : QString(), this)),
      m_emailCtrl(new VTextController(m_user ? m_user->email : QString(), this)),
      m_phoneCtrl(new VTextController(m_user ? m_user->phone.value_or(QString()) : QString(), this)),
      m_passwordCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("userSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    const QColor iconColor = AppTheme::of(this).mode.text2;

    // The form is kept in m_form because sizeHint() asks it for its height later.
    auto *form = m_form = SheetForm::makeScrolling(this, 16);
    QVBoxLayout *column = SheetForm::column(form);
    column->addWidget(SheetForm::title(isEditing() ? tr(u"Edit User"_qs, u"تعديل مستخدم"_qs)
                                                   : tr(u"Add New User"_qs, u"إضافة مستخدم جديد"_qs),
                                       QStringLiteral("userSheetTitle"), form));

    m_name = new VTextField(tr(u"Full Name"_qs, u"الاسم الكامل"_qs), m_nameCtrl, form);
    m_name->setObjectName(QStringLiteral("userNameField"));
    m_name->setPrefixIcon(VIcon::toIcon(VIcons::user, iconColor));
    m_name->setAutofocus(true);
    m_name->setTextInputAction(VTextInputAction::next);
    m_name->setValidator(SheetForm::required(this));
    column->addWidget(m_name);

    m_email = new VTextField(tr(u"Email"_qs, u"البريد الإلكتروني"_qs), m_emailCtrl, form);
    m_email->setObjectName(QStringLiteral("userEmailField"));
    m_email->setPrefixIcon(VIcon::toIcon(VIcons::mail, iconColor));
    m_email->setKeyboardType(VKeyboardType::emailAddress);
    m_email->setTextInputAction(VTextInputAction::next);
    const QString invalidEmail = tr(u"Invalid email"_qs, u"بريد إلكتروني غير صالح"_qs);
    m_email->setValidator([required, invalidEmail](const QString &text) -> std::optional<QString> {
        // Blank is tested first, so an empty field is reported as required and not as invalid.
        // Beyond that only an "@" is asked for: "abc" fails, "a@b" passes.
        if (text.trimmed().isEmpty())
            return required;
        if (!text.contains(u'@'))
            return invalidEmail;
        return std::nullopt;
    });
    column->addWidget(m_email);

    // This field gets no validator, as the phone is optional; save() passes blank text on as
    // absent.
    m_phone = new VTextField(tr(u"Phone"_qs, u"الهاتف"_qs), m_phoneCtrl, form);
    m_phone->setObjectName(QStringLiteral("userPhoneField"));
    m_phone->setPrefixIcon(VIcon::toIcon(VIcons::phone, iconColor));
    m_phone->setKeyboardType(VKeyboardType::phone);
    m_phone->setTextInputAction(VTextInputAction::next);
    column->addWidget(m_phone);

    // The role: the user's own when editing, else the first role, else none.
    auto *roleColumn = new QVBoxLayout;
    roleColumn->setSpacing(6);
    auto *roleLabel = new VText(tr(u"Role"_qs, u"الدور"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), form);
    roleColumn->addWidget(roleLabel);
    m_roleBox = new QComboBox(form);
    m_roleBox->setObjectName(QStringLiteral("userRoleBox"));
    const QIcon shield = VIcon::toIcon(VIcons::shield, iconColor);
    // Each item shows the role's name but carries its id as data. Lookups go by the id, so two
    // roles of the same name stay apart.
    for (const UserRole &role : m_roles)
        m_roleBox->addItem(shield, role.name, role.id);
    if (m_user)
        m_roleId = m_user->roleId;
    else if (!m_roles.empty())
        m_roleId = m_roles.front().id;
    // Without an id, or with one that findData() does not find, the index is -1 and the box shows
    // no choice; m_roleId itself is left as it was.
    m_roleBox->setCurrentIndex(m_roleId ? m_roleBox->findData(*m_roleId) : -1);
    // activated is sent for a choice by the user, not for setCurrentIndex(). Checking again at
    // once removes a message left by an earlier save.
    connect(m_roleBox, &QComboBox::activated, this, [this](int index) {
        m_roleId = m_roleBox->itemData(index).toString();
        validateRole();
    });
    roleColumn->addWidget(m_roleBox);
    m_roleError = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), form);
    m_roleError->setObjectName(QStringLiteral("userRoleError"));
    m_roleError->setThemedColor(AppColors::danger, AppColors::dangerDark);
    // A hidden widget takes no room in the layout, so the gap appears only when validateRole()
    // shows a message.
    m_roleError->hide();
    roleColumn->addWidget(m_roleError);
    column->addLayout(roleColumn);

    // Only a new user gets a password field. While editing m_password stays null, which is why
    // later uses test it first.
    if (!isEditing()) {
        m_password = new VTextField(tr(u"Password"_qs, u"كلمة المرور"_qs), m_passwordCtrl, form);
        m_password->setObjectName(QStringLiteral("userPasswordField"));
        m_password->setPrefixIcon(VIcon::toIcon(VIcons::lock, iconColor));
        m_password->setObscureText(true);
        m_password->setTextInputAction(VTextInputAction::done);
        const QString tooShort = tr(u"At least 6 characters"_qs, u"6 أحرف على الأقل"_qs);
        m_password->setValidator([tooShort](const QString &text) -> std::optional<QString> {
            // Counts the text as typed, spaces included: "12345" fails, "123456" passes.
            return text.size() < 6 ? std::optional<QString>(tooShort) : std::nullopt;
        });
        column->addWidget(m_password);
    }

    m_save = SheetForm::saveButton(
        QStringLiteral("userSaveButton"), [this] { save(); }, form);
    column->addWidget(m_save);
    column->addStretch(1);

    // The fields hand the focus on with Enter, the last one saves.
    connect(m_name, &VTextField::submitted, this, [this] { m_email->input()->setFocus(); });
    connect(m_email, &VTextField::submitted, this, [this] { m_phone->input()->setFocus(); });
    // The role box stands between the phone and the password and is not a VTextField, so Enter is
    // not handed on from there.
    connect(m_phone, &VTextField::submitted, this, [this] { m_roleBox->setFocus(); });
    if (m_password)
        connect(m_password, &VTextField::submitted, this, [this] { save(); });
}

UserSheet *UserSheet::open(QWidget *context, UserRepository &repository, std::optional<AppUser> user)
{
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *sheet = new UserSheet(repository, std::move(user), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    sheet->m_name->input()->setFocus();
    return sheet;
}

QSize UserSheet::sizeHint() const
{
    // A QScrollArea limits its own size hint, so the form inside it is asked directly.
    return m_form->sizeHint();
}

// Does for the role what validate() does for a text field: shows or clears the message and returns
// the result. It runs at each choice in the box and again in save().
bool UserSheet::validateRole()
{
    const bool ok = m_roleId.has_value();
    m_roleError->setText(ok ? QString()
                            : ResponsiveContext::localized(this, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs));
    m_roleError->setVisible(!ok);
    return ok;
}

void UserSheet::save()
{
    // Every field shows its message, not only the first that fails.
    bool ok = m_name->validate();
    // The check stands to the left of && so that it runs even when ok is already false; the other
    // way round, a bad name would keep the e-mail's message from showing.
    ok = m_email->validate() && ok;
    ok = validateRole() && ok;
    if (m_password)
        ok = m_password->validate() && ok;
    if (!ok)
        return;
    const QString name = m_nameCtrl->text().trimmed();
    const QString email = m_emailCtrl->text().trimmed();
    // An emptied phone keeps the user's old one: the repository keeps what is absent.
    const std::optional<QString> phone = nonEmpty(m_phoneCtrl->text());
    // An update takes the role as an optional, while adding needs the id itself. Reading *m_roleId
    // is allowed there because validateRole() has passed, so it holds a value.
    if (m_user)
        m_repository.updateUser(m_user->id, name, email, phone, m_roleId);
    else
        m_repository.addUser(name, email, phone, *m_roleId);
    // Comes after the write, so if that throws, this line is not reached and the sheet stays open.
    close();
}

void UserSheet::close()
{
    SheetForm::closeHost(this);
}
