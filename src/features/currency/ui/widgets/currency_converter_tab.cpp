/*
 * Lays out the converter and keeps it in step with the register and the kept choices. Input is not
 * used directly: the amount field, the boxes and the swap button write to CurrencyChoices, whose
 * changed signal runs render, and render refills both boxes and the result from what is kept. A
 * change in the register takes the same path, so a new currency or a new name shows up in the
 * boxes without further steps.
 */
#include "features/currency/ui/widgets/currency_converter_tab.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/currency/data/currency_repository.h"
#include "features/currency/providers/currency_choices.h"
#include "features/currency/providers/currency_providers.h"
#include "features/currency/ui/widgets/currency_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

QComboBox *currencyBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumHeight(40);
    return box;
}

VText *caption(const QString &text, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), parent);
    label->setThemedColor(AppColors::muted, AppColors::darkInk2);
    return label;
}

} // namespace

CurrencyConverterTab::CurrencyConverterTab(CurrencyRepository &currencies, CurrencyChoices &choices, QWidget *parent)
    : QScrollArea(parent), m_currencies(currencies), m_choices(choices), m_amountCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("currencyConverterTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    const int side = int(ResponsiveContext::contentPadding(parent ? parent : this));
    outer->setContentsMargins(side, side, side, side);

    auto *card = new VCard(nullptr, page);
    card->setObjectName(QStringLiteral("currencyConverterCard"));
    card->setTitle(tr(u"Currency Converter"_qs, u"محول العملات"_qs));
    auto *body = new QWidget(card);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_amount = new VTextField(tr(u"Amount"_qs, u"المبلغ"_qs), m_amountCtrl, body);
    m_amount->setObjectName(QStringLiteral("converterAmountField"));
    m_amount->setKeyboardType(VKeyboardType::signedDecimal);
    m_amount->setPrefixIcon(VIcon::toIcon(VIcons::cash, AppColors::muted));
    column->addWidget(m_amount);
    connect(m_amount, &VTextField::changed, this, [this](const QString &text) {
        // A text that is no number counts as 0, which hides the result. Going from "5" to "5.0"
        // leaves the amount equal, so no signal and no render follow.
        m_choices.setAmount(NumberText::read(text.trimmed()).value_or(0.0));
    });

    column->addWidget(caption(tr(u"From Currency"_qs, u"من عملة"_qs), body));
    m_from = currencyBox(QStringLiteral("converterFromBox"), body);
    column->addWidget(m_from);
    m_swap = new VIconButton(VIcons::sync, tr(u"Swap"_qs, u"تبديل"_qs), VButtonVariant::outlined, body);
    m_swap->setObjectName(QStringLiteral("converterSwapButton"));
    m_swap->setOnPressed([this] { m_choices.swap(); });
    column->addWidget(m_swap, 0, Qt::AlignHCenter);
    column->addWidget(caption(tr(u"To Currency"_qs, u"إلى عملة"_qs), body));
    m_to = currencyBox(QStringLiteral("converterToBox"), body);
    column->addWidget(m_to);
    // activated fires only on a pick by the user; currentIndexChanged would also fire while fill
    // rebuilds the box and write those passing indexes into the choices.
    connect(m_from, &QComboBox::activated, this,
            [this](int index) { m_choices.setFrom(m_from->itemData(index).toString()); });
    connect(m_to, &QComboBox::activated, this,
            [this](int index) { m_choices.setTo(m_to->itemData(index).toString()); });

    m_resultBox = new QWidget(body);
    m_resultBox->setObjectName(QStringLiteral("converterResultBox"));
    auto *resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->setContentsMargins(0, 8, 0, 0);
    resultColumn->addWidget(caption(tr(u"Result"_qs, u"النتيجة"_qs), m_resultBox), 0, Qt::AlignHCenter);
    m_result = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::headlineLarge, AppColors::accent),
                         m_resultBox);
    m_result->setObjectName(QStringLiteral("converterResult"));
    // Keeps sign, digits and separators in order when the rest of the tab runs right to left.
    m_result->setLayoutDirection(Qt::LeftToRight);
    resultColumn->addWidget(m_result, 0, Qt::AlignHCenter);
    column->addWidget(m_resultBox);
    card->setChild(body);
    outer->addWidget(card);
    outer->addStretch(1);
    setWidget(page);

    connect(&m_currencies, &CurrencyRepository::changed, this, &CurrencyConverterTab::render);
    connect(&m_choices, &CurrencyChoices::changed, this, &CurrencyConverterTab::render);
    // Last, since render touches the boxes and the result created above.
    render();
}

void CurrencyConverterTab::fill(QComboBox *box, const std::optional<QString> &chosen)
{
    box->clear();
    int current = -1;
    for (const CurrencyItem &currency : CurrencyProviders::convertible(m_currencies.currencies())) {
        // count() before the item is added is the index it will get: with two items already in the
        // box, the chosen one gets index 2.
        if (chosen && currency.id == *chosen)
            current = box->count();
        box->addItem(CurrencyTexts::entry(currency, this), currency.id);
    }
    // Needed for -1 as well: a box selects its first item by itself when it is filled from empty,
    // and that would show a currency nobody chose.
    box->setCurrentIndex(current);
}

void CurrencyConverterTab::render()
{
    // chooseDefaults below may emit changed twice, and each emission calls back into this method;
    // the flag ends those calls at once. The outer call reads the choices only afterwards, so it
    // fills the boxes from the final pair.
    if (m_rendering)
        return;
    m_rendering = true;
    CurrencyProviders::chooseDefaults(CurrencyProviders::convertible(m_currencies.currencies()), m_choices);
    fill(m_from, m_choices.from());
    fill(m_to, m_choices.to());
    const double converted = CurrencyProviders::converted(m_currencies, m_choices);
    // Only a result above 0 is shown: 0.0 stands for an unchosen side, no amount or a target
    // without a usable rate.
    m_resultBox->setVisible(converted > 0.0);
    m_result->setText(Formatters::amount(converted, 2));
    m_rendering = false;
}
