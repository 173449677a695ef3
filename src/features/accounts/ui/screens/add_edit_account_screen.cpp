/*
 * Builds the form that adds an account or edits a stored one and writes it through
 * AccountRepository. Without an id the form is ready at once; with one, loadAccount reads the row
 * first and fillFromLoaded copies it into the form, or a not-found page takes the form's place.
 * The choices made in combo boxes are kept in members such as m_type and m_parentId, and save
 * reads those members, while texts and switches are read from their widgets. A new type resets the
 * choices that depend on it and moves the parent list to another stream. Loading and saving are
 * coroutines that check after each wait whether the screen still exists.
 */
#include "features/accounts/ui/screens/add_edit_account_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/accounts/data/account_repository.h"
#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/widgets/account_display.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace {
// The key is what is stored and compared; the two labels are only for display, chosen by language.
struct Choice
{
    const char16_t *key;
    const char16_t *english;
    const char16_t *arabic;
};

// The first entry is not preselected: without a type the box shows nothing, and save asks for one.
// A stored type outside this table gets its own item in fillFromLoaded.
const Choice types[] = {
    {u"asset", u"Asset", u"أصول"},           {u"liability", u"Liability", u"التزامات"},
    {u"equity", u"Equity", u"حقوق الملكية"}, {u"revenue", u"Revenue", u"الإيرادات"},
    {u"expense", u"Expenses", u"المصروفات"},
};

// Ties a sub type to the key of its account type; fillSubTypes compares this field and not the
// prefix of the sub type's key.
struct SubType
{
    const char16_t *type;
    Choice choice;
};

// Items appear in the box in the order given here. An entry whose type matches no key in the table
// above would not be offered for any of those types.
const SubType subTypes[] = {
    {u"asset", {u"asset_cash", u"Cash & Equivalents", u"نقد وما يعادله"}},
    {u"asset", {u"asset_bank", u"Bank Accounts", u"حسابات بنكية"}},
    {u"asset", {u"asset_receivable", u"Receivables", u"ذمم مدينة"}},
    {u"asset", {u"asset_inventory", u"Inventory", u"مخزون"}},
    {u"asset", {u"asset_fixed", u"Fixed Assets", u"أصول ثابتة"}},
    {u"asset", {u"asset_prepaid", u"Prepaid Expenses", u"مصروفات مدفوعة مقدماً"}},
    {u"asset", {u"asset_current_other", u"Other Current Assets", u"أصول متداولة أخرى"}},
    {u"asset", {u"asset_non_current_other", u"Other Non-Current Assets", u"أصول غير متداولة أخرى"}},
    {u"liability", {u"liability_payable", u"Payables", u"ذمم دائنة"}},
    {u"liability", {u"liability_credit_card", u"Credit Cards", u"بطاقات ائتمان"}},
    {u"liability", {u"liability_tax_payable", u"Tax Payable", u"ضرائب مستحقة"}},
    {u"liability", {u"liability_current_other", u"Other Current Liabilities", u"التزامات متداولة أخرى"}},
    {u"liability", {u"liability_non_current", u"Non-Current Liabilities", u"التزامات طويلة الأجل"}},
    {u"equity", {u"equity_capital", u"Capital", u"رأس المال"}},
    {u"equity", {u"equity_retained", u"Retained Earnings", u"أرباح محتجزة"}},
    {u"equity", {u"equity_other", u"Other Equity", u"حقوق ملكية أخرى"}},
    {u"revenue", {u"revenue_operating", u"Operating Revenue", u"إيرادات تشغيلية"}},
    {u"revenue", {u"revenue_other", u"Other Revenue", u"إيرادات أخرى"}},
    {u"expense", {u"expense_direct_cost", u"Cost of Goods Sold", u"تكلفة البضاعة المباعة"}},
    {u"expense", {u"expense_operating", u"Operating Expenses", u"مصروفات تشغيلية"}},
    {u"expense", {u"expense_depreciation", u"Depreciation", u"إهلاك"}},
    {u"expense", {u"expense_other", u"Other Expenses", u"مصروفات أخرى"}},
};

// Turns blank text into no value, so an Arabic name of two spaces is saved as absent, and " Cash "
// is saved as "Cash".
std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Shows the item holding the value, nothing when no item does (a stored value the list does not
// offer), and the first item for none.
void selectData(QComboBox *box, const std::optional<QString> &value)
{
    // findData answers -1 for an unknown value, and index -1 clears the selection. Index 0 is the
    // "None" item, which has to be the first one added to each box passed in here.
    box->setCurrentIndex(value ? box->findData(*value) : 0);
}

// Adds the row with its note to the layout but returns only the checkbox, so enabling or disabling
// it later leaves the note untouched.
QCheckBox *makeSwitch(const QString &name, const QString &title, const QString &note, QWidget *parent,
                      QVBoxLayout *into)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *box = new QCheckBox(title, row);
    box->setObjectName(name);
    column->addWidget(box);
    auto *caption = new VText(note, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), row);
    caption->setContentsMargins(24, 0, 24, 0);
    column->addWidget(caption);
    into->addWidget(row);
    return box;
}

VText *heading(const QString &text, QWidget *parent)
{
    return new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), parent);
}

QComboBox *makeBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumHeight(44);
    return box;
}
} // namespace

// No value means the text is refused; anything that is not written as a number counts as 0. So ""
// and "abc" give 0, "-12.5" gives -12.5, and "nan" or "1e400" is refused. The field's validator
// and save both use this function, so they judge a text alike.
std::optional<double> AddEditAccountScreen::openingBalanceFrom(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Tested first, because these words do not fit the decimal pattern below and would otherwise
    // pass as 0.
    static const QRegularExpression notANumber(u"^[+-]?(nan|infinity)$"_qs, QRegularExpression::CaseInsensitiveOption);
    if (notANumber.match(trimmed).hasMatch())
        return std::nullopt;
    // Accepts "5", "5.", ".5" and "1.5e3". Group 2 holds the digits without sign and group 3 the
    // exponent; the range check further down uses both.
    static const QRegularExpression decimal(u"^([+-])?(\\d+\\.?\\d*|\\.\\d+)(?:[eE]([+-]?\\d+))?$"_qs);
    const QRegularExpressionMatch match = decimal.match(trimmed);
    if (!match.hasMatch())
        return 0.0;
    // The pattern has let through ASCII characters only, so nothing is lost in this conversion.
    const QByteArray latin = trimmed.toLatin1();
    // std::from_chars takes a leading minus but not a plus, so "+5" is read from the 5 on.
    const char *begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, latin.constData() + latin.size(), value);
    (void)end;
    // from_chars reports the same error for too large and too small and leaves the value
    // unchanged, so the text itself has to tell which it was.
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinite and is refused; too small is as good as 0.
        const QString mantissa = match.captured(2);
        const qsizetype point = mantissa.indexOf(u'.');
        QString whole = point < 0 ? mantissa : mantissa.left(point);
        while (whole.startsWith(u'0'))
            whole.remove(0, 1);
        // Adds the count of whole digits, without leading zeros, to the exponent. "1e400" gives 1
        // + 400 = 401 and is refused; "1e-400" gives 1 - 400 = -399 and becomes 0. Reading the
        // exponent as a double copes with one too long for an int.
        const double magnitude = double(whole.size()) + match.captured(3).toDouble();
        if (magnitude > 0)
            return std::nullopt;
        return 0.0;
    }
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives the starting nature for a newly chosen type; the user can still change it in the nature
// box. Types not named here, unknown ones included, come out as debit.
QString AddEditAccountScreen::natureFor(const QString &type)
{
    if (type == u"liability" || type == u"equity" || type == u"revenue")
        return u"credit"_qs;
    return u"debit"_qs;
}

AddEditAccountScreen::AddEditAccountScreen(AppScope &scope, std::optional<QString> id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)), m_codeCtrl(new VTextController(this)),
      m_nameCtrl(new VTextController(this)), m_nameArCtrl(new VTextController(this)),
      m_openingBalanceCtrl(new VTextController(u"0"_qs, this))
{
    // An empty id is treated as no id, so the screen adds an account instead of looking one up.
    // This has to happen before the title is chosen below.
    if (m_id && m_id->isEmpty())
        m_id.reset();
    setObjectName(QStringLiteral("addEditAccountScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QColor errorColor = AppTheme::of(this).colorScheme.error;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar =
        buildScreenBar(this, m_id ? tr(u"Edit Account"_qs, u"تعديل حساب"_qs) : tr(u"Add Account"_qs, u"إضافة حساب"_qs),
                       u"accountFormBack"_qs, u"accountFormTitle"_qs);
    m_back = bar.back;
    m_title = bar.title;
    // The coroutine's task is dropped; it keeps running by itself, and save handles its own
    // failures with toasts.
    m_barSave = buildSaveButton(this, u"accountBarSaveButton"_qs, [this] { save(); });
    bar.row->addWidget(m_barSave);
    column->addLayout(bar.row);

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    const VFormColumn formColumn =
        buildFormColumn(m_pages, u"accountFormScroll"_qs, u"accountForm"_qs, maxFormWidth, 14);
    QScrollArea *scroll = formColumn.scroll;
    QWidget *form = formColumn.form;
    QVBoxLayout *fields = formColumn.fields;

    m_banner = new QWidget(form);
    m_banner->setObjectName(QStringLiteral("accountSystemBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    auto *lock = new QLabel(m_banner);
    lock->setPixmap(VIcon::toIcon(VIcons::lock, errorColor).pixmap(18, 18));
    bannerRow->addWidget(lock);
    auto *bannerText = new VText(tr(u"System accounts cannot be edited."_qs, u"لا يمكن تعديل حسابات النظام."_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, errorColor), m_banner);
    bannerRow->addWidget(bannerText, 1);
    // Lets a plain QWidget paint the background and border of its style sheet. The selector uses
    // the object name, so the lock and the text inside get no border of their own, and the name
    // must stay the same in both places.
    m_banner->setAttribute(Qt::WA_StyledBackground);
    m_banner->setStyleSheet(
        u"#accountSystemBanner { background: %1; border: 1px solid %2; border-radius: 10px; }"_qs.arg(
            AppColors::withOpacity(errorColor, 0.08).name(QColor::HexArgb),
            AppColors::withOpacity(errorColor, 0.3).name(QColor::HexArgb)));
    // Stays hidden until fillFromLoaded finds that the stored account is a system account.
    m_banner->hide();
    fields->addWidget(m_banner);

    // Makes a validator that also refuses text of spaces only. The message is captured by value
    // because the validator is called long after this constructor has returned.
    auto required = [](const QString &message) {
        return [message](const QString &text) -> std::optional<QString> {
            return text.trimmed().isEmpty() ? std::optional<QString>(message) : std::nullopt;
        };
    };
    m_code = new VTextField(tr(u"Account Code"_qs, u"رمز الحساب"_qs), m_codeCtrl, form);
    m_code->setObjectName(QStringLiteral("accountCodeField"));
    m_code->setRequired(true);
    m_code->setTextInputAction(VTextInputAction::next);
    m_code->setValidator(required(tr(u"Account code is required"_qs, u"رمز الحساب مطلوب"_qs)));
    fields->addWidget(m_code);
    m_name = new VTextField(tr(u"Account Name"_qs, u"اسم الحساب"_qs), m_nameCtrl, form);
    m_name->setObjectName(QStringLiteral("accountNameField"));
    m_name->setRequired(true);
    m_name->setTextInputAction(VTextInputAction::next);
    m_name->setValidator(required(tr(u"Account name is required"_qs, u"اسم الحساب مطلوب"_qs)));
    fields->addWidget(m_name);
    m_nameAr = new VTextField(tr(u"Account Name (Arabic)"_qs, u"اسم الحساب (عربي)"_qs), m_nameArCtrl, form);
    m_nameAr->setObjectName(QStringLiteral("accountNameArField"));
    m_nameAr->setTextInputAction(VTextInputAction::next);
    fields->addWidget(m_nameAr);

    fields->addWidget(heading(tr(u"Account Type"_qs, u"نوع الحساب"_qs), form));
    m_typeBox = makeBox(QStringLiteral("accountTypeBox"), form);
    for (const Choice &c : types)
        m_typeBox->addItem(tr(QString::fromUtf16(c.english), QString::fromUtf16(c.arabic)), QString::fromUtf16(c.key));
    // QComboBox sends activated only for a choice made by the user. That matters: when
    // selectChoices sets the index from code, chooseType must not run, or it would wipe the stored
    // nature, parent and sub type.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant key = m_typeBox->itemData(index);
        if (key.isValid())
            chooseType(key.toString());
    });
    fields->addWidget(m_typeBox);
    m_typeError = new VText(tr(u"Account type is required"_qs, u"نوع الحساب مطلوب"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::bodySmall, errorColor), form);
    m_typeError->setObjectName(QStringLiteral("accountTypeError"));
    // Shown by save when no type is chosen and hidden again by chooseType.
    m_typeError->hide();
    fields->addWidget(m_typeError);

    fields->addWidget(heading(tr(u"Account Nature"_qs, u"طبيعة الحساب"_qs), form));
    m_natureBox = makeBox(QStringLiteral("accountNatureBox"), form);
    m_natureBox->addItem(tr(u"Debit"_qs, u"مدين"_qs), u"debit"_qs);
    m_natureBox->addItem(tr(u"Credit"_qs, u"دائن"_qs), u"credit"_qs);
    connect(m_natureBox, &QComboBox::activated, this,
            [this](int index) { m_nature = m_natureBox->itemData(index).toString(); });
    fields->addWidget(m_natureBox);

    fields->addWidget(heading(tr(u"Parent Account"_qs, u"حساب رئيسي"_qs), form));
    m_parentBox = makeBox(QStringLiteral("accountParentBox"), form);
    connect(m_parentBox, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_parentBox->itemData(index);
        // The root and loading items carry no data, so choosing the root item means no parent.
        m_parentId = data.isValid() && !data.isNull() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    fields->addWidget(m_parentBox);

    m_isParent = makeSwitch(QStringLiteral("accountParentSwitch"),
                            tr(u"Parent Account (can have children)"_qs, u"حساب رئيسي (يمكن أن يحتوي على فرعيات)"_qs),
                            tr(u"Parent accounts can have children but cannot receive direct transactions."_qs,
                               u"الحسابات الرئيسية يمكن أن تحتوي على فرعيات لكن لا تستقبل قيوداً مباشرة."_qs),
                            form, fields);

    fields->addWidget(heading(tr(u"Default For"_qs, u"الغرض الافتراضي"_qs), form));
    m_defaultForBox = makeBox(QStringLiteral("accountDefaultForBox"), form);
    // Added without data, which the handler below reads as no role. It must stay at index 0, where
    // selectData looks for it.
    m_defaultForBox->addItem(tr(u"None"_qs, u"بدون"_qs));
    m_defaultForBox->setItemData(0, AppColors::muted, Qt::ForegroundRole);
    for (const QString &role : AccountDisplay::roleKeys())
        m_defaultForBox->addItem(AccountDisplay::roleLabel(this, role), role);
    connect(m_defaultForBox, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_defaultForBox->itemData(index);
        m_defaultFor = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    fields->addWidget(m_defaultForBox);

    fields->addWidget(heading(tr(u"Sub Type"_qs, u"النوع الفرعي"_qs), form));
    m_subTypeBox = makeBox(QStringLiteral("accountSubTypeBox"), form);
    connect(m_subTypeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_subTypeBox->itemData(index);
        m_subType = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    fields->addWidget(m_subTypeBox);

    m_reconcile = makeSwitch(
        QStringLiteral("accountReconcileSwitch"), tr(u"Reconcilable"_qs, u"قابل للمطابقة"_qs),
        tr(u"Allow reconciling entries with bank statements"_qs, u"السماح بمطابقة القيود مع كشف الحساب البنكي"_qs),
        form, fields);
    m_deprecated = makeSwitch(QStringLiteral("accountDeprecatedSwitch"), tr(u"Deprecated"_qs, u"مهمل"_qs),
                              tr(u"Hide from dropdowns while preserving historical data"_qs,
                                 u"إخفاء الحساب من القوائم المنسدلة مع الحفاظ على البيانات التاريخية"_qs),
                              form, fields);

    m_openingBalance = new VTextField(tr(u"Opening Balance"_qs, u"الرصيد الافتتاحي"_qs), m_openingBalanceCtrl, form);
    m_openingBalance->setObjectName(QStringLiteral("accountOpeningBalanceField"));
    m_openingBalance->setKeyboardType(VKeyboardType::signedDecimal);
    m_openingBalance->setTextInputAction(VTextInputAction::done);
    const QString invalidNumber = tr(u"Enter a valid number"_qs, u"أدخل رقماً صحيحاً"_qs);
    // The balance is written into the queued change, which has no way to hold an infinite number.
    m_openingBalance->setValidator([invalidNumber](const QString &text) -> std::optional<QString> {
        return openingBalanceFrom(text) ? std::nullopt : std::optional<QString>(invalidNumber);
    });
    fields->addWidget(m_openingBalance);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("accountSaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    fields->addSpacing(8);
    fields->addWidget(m_save);
    fields->addStretch(1);
    // The first page added to a stacked widget becomes the current one, so the form shows until
    // loadAccount switches to the not-found page.
    m_pages->addWidget(scroll);

    m_notFound = new VEmptyState(tr(u"No accounts found"_qs, u"لا توجد حسابات"_qs), m_pages);
    m_notFound->setObjectName(QStringLiteral("accountFormNotFound"));
    m_notFound->setDsIcon(VIcons::cash);
    m_notFound->setTone(VEmptyTone::neutral);
    m_pages->addWidget(m_notFound);

    // Enter leads from code to name to Arabic name to the type box. In the balance field it only
    // gives up the focus and does not save.
    connect(m_code, &VTextField::submitted, this, [this] { m_name->input()->setFocus(); });
    connect(m_name, &VTextField::submitted, this, [this] { m_nameAr->input()->setFocus(); });
    connect(m_nameAr, &VTextField::submitted, this, [this] { m_typeBox->setFocus(); });
    connect(m_openingBalance, &VTextField::submitted, this, [this] { m_openingBalance->input()->clearFocus(); });

    // The items must exist before selectChoices can find them. The parent box is filled and
    // selected separately by watchParents.
    fillSubTypes();
    selectChoices();
    watchParents();
    if (m_id) {
        // Locks the form before the read starts, so nothing can be typed that fillFromLoaded would
        // then overwrite.
        refreshEnabled();
        loadAccount();
    } else {
        m_loadFinished = true;
        refreshEnabled();
    }
}

// Cuts the link to the parent stream first, so a change cannot call fillParents while the members
// and child widgets are being destroyed.
AddEditAccountScreen::~AddEditAccountScreen()
{
    disconnect(m_parentsWatch);
}

// The visible page itself is the state, so refreshEnabled and save need no separate flag for it.
bool AddEditAccountScreen::showsNotFound() const
{
    return m_pages->currentWidget() == m_notFound;
}

// Reads the row for the edit form. A missing row and a failed read both end on the not-found page,
// told apart by its title.
QCoro::Task<void> AddEditAccountScreen::loadAccount()
{
    QPointer<AddEditAccountScreen> self(this);
    const QString id = *m_id;
    std::optional<Account> row;
    QString failure;
    try {
        QCoro::Task<std::optional<Account>> read = m_scope.service<AccountRepository>().getById(id);
        row = co_await read;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The screen may have been closed during the read; no member may be touched before this check.
    if (!self)
        co_return;
    m_loadFinished = true;
    if (!row) {
        // Saving here would create a new account under "Edit Account": there is nothing to edit.
        m_notFound->setTitle(failure.isEmpty()
                                 ? ResponsiveContext::localized(this, u"No accounts found"_qs, u"لا توجد حسابات"_qs)
                                 : ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure);
        // The page is switched before refreshEnabled runs, because that method asks showsNotFound
        // whether the form may be used.
        m_pages->setCurrentWidget(m_notFound);
        m_barSave->hide();
        refreshEnabled();
        co_return;
    }
    // From here on m_loaded marks the form as an edit: save updates this row instead of creating
    // one, and fillParents leaves it out of the list.
    m_loaded = row;
    fillFromLoaded();
}

// Copies the row into members and widgets first, then rebuilds the boxes from the members. Setting
// the type directly, without chooseType, keeps the stored nature, parent and sub type.
void AddEditAccountScreen::fillFromLoaded()
{
    const Account &a = *m_loaded;
    m_codeCtrl->setText(a.code);
    m_nameCtrl->setText(a.name);
    m_nameArCtrl->setText(a.nameAr.value_or(QString()));
    m_type = a.type;
    m_nature = a.nature;
    m_parentId = a.parentId;
    m_isParent->setChecked(a.isParent);
    m_defaultFor = a.defaultFor;
    m_subType = a.subType;
    m_reconcile->setChecked(a.reconcile);
    m_deprecated->setChecked(a.deprecated);
    m_openingBalanceCtrl->setText(NumberText::write(a.openingBalance));
    // A stored type outside the table is added under its raw key, so the box can show it and
    // saving does not lose it. The nature below is treated the same way.
    if (m_typeBox->findData(a.type) < 0)
        m_typeBox->addItem(a.type, a.type);
    if (m_natureBox->findData(a.nature) < 0)
        m_natureBox->addItem(a.nature, a.nature);
    m_banner->setVisible(a.isSystem);
    fillSubTypes();
    selectChoices();
    watchParents();
    // Comes last so that it settles the enabled state after watchParents has filled the parent box
    // and set that box's state itself.
    refreshEnabled();
}

// Parent and sub type belong to the old type, so both are dropped. Going from asset to liability
// sets the nature to credit, empties parent and sub type, and offers the liability lists.
void AddEditAccountScreen::chooseType(const QString &type)
{
    if (isReadOnly())
        return;
    m_type = type;
    m_nature = natureFor(type);
    m_parentId.reset();
    m_subType.reset();
    m_typeError->hide();
    fillSubTypes();
    selectChoices();
    watchParents();
}

// Offers the sub types of the current type, or just "None" when no type is set. Clearing the box
// loses its selection, so the callers run selectChoices afterwards.
void AddEditAccountScreen::fillSubTypes()
{
    m_subTypeBox->clear();
    m_subTypeBox->addItem(ResponsiveContext::localized(this, u"None"_qs, u"بدون"_qs));
    m_subTypeBox->setItemData(0, AppColors::muted, Qt::ForegroundRole);
    for (const SubType &s : subTypes) {
        if (m_type && *m_type == QStringView(s.type))
            m_subTypeBox->addItem(ResponsiveContext::localized(this, QString::fromUtf16(s.choice.english),
                                                               QString::fromUtf16(s.choice.arabic)),
                                  QString::fromUtf16(s.choice.key));
    }
}

// Brings the boxes in line with the members, never the other way round. Without a type the index
// is -1 and the type box stays blank; the parent box is left to fillParents.
void AddEditAccountScreen::selectChoices()
{
    m_typeBox->setCurrentIndex(m_type ? m_typeBox->findData(*m_type) : -1);
    m_natureBox->setCurrentIndex(m_natureBox->findData(m_nature));
    selectData(m_defaultForBox, m_defaultFor);
    selectData(m_subTypeBox, m_subType);
}

// Follows the stream of possible parents for the current type. The old connection is cut first,
// otherwise changes in the former type's accounts would go on refilling the box.
void AddEditAccountScreen::watchParents()
{
    disconnect(m_parentsWatch);
    m_parents = m_type ? &m_scope.service<ParentAccountsByType>().of(*m_type) : nullptr;
    if (m_parents)
        m_parentsWatch = connect(m_parents, &AccountStream::changed, this, &AddEditAccountScreen::fillParents);
    // Called directly as well, since the signal only tells of later changes and the stream may
    // already hold rows.
    fillParents();
}

// Rebuilds the parent box from the stream's status: a disabled placeholder while loading, the root
// item plus the accounts when there are rows, and the root item alone otherwise.
void AddEditAccountScreen::fillParents()
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    m_parentBox->clear();
    if (m_parents && m_parents->status() == AccountStream::Status::loading) {
        m_parentBox->addItem(tr(u"Loading..."_qs, u"جاري التحميل..."_qs));
        m_parentBox->setEnabled(false);
        return;
    }
    m_parentBox->addItem(tr(u"None (Root Account)"_qs, u"بدون (حساب جذري)"_qs));
    m_parentBox->setItemData(0, AppColors::muted, Qt::ForegroundRole);
    if (m_parents && m_parents->status() == AccountStream::Status::rows) {
        const bool rtl = ResponsiveContext::isRtl(this);
        for (const Account &a : m_parents->rows()) {
            // An account must not be offered as its own parent.
            if (m_loaded && a.id == m_loaded->id)
                continue;
            // Falls back to the plain name when a right-to-left layout has no Arabic one to show.
            const QString name = rtl && a.nameAr ? *a.nameAr : a.name;
            m_parentBox->addItem(a.code + u" - "_qs + name, a.id);
        }
    }
    // A stored parent the list does not hold shows as none but is kept.
    const int at = m_parentId ? m_parentBox->findData(*m_parentId) : 0;
    // With a parent id that is not listed, findData gives -1 and the root item at 0 is shown.
    // m_parentId is not changed, so save still writes the stored parent unless the user picks an
    // item.
    m_parentBox->setCurrentIndex(at < 0 ? 0 : at);
    m_parentBox->setEnabled(!isReadOnly());
}

// Must be called again whenever one of its conditions changes, because nothing here follows them
// by itself.
void AddEditAccountScreen::refreshEnabled()
{
    const bool editable = !isReadOnly() && m_loadFinished && !showsNotFound();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_code, m_name, m_nameAr, m_typeBox, m_natureBox, m_isParent, m_defaultForBox,
                                          m_subTypeBox, m_reconcile, m_deprecated, m_openingBalance})
        w->setEnabled(editable);
    // While the parents load, the box holds only a placeholder that must not be chosen, so it
    // stays off even when the other fields are on.
    m_parentBox->setEnabled(editable && !(m_parents && m_parents->status() == AccountStream::Status::loading));
    m_save->setEnabled(editable);
    m_barSave->setEnabled(editable);
}

// The flag turns away further calls of save, and both save buttons show the same progress.
void AddEditAccountScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_barSave->setLoading(saving);
}

// Checks the form, makes sure the code is free, writes the account and leaves. The guard is needed
// here as well as in the buttons' enabled state, since save can be started from two of them.
QCoro::Task<void> AddEditAccountScreen::save()
{
    if (m_saving || !m_loadFinished || isReadOnly() || showsNotFound())
        co_return;
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // The three checks run separately, not in one condition, so that each faulty field shows its
    // message in the same attempt.
    const bool codeOk = m_code->validate();
    const bool nameOk = m_name->validate();
    const bool balanceOk = m_openingBalance->validate();
    m_typeError->setVisible(!m_type);
    if (!codeOk || !nameOk || !balanceOk || !m_type)
        co_return;
    QPointer<AddEditAccountScreen> self(this);
    AccountRepository &repository = m_scope.service<AccountRepository>();
    const QString code = m_codeCtrl->text().trimmed();
    // An unchanged code is not looked up, because the lookup would find the account being edited
    // and report it as a duplicate.
    if (!m_loaded || code != m_loaded->code) {
        std::optional<Account> holder;
        QString failure;
        try {
            QCoro::Task<std::optional<Account>> lookup = repository.getByCode(code);
            holder = co_await lookup;
        } catch (...) {
            failure = ResponsiveContext::currentFailure(self);
        }
        if (!self)
            co_return;
        // If the lookup failed, it is unknown whether the code is taken, so nothing is written.
        if (!failure.isEmpty()) {
            VToast::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure, {VToastKind::danger});
            co_return;
        }
        if (holder) {
            VToast::show(this, tr(u"An account with this code already exists"_qs, u"يوجد حساب بنفس الرمز"_qs),
                         {VToastKind::warn});
            co_return;
        }
        if (m_saving)
            co_return; // another press got past the lookup first
    }
    // Set only after the lookup, which is why m_saving is tested a second time once that wait is
    // over.
    setSaving(true);
    AccountFields fields;
    // Takes the code that was looked up, not the field's present text, which may have changed
    // during the wait.
    fields.code = code;
    fields.name = m_nameCtrl->text().trimmed();
    fields.nameAr = nonEmpty(m_nameArCtrl->text());
    fields.type = *m_type;
    fields.nature = m_nature;
    fields.parentId = m_parentId;
    fields.isParent = m_isParent->isChecked();
    fields.defaultFor = m_defaultFor;
    fields.subType = m_subType;
    fields.reconcile = m_reconcile->isChecked();
    fields.deprecated = m_deprecated->isChecked();
    fields.openingBalance = openingBalanceFrom(m_openingBalanceCtrl->text()).value_or(0.0);
    QString savedId;
    QString failure;
    try {
        if (m_loaded) {
            savedId = m_loaded->id;
            QCoro::Task<void> updated = repository.update(savedId, fields);
            co_await updated;
        } else {
            QCoro::Task<QString> created = repository.create(fields);
            savedId = co_await created;
        }
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // Released before the result is examined, so after a failure the form is still open, filled in
    // and ready for another try.
    setSaving(false);
    if (!failure.isEmpty()) {
        VToast::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure, {VToastKind::danger});
        co_return;
    }
    VToast::show(this,
                 m_loaded ? tr(u"Account updated successfully"_qs, u"تم تحديث الحساب بنجاح"_qs)
                          : tr(u"Account created successfully"_qs, u"تم إنشاء الحساب بنجاح"_qs),
                 {VToastKind::ok});
    // Sent before leave, while this screen is still in place for its listeners.
    emit saved(savedId);
    leave();
}

// Goes back to the screen below if there is one, passing true to the pop; otherwise, as when this
// is the first screen, it opens the accounts route. Without a router the form just stays open.
void AddEditAccountScreen::leave()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (router->canPop())
        router->pop(true);
    else
        router->goNamed(QStringLiteral("accounts"));
}
