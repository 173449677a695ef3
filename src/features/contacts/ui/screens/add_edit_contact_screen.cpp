/*
 * Shows a form for a new or stored contact and writes it through ContactRepository. The
 * constructor builds the bar and the form, and with an id it starts load(), which waits for the
 * repository and hands the contact to fill(). save() takes its values from validatedFields(), then
 * updates the contact that was read or creates one when none was, and goes back through the
 * router. The text controllers carry the values between the fields and these methods, while
 * m_loading and m_saving hold off a save and show on both Save buttons. load() and save() are
 * coroutines, so the screen may be closed while they wait.
 */
#include "features/contacts/ui/screens/add_edit_contact_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_detail_cache.h"
#include "features/contacts/ui/widgets/contact_role_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Blank text becomes none, so a field left empty is stored as absent and not as an empty string: "
// " gives none, " 12 " gives "12".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

// contactId is moved into m_id here, so the body asks m_id or isEditing() and never the parameter.
// The balance controller starts with "0", which gives a new contact a figure without typing.
AddEditContactScreen::AddEditContactScreen(AppScope &scope, std::optional<QString> contactId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(contactId)), m_nameCtrl(new VTextController(this)),
      m_phoneCtrl(new VTextController(this)), m_emailCtrl(new VTextController(this)),
      m_addressCtrl(new VTextController(this)), m_taxNumberCtrl(new VTextController(this)),
      m_balanceCtrl(new VTextController(u"0"_qs, this))
{
    setObjectName(QStringLiteral("AddEditContactScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side - 8, 10, side, 6);
    bar->setSpacing(6);
    auto *back = VIconButton::back(tr(u"Back"_qs, u"رجوع"_qs), this);
    back->setObjectName(QStringLiteral("contactFormBack"));
    // The router is looked up at the moment of the press; where none is found the button does
    // nothing.
    back->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->back();
    });
    bar->addWidget(back);
    m_title = new VText(isEditing() ? tr(u"Edit Contact"_qs, u"تعديل جهة اتصال"_qs)
                                    : tr(u"Add Contact"_qs, u"إضافة جهة اتصال"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    m_title->setObjectName(QStringLiteral("contactFormTitle"));
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    m_barSave = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, this);
    m_barSave->setObjectName(QStringLiteral("contactBarSave"));
    m_barSave->setDsIcon(VIcons::check);
    m_barSave->setOnPressed([this] { save(); });
    bar->addWidget(m_barSave);
    column->addLayout(bar);
    column->addWidget(buildForm(), 1);

    // Comes after buildForm() on purpose: the coroutine runs at once up to its first real wait, so
    // refreshButtons(), and fill() too if the answer is already there, may run inside this call
    // and need the fields and buttons. The returned task is dropped; the coroutine carries on
    // without it.
    if (m_id)
        load();
}

// An overload beside Qt's own tr(): a call with two QString arguments lands here, and
// ResponsiveContext picks the text for this widget.
QString AddEditContactScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Widgets are added in reading order, and since Qt's default tab order follows creation, moving a
// field here moves it for the keyboard as well. The method also sets m_formColumn, which
// resizeEvent() relies on.
QWidget *AddEditContactScreen::buildForm()
{
    const QColor iconColor = AppTheme::of(this).mode.text2;
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("contactForm"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    m_formColumn = column;
    const int pad = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(14);

    // Appends one labelled field to the column and returns it for its own settings. The action is
    // "next" for each field; the balance, the last one, replaces it with "done" further down.
    auto field = [&](const QString &label, VTextController *ctrl, const char *name, VIconData icon) {
        auto *f = new VTextField(label, ctrl, form);
        f->setObjectName(QString::fromLatin1(name));
        f->setPrefixIcon(VIcon::toIcon(icon, iconColor));
        f->setTextInputAction(VTextInputAction::next);
        column->addWidget(f);
        return f;
    };
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    m_name = field(tr(u"Contact Name"_qs, u"اسم جهة الاتصال"_qs), m_nameCtrl, "contactNameField", VIcons::user);
    m_name->setRequired(true);
    m_name->setAutofocus(!isEditing());
    // Trims before testing, so a name of spaces fails like an empty one; validatedFields() trims
    // the same way before storing. The message is captured by value because the validator outlives
    // this method.
    m_name->setValidator([required](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional(required) : std::nullopt;
    });
    m_phone = field(tr(u"Phone"_qs, u"الهاتف"_qs), m_phoneCtrl, "contactPhoneField", VIcons::phone);
    m_phone->setKeyboardType(VKeyboardType::phone);
    m_email = field(tr(u"Email"_qs, u"البريد الإلكتروني"_qs), m_emailCtrl, "contactEmailField", VIcons::mail);
    m_email->setKeyboardType(VKeyboardType::emailAddress);
    m_address = field(tr(u"Address"_qs, u"العنوان"_qs), m_addressCtrl, "contactAddressField", VIcons::inventory);
    m_address->setMaxLines(3);
    m_taxNumber =
        field(tr(u"Tax Number"_qs, u"الرقم الضريبي"_qs), m_taxNumberCtrl, "contactTaxNumberField", VIcons::invoice);

    auto *heading = new VText(tr(u"Contact Type"_qs, u"نوع جهة الاتصال"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), form);
    heading->setObjectName(QStringLiteral("contactTypeHeading"));
    column->addSpacing(4);
    column->addWidget(heading);
    // The boxes are independent: a contact may hold several roles or none, and validatedFields()
    // does not ask for one. Icon colour and label come from ContactRoleBadge, which keeps them in
    // step with the badges.
    auto roleBox = [&](ContactRoleBadge::Role role, VIconData icon, const char *name) {
        auto *box = new QCheckBox(ContactRoleBadge::labelFor(role, this), form);
        box->setObjectName(QString::fromLatin1(name));
        box->setIcon(VIcon::toIcon(icon, ContactRoleBadge::colorFor(role)));
        box->setIconSize(QSize(20, 20));
        box->setMinimumHeight(36);
        column->addWidget(box);
        return box;
    };
    m_customer = roleBox(ContactRoleBadge::Role::customer, VIcons::user, "contactCustomerBox");
    m_supplier = roleBox(ContactRoleBadge::Role::supplier, VIcons::cart, "contactSupplierBox");
    m_employee = roleBox(ContactRoleBadge::Role::employee, VIcons::shield, "contactEmployeeBox");
    column->addSpacing(4);

    m_balance =
        field(tr(u"Opening Balance"_qs, u"الرصيد الافتتاحي"_qs), m_balanceCtrl, "contactBalanceField", VIcons::cash);
    m_balance->setKeyboardType(VKeyboardType::signedDecimal);
    m_balance->setTextInputAction(VTextInputAction::done);
    // An amount that does not read as one is refused, not stored as 0: "1,250" would otherwise
    // open the account at nothing without a word.
    const QString notANumber = tr(u"Enter a number, such as 1250.50"_qs, u"أدخل رقماً، مثل 1250.50"_qs);
    m_balance->setValidator([notANumber](const QString &text) -> std::optional<QString> {
        return NumberText::readCell(text).readable() ? std::nullopt : std::optional(notANumber);
    });
    column->addSpacing(10);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("contactSave"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    // The scroll area takes ownership of the form here. QScrollArea wants the layout in place
    // before this call, so it stays at the end.
    scroll->setWidget(form);
    return scroll;
}

void AddEditContactScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int pad = int(ResponsiveContext::contentPadding(this));
    // Centres the form by widening its side margins. At a width of 1000 with a padding of 16 each
    // side gets (1000 - 720) / 2 = 140, leaving 720; at 600 the half difference is -60, so the
    // padding of 16 wins.
    const int side = std::max(pad, (width() - maxFormWidth) / 2);
    m_formColumn->setContentsMargins(side, pad, side, pad);
}

// Fetches the contact of m_id, which must be set. Result and failure are kept in locals, so that
// nothing of the screen is touched between the wait and the check of self.
QCoro::Task<void> AddEditContactScreen::load()
{
    QPointer<AddEditContactScreen> self(this);
    m_loading = true;
    refreshButtons();
    std::optional<Contact> contact;
    std::optional<QString> failure;
    try {
        auto reading = m_scope.service<ContactRepository>().getById(*m_id);
        contact = co_await reading;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The screen may have been destroyed during the wait; from here on members are used again, so
    // this test has to stay first.
    if (!self)
        co_return;
    m_loading = false;
    refreshButtons();
    if (failure) {
        VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, VSnackBarKind::error);
        co_return;
    }
    if (contact)
        fill(*contact);
}

void AddEditContactScreen::fill(const Contact &contact)
{
    // Kept for save(), which takes the id to update from it.
    m_loaded = contact;
    m_nameCtrl->setText(contact.name);
    // Absent values show as empty text, and trimmedOrNone() turns empty text back into none, so an
    // untouched field is stored as it was read.
    m_phoneCtrl->setText(contact.phone.value_or(QString()));
    m_emailCtrl->setText(contact.email.value_or(QString()));
    m_addressCtrl->setText(contact.address.value_or(QString()));
    m_taxNumberCtrl->setText(contact.taxNumber.value_or(QString()));
    // What write() produces must be readable by NumberText::readCell(), or a contact could not be
    // saved without retyping its balance.
    m_balanceCtrl->setText(NumberText::write(contact.balance));
    m_customer->setChecked(contact.isCustomer);
    m_supplier->setChecked(contact.isSupplier);
    m_employee->setChecked(contact.isEmployee);
}

std::optional<ContactFields> AddEditContactScreen::validatedFields()
{
    bool valid = m_name->validate();
    // validate() stands on the left so that it runs even when the name has failed; with the
    // operands swapped, && would skip it and the balance would show no message.
    valid = m_balance->validate() && valid;
    if (!valid)
        return std::nullopt;
    ContactFields fields;
    fields.name = m_nameCtrl->text().trimmed();
    fields.phone = trimmedOrNone(m_phoneCtrl->text());
    fields.email = trimmedOrNone(m_emailCtrl->text());
    fields.address = trimmedOrNone(m_addressCtrl->text());
    fields.taxNumber = trimmedOrNone(m_taxNumberCtrl->text());
    fields.isCustomer = m_customer->isChecked();
    fields.isSupplier = m_supplier->isChecked();
    fields.isEmployee = m_employee->isChecked();
    // Reads with the same function as the field's validator, so check and stored value agree. Text
    // that counts as readable but yields no value is stored as 0.
    fields.balance = NumberText::readCell(m_balanceCtrl->text()).value.value_or(0.0);
    return fields;
}

void AddEditContactScreen::setSaving(bool saving)
{
    m_saving = saving;
    refreshButtons();
}

void AddEditContactScreen::refreshButtons()
{
    // Either flag alone keeps the buttons loading, so the end of one task does not release them
    // while the other runs. The null test allows a call before both buttons exist.
    for (VButton *button : {m_barSave, m_save})
        if (button)
            button->setLoading(m_saving || m_loading);
}

QCoro::Task<void> AddEditContactScreen::save()
{
    // Both Save buttons lead here; a second press during a running save, or a press before the
    // contact has arrived, is dropped.
    if (m_saving || m_loading)
        co_return;
    // The values are copied before the first wait, so typing during the save does not change what
    // is sent. Failed checks return before setSaving(), leaving the buttons usable.
    const std::optional<ContactFields> fields = validatedFields();
    if (!fields)
        co_return;
    QPointer<AddEditContactScreen> self(this);
    setSaving(true);
    ContactRepository &contacts = m_scope.service<ContactRepository>();
    std::optional<QString> failure;
    std::optional<QString> saved;
    try {
        if (m_loaded) {
            auto updating = contacts.update(m_loaded->id, *fields);
            co_await updating;
            saved = m_loaded->id;
        } else {
            auto creating = contacts.create(*fields);
            saved = co_await creating;
        }
    } catch (...) {
        // The raw error goes to the log; the user gets the wording that failureText() makes of it
        // below.
        failure = currentError();
        qWarning().noquote() << u"AddEditContactScreen: saving failed: "_qs + *failure;
    }
    // The detail keeps the contact as first read; whatever was saved, it reads it again.
    ContactDetailCache &details = m_scope.service<ContactDetailCache>();
    if (saved)
        details.invalidate(*saved);
    if (m_id && m_id != saved)
        details.invalidate(*m_id);
    if (!self)
        co_return;
    // Released before the outcome is looked at, so after a failure the form still stands with its
    // values and can be saved again.
    setSaving(false);
    if (failure) {
        VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::failureText(this, *failure),
                        VSnackBarKind::error);
        co_return;
    }
    // The message uses this screen as its context, so it is shown before the router leaves it.
    VSnackBar::show(this, tr(u"Contact saved successfully"_qs, u"تم حفظ جهة الاتصال بنجاح"_qs));
    if (Router *router = Router::of(this))
        router->back();
}
