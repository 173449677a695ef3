/*
 * Builds the form for adding or editing a currency and writes the result to the repository.
 * Whether m_currency holds a value decides the mode: it sets the prefilled texts, the enabled
 * fields and the path save() takes. Each field is a VTextField over its own controller; the
 * validators hang on the fields, while save() reads the texts from the controllers. An edit is
 * written and closed in one go, whereas an add waits for the repository, during which the sheet
 * may be destroyed.
 */
#include "features/currency/ui/widgets/currency_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/currency/ui/widgets/currency_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives an empty text when adding. The result is kept in m_ratePrefill as well as put in the
// field, so that save() can tell an untouched rate from a typed one.
QString prefillRate(const std::optional<CurrencyItem> &currency)
{
    // Two decimals as a rate is typed, more where two would change it, so an untouched field
    // reads back as the stored rate.
    return currency ? NumberText::writeFixed(currency->exchangeRate, 2) : QString();
}

} // namespace

// The argument is moved into m_currency, so everything after it reads the member and not the
// parameter. This relies on the header declaring m_currency before m_ratePrefill and both before
// the controllers.
CurrencySheet::CurrencySheet(CurrencyRepository &repository, std::optional<CurrencyItem> currency, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_currency(std::move(currency)), m_ratePrefill(prefillRate(m_currency)),
      m_codeCtrl(new VTextController(m_currency ? m_currency->code : QString(), this)),
      m_nameCtrl(new VTextController(m_currency ? m_currency->name : QString(), this)),
      m_nameArCtrl(new VTextController(m_currency ? m_currency->nameAr.value_or(QString()) : QString(), this)),
      m_symbolCtrl(new VTextController(m_currency ? m_currency->symbol : QString(), this)),
      m_rateCtrl(new VTextController(m_ratePrefill, this)),
      m_decimalsCtrl(new VTextController(
          m_currency ? QString::number(m_currency->decimalPlaces) : QStringLiteral("2"), this))
{
    setObjectName(QStringLiteral("currencySheet"));
    // Hides QObject::tr inside the constructor; texts are chosen once, when the sheet is built.
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    auto *title = new VText(isEditing() ? tr(u"Edit Currency"_qs, u"تعديل عملة"_qs)
                                        : tr(u"Add New Currency"_qs, u"إضافة عملة جديدة"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}), this);
    title->setObjectName(QStringLiteral("currencySheetTitle"));
    column->addWidget(title);

    m_code = field(tr(u"Currency Code"_qs, u"رمز العملة"_qs), m_codeCtrl, QStringLiteral("currencyCodeField"));
    m_code->setHint(u"USD, EUR, TRY..."_qs);
    m_code->setPrefixIcon(VIcon::toIcon(VIcons::barcode, AppColors::muted));
    // The code can be typed only when adding: update() in save() is not given a code, so a change
    // here would have nowhere to go.
    m_code->setEnabled(!isEditing());
    m_code->setAutofocus(!isEditing());
    m_code->setValidator([this](const QString &text) { return CurrencyTexts::code(this, text); });
    m_name = field(tr(u"Currency Name"_qs, u"اسم العملة"_qs), m_nameCtrl, QStringLiteral("currencyNameField"));
    m_name->setPrefixIcon(VIcon::toIcon(VIcons::editNote, AppColors::muted));
    m_name->setValidator([this](const QString &text) { return CurrencyTexts::required(this, text); });
    // Has no validator, as the Arabic name is optional; save() turns a blank one into no value.
    m_nameAr = field(tr(u"Name (Arabic)"_qs, u"الاسم (عربي)"_qs), m_nameArCtrl, QStringLiteral("currencyNameArField"));
    m_nameAr->setPrefixIcon(VIcon::toIcon(VIcons::translate, AppColors::muted));
    m_symbol = field(tr(u"Symbol"_qs, u"الرمز"_qs), m_symbolCtrl, QStringLiteral("currencySymbolField"));
    m_symbol->setHint(u"$, €, ¥..."_qs);
    m_symbol->setPrefixIcon(VIcon::toIcon(VIcons::cash, AppColors::muted));
    m_symbol->setValidator([this](const QString &text) { return CurrencyTexts::required(this, text); });
    m_rate = field(tr(u"Exchange Rate"_qs, u"سعر الصرف"_qs), m_rateCtrl, QStringLiteral("currencyRateField"));
    m_rate->setHint(tr(u"Against base currency"_qs, u"مقابل العملة الأساسية"_qs));
    m_rate->setPrefixIcon(VIcon::toIcon(VIcons::exchange, AppColors::muted));
    m_rate->setKeyboardType(VKeyboardType::decimal);
    // The base currency's rate is locked here, and save() also skips the rate for it.
    m_rate->setEnabled(!(m_currency && m_currency->isBase));
    const QString mustBePositive = tr(u"Must be > 0"_qs, u"يجب أن يكون > 0"_qs);
    // The message is captured by value because the validator runs long after this constructor's
    // locals are gone.
    m_rate->setValidator(
        [this, mustBePositive](const QString &text) { return CurrencyTexts::rate(this, text, mustBePositive); });
    m_decimals =
        field(tr(u"Decimal Places"_qs, u"المنازل العشرية"_qs), m_decimalsCtrl, QStringLiteral("currencyDecimalsField"));
    m_decimals->setPrefixIcon(VIcon::toIcon(VIcons::menu, AppColors::muted));
    m_decimals->setKeyboardType(VKeyboardType::number);
    m_decimals->setValidator([this](const QString &text) { return CurrencyTexts::decimalPlaces(this, text); });
    for (VTextField *f : {m_code, m_name, m_nameAr, m_symbol, m_rate, m_decimals})
        column->addWidget(f);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, this);
    m_save->setObjectName(QStringLiteral("currencySaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    // The returned task is dropped on purpose of the call being fire and forget: a QCoro task
    // starts at once and runs on without being held.
    m_save->setOnPressed([this] { save(); });
    column->addSpacing(4);
    column->addWidget(m_save);
}

// Makes a field owned by the sheet but does not place it; the constructor adds the fields to the
// column afterwards, in display order.
VTextField *CurrencySheet::field(const QString &label, VTextController *controller, const QString &objectName)
{
    auto *f = new VTextField(label, controller, this);
    f->setObjectName(objectName);
    f->setTextInputAction(VTextInputAction::next);
    return f;
}

// Focus is set after VSheet::open has taken the sheet, and goes to the name when editing because
// the code field is disabled then. A caller that keeps the returned pointer has to allow for the
// sheet being closed and gone.
CurrencySheet *CurrencySheet::open(QWidget *context, CurrencyRepository &repository,
                                   std::optional<CurrencyItem> currency)
{
    auto *sheet = new CurrencySheet(repository, std::move(currency), context ? context->window() : nullptr);
    VSheet::open(context, sheet);
    (sheet->isEditing() ? sheet->m_name : sheet->m_code)->input()->setFocus();
    return sheet;
}

QCoro::Task<void> CurrencySheet::save()
{
    // A second press while an add is still waiting ends here, so the same currency is not added
    // twice.
    if (m_saving)
        co_return;
    // validate() stands before && so that it runs for each field even after one has failed, and
    // all the messages show at once. A disabled field is skipped, such as the base's rate, except
    // for the code, which is checked in an edit too.
    bool valid = true;
    for (VTextField *f : {m_code, m_name, m_symbol, m_rate, m_decimals})
        if (f->isEnabled() || f == m_code)
            valid = f->validate() && valid;
    if (!valid)
        co_return;
    const QString name = m_nameCtrl->text().trimmed();
    const QString nameArText = m_nameArCtrl->text().trimmed();
    const std::optional<QString> nameAr = nameArText.isEmpty() ? std::nullopt : std::optional<QString>(nameArText);
    const QString symbol = m_symbolCtrl->text().trimmed();
    // The validator has already accepted the trimmed text as a whole number from 0 to 4, so the
    // conversion needs no check of its own.
    const int decimals = m_decimalsCtrl->text().trimmed().toInt();
    if (m_currency) {
        m_repository.update(m_currency->id, name, nameAr, symbol, decimals);
        if (!m_currency->isBase) {
            // An untouched field returns the stored double itself, which makes the exact
            // comparison below reliable. With 3.75 stored and "3.75" left alone no rate is
            // recorded; typing 3.80 records one.
            const double rate = CurrencyTexts::typedRate(m_rateCtrl->text(), m_ratePrefill, m_currency->exchangeRate);
            if (rate != m_currency->exchangeRate)
                m_repository.updateRate(m_currency->id, rate);
        }
        VSheet::closeHolding(this);
        co_return;
    }
    // The sheet and its window can both be destroyed while the add is awaited, so they are watched
    // from here on. The window is fetched now, as it could not be asked of a destroyed sheet. The
    // values read above are locals of the coroutine and outlive the sheet.
    QPointer<CurrencySheet> self(this);
    QPointer<QWidget> window(this->window());
    const double rate = NumberText::read(m_rateCtrl->text().trimmed()).value_or(0.0);
    m_saving = true;
    m_save->setLoading(true);
    try {
        // Both the call and the wait are inside the try, so a failure from either reaches the
        // handler. The text returned by the task is not used.
        QCoro::Task<QString> added = m_repository.add(m_codeCtrl->text().trimmed(), name, nameAr, symbol, rate, decimals);
        co_await added;
    } catch (...) {
        // The message goes over the sheet while it exists, otherwise over its former window; with
        // both gone the failure is not shown.
        QWidget *over = self ? static_cast<QWidget *>(self.data()) : window.data();
        if (over)
            VToast::show(over,
                         ResponsiveContext::localized(over, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                             ResponsiveContext::currentFailure(over),
                         {VToastKind::danger});
        // Unlocks the form for another try. After a success the flag stays set, so a press while
        // the sheet is closing does nothing.
        if (self) {
            m_saving = false;
            m_save->setLoading(false);
        }
        co_return;
    }
    if (self)
        VSheet::closeHolding(this);
}
