/*
 * Lets the user add a service item or edit and delete an existing one; an id given at construction
 * selects editing. The screen switches between a loading, a missing and a form page through
 * setState, and load fills the form before showing it. Saving validates the fields, then writes
 * through the repository, which stores the change locally and queues it for the server. Load, save
 * and delete are coroutines that can outlive the screen, so each checks a QPointer after waiting
 * before it touches a member. m_saving keeps a save and a delete from running at the same time.
 */
#include "features/service_items/ui/screens/add_edit_service_item_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/service_items/data/service_item_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {
using Check = VTextField::Validator;

// Text of spaces alone counts as empty. The message is captured by value because the validator
// runs long after this call; a returned nullopt means the text is accepted.
Check requiredText(const QString &message)
{
    return [message](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(message) : std::nullopt;
    };
}

// A number that must be there.
Check requiredNumber(const QString &message)
{
    return [message](const QString &text) -> std::optional<QString> {
        return NumberText::read(text) ? std::nullopt : std::optional<QString>(message);
    };
}

// A number that may be left empty (0), but a typed text that is no number is refused rather
// than saved as 0.
Check optionalNumber(const QString &message)
{
    return [message](const QString &text) -> std::optional<QString> {
        return NumberText::readCell(text).readable() ? std::nullopt : std::optional<QString>(message);
    };
}

// Meant for text that optionalNumber has accepted: an empty field gives 0, and so would unreadable
// text if it came here unchecked.
double numberOr0(const QString &text)
{
    return NumberText::readCell(text).value.value_or(0.0);
}

// Blank text becomes nullopt, so the repository gets "no value" rather than an empty string: "  "
// gives none and " a " gives "a".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

// m_state is worked out from m_id, since id has been moved from by then; m_id must therefore stay
// declared before m_state. A new item starts in the ready state, with tax and discount at "0".
AddEditServiceItemScreen::AddEditServiceItemScreen(AppScope &scope, std::optional<QString> id, QWidget *parent)
    : QWidget(parent), m_repository(scope.service<ServiceItemRepository>()), m_id(std::move(id)),
      m_state(m_id ? State::loading : State::ready), m_nameCtrl(new VTextController(this)),
      m_nameArCtrl(new VTextController(this)), m_codeCtrl(new VTextController(this)),
      m_priceCtrl(new VTextController(this)), m_taxCtrl(new VTextController(u"0"_qs, this)),
      m_discountCtrl(new VTextController(u"0"_qs, this)), m_descriptionCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("AddEditServiceItemScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side - 8, 10, side - 8, 6);
    bar->setSpacing(4);
    auto *back = VIconButton::back(tr(u"Back"_qs, u"رجوع"_qs), this);
    back->setObjectName(QStringLiteral("serviceItemBack"));
    // With no router around the screen the press does nothing.
    back->setOnPressed([this] {
        if (Router *router = Router::of(this))
            router->back();
    });
    bar->addWidget(back);
    m_title = new VText(isEditing() ? tr(u"Edit Service Item"_qs, u"تعديل الخدمة"_qs)
                                    : tr(u"Add Service Item"_qs, u"إضافة خدمة"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    m_title->setObjectName(QStringLiteral("serviceItemFormTitle"));
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    // The delete button exists only while editing, which is why setState and setSaving test
    // m_delete before using it.
    if (isEditing()) {
        m_delete = new VIconButton(VIcons::trash, tr(u"Delete"_qs, u"حذف"_qs), VButtonVariant::ghost, this);
        m_delete->setObjectName(QStringLiteral("serviceItemDelete"));
        m_delete->setColor(theme.mode.error);
        // The returned task is dropped on purpose of the call's form: a QCoro task starts at once
        // and runs on without its handle, and confirmDelete handles the repository's failures
        // itself.
        m_delete->setOnPressed([this] { confirmDelete(); });
        bar->addWidget(m_delete);
    }
    column->addLayout(bar);

    m_pages = new QStackedWidget(this);
    m_loading = new QWidget(m_pages);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(side, side, side, side);
    auto *skeleton = new VLoadingShimmer(VShimmerType::list, 5, std::nullopt, m_loading);
    skeleton->setObjectName(QStringLiteral("serviceItemLoading"));
    loadingColumn->addWidget(skeleton);
    loadingColumn->addStretch(1);
    m_missing = new VEmptyState(tr(u"No data available"_qs, u"لا توجد بيانات"_qs), m_pages);
    m_missing->setObjectName(QStringLiteral("serviceItemMissing"));
    m_missing->setDsIcon(VIcons::alert);
    // buildForm parents its scroll area to m_pages, so the stack has to exist before this call.
    m_form = buildForm();
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_missing);
    m_pages->addWidget(m_form);
    column->addWidget(m_pages, 1);
    // Has to follow the addWidget calls, because a QStackedWidget can only switch to a page it
    // already holds. While editing, it also hides the delete button until the item is loaded.
    setState(m_state);
    if (m_id)
        load();
}

QWidget *AddEditServiceItemScreen::buildForm()
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QString requiredMessage = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    const QColor iconColor = AppTheme::of(this).mode.text2;

    auto *scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the viewport's width, so with the horizontal bar off the fields shrink
    // instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("serviceItemForm"));
    // Created without a parent; setWidget at the end hands it to the scroll area, which then owns
    // it.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    // Kept so that resizeEvent can change the side margins later.
    m_formColumn = column;
    const int pad = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(14);

    // Creates a field with the settings shared by the whole form. It captures locals by reference,
    // so it must not be kept beyond this function. Fields without an icon pass nullopt.
    auto field = [&](const QString &label, VTextController *ctrl, const char *name, std::optional<VIconData> icon) {
        auto *f = new VTextField(label, ctrl, form);
        f->setObjectName(QString::fromLatin1(name));
        if (icon)
            f->setPrefixIcon(VIcon::toIcon(*icon, iconColor));
        f->setTextInputAction(VTextInputAction::next);
        return f;
    };
    const QString serviceName = tr(u"Service Name"_qs, u"اسم الخدمة"_qs);
    m_name = field(serviceName, m_nameCtrl, "serviceNameField", VIcons::product);
    m_name->setValidator(requiredText(requiredMessage));
    m_name->setRequired(true);
    // Only a new item takes the focus at once; while editing, the field is still behind the
    // loading page.
    m_name->setAutofocus(!isEditing());
    column->addWidget(m_name);
    m_nameAr = field(serviceName + u" (عربي)"_qs, m_nameArCtrl, "serviceNameArField", VIcons::translate);
    column->addWidget(m_nameAr);
    m_code = field(tr(u"Service Code"_qs, u"رمز الخدمة"_qs), m_codeCtrl, "serviceCodeField", VIcons::barcode);
    m_code->setValidator(requiredText(requiredMessage));
    m_code->setRequired(true);
    column->addWidget(m_code);
    m_price = field(tr(u"Selling Price"_qs, u"سعر البيع"_qs), m_priceCtrl, "servicePriceField", VIcons::cash);
    m_price->setKeyboardType(VKeyboardType::decimal);
    m_price->setValidator(requiredNumber(requiredMessage));
    m_price->setRequired(true);
    column->addWidget(m_price);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    m_tax = field(tr(u"Tax"_qs, u"الضرائب"_qs), m_taxCtrl, "serviceTaxField", std::nullopt);
    m_tax->setKeyboardType(VKeyboardType::decimal);
    m_tax->setValidator(optionalNumber(requiredMessage));
    m_discount = field(tr(u"Discount"_qs, u"الخصم"_qs), m_discountCtrl, "serviceDiscountField", std::nullopt);
    m_discount->setKeyboardType(VKeyboardType::decimal);
    m_discount->setValidator(optionalNumber(requiredMessage));
    pair->addWidget(m_tax, 1);
    pair->addWidget(m_discount, 1);
    column->addLayout(pair);

    m_description =
        field(tr(u"Description"_qs, u"الوصف"_qs), m_descriptionCtrl, "serviceDescriptionField", VIcons::edit);
    m_description->setMaxLines(3);
    column->addWidget(m_description);
    column->addSpacing(10);

    m_save = new VButton(isEditing() ? tr(u"Save"_qs, u"حفظ"_qs) : tr(u"Add Service Item"_qs, u"إضافة خدمة"_qs),
                         VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("serviceItemSave"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(form);
    return scroll;
}

// Centres the form by widening its side margins. On a screen 400 px wider than maxFormWidth each
// side gets 200, unless the normal padding is larger. On a narrower screen the half difference is
// negative, so the padding wins.
void AddEditServiceItemScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int pad = int(ResponsiveContext::contentPadding(this));
    const int side = std::max(pad, (width() - maxFormWidth) / 2);
    m_formColumn->setContentsMargins(side, pad, side, pad);
}

// Changes the state, the visible page and the delete button together. Assigning m_state alone
// would leave the page behind, and save and confirmDelete act on the state rather than on the
// page.
void AddEditServiceItemScreen::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::loading:
        m_pages->setCurrentWidget(m_loading);
        break;
    case State::missing:
        m_pages->setCurrentWidget(m_missing);
        break;
    case State::ready:
        m_pages->setCurrentWidget(m_form);
        break;
    }
    // Nothing to delete until the item is there.
    if (m_delete)
        m_delete->setVisible(state == State::ready);
}

// Reads the item once and ends in either the ready or the missing state, unless the screen is gone
// by then. It needs m_id to be set, which the constructor checks before calling it.
QCoro::Task<void> AddEditServiceItemScreen::load()
{
    QPointer<AddEditServiceItemScreen> self(this);
    std::optional<Product> item;
    try {
        QCoro::Task<std::optional<Product>> read = m_repository.getById(*m_id);
        item = co_await read;
    } catch (const std::exception &e) {
        // The screen may have been closed during the read. Members may be touched only after this
        // test, on the failure path as well.
        if (!self)
            co_return;
        // A failed read shares the missing page, with the error in place of its "No data
        // available" title.
        m_missing->setTitle(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                            ResponsiveContext::failureText(this, e));
        setState(State::missing);
        co_return;
    }
    if (!self)
        co_return;
    // The id belongs to no product of type service. A deactivated item is still found, since
    // getById does not filter on the active flag.
    if (!item) {
        setState(State::missing);
        co_return;
    }
    // Filled before the page is switched, so the user never sees the empty form.
    fill(*item);
    setState(State::ready);
}

// Puts the stored values into the controllers; a missing Arabic name or code becomes empty text.
void AddEditServiceItemScreen::fill(const Product &item)
{
    m_nameCtrl->setText(item.name);
    m_nameArCtrl->setText(item.nameAr.value_or(QString()));
    m_codeCtrl->setText(item.code.value_or(QString()));
    m_priceCtrl->setText(NumberText::write(item.sellingPrice));
    m_taxCtrl->setText(NumberText::write(item.tax));
    m_discountCtrl->setText(NumberText::write(item.discount));
    // No column keeps the description: it went to the server only.
    m_descriptionCtrl->setText(QString());
}

// Returns the trimmed and parsed values, or nullopt once a field has been refused. The Arabic name
// and the description are left out of the check because they have no validator.
std::optional<ServiceItemFields> AddEditServiceItemScreen::validatedFields()
{
    bool valid = true;
    // validate() stands before && so that it runs for each field even after one has failed. With
    // the name and the price both empty, both get checked; the other way round the loop would stop
    // validating at the name.
    for (VTextField *f : {m_name, m_code, m_price, m_tax, m_discount})
        valid = f->validate() && valid;
    if (!valid)
        return std::nullopt;
    ServiceItemFields fields;
    fields.name = m_nameCtrl->text().trimmed();
    fields.nameAr = trimmedOrNone(m_nameArCtrl->text());
    fields.code = m_codeCtrl->text().trimmed();
    // requiredNumber has already refused text that read cannot handle, so the 0.0 is only a
    // fallback.
    fields.sellingPrice = NumberText::read(m_priceCtrl->text()).value_or(0.0);
    fields.tax = numberOr0(m_taxCtrl->text());
    fields.discount = numberOr0(m_discountCtrl->text());
    fields.description = trimmedOrNone(m_descriptionCtrl->text());
    return fields;
}

// Marks a write as running. The flag is what save and confirmDelete test; the loading look and the
// disabled delete button show it to the user.
void AddEditServiceItemScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    if (m_delete)
        m_delete->setEnabled(!saving);
}

// Creates or updates the item and leaves the screen on success. On failure the form stays open
// with its text, so the user can try again.
QCoro::Task<void> AddEditServiceItemScreen::save()
{
    // Refuses a second press during a write, and a save while the item is not loaded.
    if (m_saving || m_state != State::ready)
        co_return;
    std::optional<ServiceItemFields> fields = validatedFields();
    if (!fields)
        co_return;
    QPointer<AddEditServiceItemScreen> self(this);
    // Set before the first co_await: from there on control returns to the event loop, and another
    // press could start a second write.
    setSaving(true);
    try {
        // update throws RecordNotFound when the id has no service item any more; that ends in the
        // catch below like other failures.
        if (m_id) {
            QCoro::Task<void> updated = m_repository.update(*m_id, *fields);
            co_await updated;
        } else {
            // The new item's id is not needed, because the screen closes after the save.
            QCoro::Task<QString> created = m_repository.create(*fields);
            co_await created;
        }
    } catch (const std::exception &e) {
        // If the screen has been closed meanwhile, the failure is not reported: there is no widget
        // left to show it on.
        if (self) {
            reportFailure(e);
            setSaving(false);
        }
        co_return;
    }
    // The write is complete by now; a closed screen only skips the message and the way back.
    if (!self)
        co_return;
    VToast::show(this, ResponsiveContext::localized(this, u"Service item saved"_qs, u"تم حفظ الخدمة"_qs),
                 {VToastKind::ok});
    setSaving(false);
    leave();
}

// Asks first, then removes the item and leaves. In the repository the removal marks the row
// inactive and queues the server's delete in one transaction.
QCoro::Task<void> AddEditServiceItemScreen::confirmDelete()
{
    if (m_saving || !m_id || m_state != State::ready)
        co_return;
    QPointer<AddEditServiceItemScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> asked = VConfirmDialog::show(
        this,
        ResponsiveContext::localized(this, u"Are you sure you want to delete this service item?"_qs,
                                     u"هل أنت متأكد من حذف هذه الخدمة؟"_qs),
        ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await asked;
    // Checked again because a save may have started, or the screen may have closed, while the
    // question was open. self has to be tested before m_saving, which is a member of the screen.
    if (!confirmed || !self || m_saving)
        co_return;
    setSaving(true);
    try {
        QCoro::Task<void> removal = m_repository.remove(*m_id);
        co_await removal;
    } catch (const std::exception &e) {
        if (self) {
            reportFailure(e);
            setSaving(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // m_saving stays set on this path, so the deleted item cannot be saved again while the screen
    // closes.
    VToast::show(this, ResponsiveContext::localized(this, u"Service item deleted"_qs, u"تم حذف الخدمة"_qs),
                 {VToastKind::ok});
    leave();
}

// Uses the screen for the language and as the toast's widget, so callers must first make sure it
// still exists.
void AddEditServiceItemScreen::reportFailure(const std::exception &error)
{
    VToast::show(this,
                 ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                     ResponsiveContext::failureText(this, error),
                 {VToastKind::danger});
}

// Goes back one step; without a router the screen simply stays open.
void AddEditServiceItemScreen::leave()
{
    if (Router *router = Router::of(this))
        router->back();
}
