/*
 * Builds the currency screen: a title bar, three tabs and the add button over them. The register
 * is the one source of the list: its changed signal, and that of the kept search text, both lead
 * to render, which copies the matching items to m_shown and has the list show that many rows. The
 * list gets its cards from buildCard, by index into that copy. Card actions come back as the
 * sheet, the rate dialog or the delete question; the last two write to the register, whose signal
 * renders the list anew.
 */
#include "features/currency/ui/screens/currency_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/currency/providers/currency_choices.h"
#include "features/currency/providers/currency_providers.h"
#include "features/currency/providers/currency_search.h"
#include "features/currency/ui/widgets/currency_card.h"
#include "features/currency/ui/widgets/currency_converter_tab.h"
#include "features/currency/ui/widgets/currency_history_tab.h"
#include "features/currency/ui/widgets/currency_sheet.h"
#include "features/currency/ui/widgets/currency_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

// The first render comes last, as it needs m_list. The scope is kept by reference and asked for
// the search text on each render, so it must outlive the screen.
CurrencyScreen::CurrencyScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_currencies(scope.service<CurrencyRepository>()),
      m_choices(scope.service<CurrencyChoices>()), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)),
      m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("currencyScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side, 4);
    auto *title = new VText(tr(u"Currency"_qs, u"العملات"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}),
                            this);
    title->setObjectName(QStringLiteral("currencyTitle"));
    bar->addWidget(title, 1);
    // Store and key are the same as those given to the list page below; with another key the mode
    // chosen here would not be the list's.
    auto *modeAction = new ListViewModeAction(
        modes, QStringLiteral("currencies"),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    modeAction->setObjectName(QStringLiteral("currencyViewMode"));
    bar->addWidget(modeAction);
    column->addLayout(bar);

    m_tabs->setObjectName(QStringLiteral("currencyTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // Tabs and pages are tied by index alone: the order here, the order of addWidget below and the
    // header's three index constants must agree.
    m_tabs->addTab(tr(u"Currencies"_qs, u"العملات"_qs));
    m_tabs->addTab(tr(u"Converter"_qs, u"المحول"_qs));
    m_tabs->addTab(tr(u"History"_qs, u"السجل"_qs));
    column->addWidget(m_tabs);

    m_list = new SearchableListPage(
        modes, QStringLiteral("currencies"), [this](int index, QWidget *rowParent) { return buildCard(index, rowParent); },
        m_pages);
    m_list->setObjectName(QStringLiteral("currencyListTab"));
    SearchText &search = scope.service<CurrencySearch>();
    // The kept text goes in before the connection is made, so filling the field does not write it
    // back to the kept search.
    m_list->setSearchText(search.text());
    connect(m_list, &SearchableListPage::searchChanged, &search, &SearchText::setText);
    connect(&search, &SearchText::changed, this, &CurrencyScreen::render);
    m_list->emptyState()->setTitle(tr(u"No currencies found"_qs, u"لا توجد عملات"_qs));
    m_list->emptyState()->setDsIcon(VIcons::exchange);
    m_list->emptyState()->setTone(VEmptyTone::neutral);
    m_converter = new CurrencyConverterTab(*m_currencies, *m_choices, m_pages);
    m_history = new CurrencyHistoryTab(*m_currencies, *m_choices, m_pages);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_converter);
    m_pages->addWidget(m_history);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    m_add->setObjectName(QStringLiteral("currencyAddButton"));
    m_add->setTooltip(tr(u"Add Currency"_qs, u"إضافة عملة"_qs));
    m_add->setOnPressed([this] { showSheet(); });
    m_add->raise();

    connect(m_currencies.get(), &CurrencyRepository::changed, this, &CurrencyScreen::render);
    render();
}

CurrencyScreen::~CurrencyScreen() = default;

void CurrencyScreen::render()
{
    // m_shown must be replaced before showRows, because rows are built from it by index; the old
    // copy could be shorter than the new count, and at() would throw.
    m_shown = CurrencyProviders::filtered(m_currencies->currencies(), m_scope.service<CurrencySearch>().text());
    m_list->showRows(int(m_shown.size()));
}

QWidget *CurrencyScreen::buildCard(int index, QWidget *parent)
{
    const CurrencyItem &currency = m_shown.at(std::size_t(index));
    const CurrencyItem *base = m_currencies->baseCurrency();
    const std::optional<QString> baseCode = base ? std::optional<QString>(base->code) : std::nullopt;
    // The actions hold a guarded pointer: one that runs after the screen is gone does nothing.
    QPointer<CurrencyScreen> self(this);
    CurrencyCard::Actions actions{
        [self](const CurrencyItem &c) {
            if (self)
                self->showSheet(c);
        },
        [self](const CurrencyItem &c) {
            if (self)
                self->showRateDialog(c);
        },
        [self](const CurrencyItem &c) {
            if (self)
                self->confirmDelete(c);
        }};
    return new CurrencyCard(currency, baseCode, std::move(actions), parent);
}

void CurrencyScreen::showSheet(std::optional<CurrencyItem> currency)
{
    CurrencySheet::open(this, *m_currencies, std::move(currency));
}

VConfirmDialog *CurrencyScreen::showRateDialog(const CurrencyItem &currency)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // The field shows two decimals only, so a stored 3.7512 is filled in as 3.75. That is why
    // prefill and stored both go along to typedRate: an untouched field has to mean 3.7512, not a
    // new rate of 3.75.
    const QString prefill = NumberText::writeFixed(currency.exchangeRate, 2);
    auto *controller = new VTextController(prefill, this);
    auto *field = new VTextField(tr(u"New Rate"_qs, u"السعر الجديد"_qs), controller);
    field->setObjectName(QStringLiteral("newRateField"));
    field->setKeyboardType(VKeyboardType::decimal);
    field->setPrefixIcon(VIcon::toIcon(VIcons::exchange, AppColors::muted));
    const QString invalid = tr(u"Invalid"_qs, u"قيمة غير صالحة"_qs);
    field->setValidator([this, invalid](const QString &text) { return CurrencyTexts::rate(this, text, invalid); });
    VConfirmOptions options;
    options.confirmLabel = tr(u"Save"_qs, u"حفظ"_qs);
    options.cancelLabel = tr(u"Cancel"_qs, u"إلغاء"_qs);
    options.content = field;
    options.initialFocus = field->input();
    // The confirm step runs after this method has returned, so it holds copies of the id and the
    // rate and its own share of the register, not the caller's reference.
    std::shared_ptr<CurrencyRepository> currencies = m_currencies;
    const QString id = currency.id;
    const double stored = currency.exchangeRate;
    QPointer<VTextController> typed(controller);
    options.onConfirm = [field, typed, currencies, id, stored, prefill] {
        if (!field->validate() || !typed)
            return false;
        const double rate = CurrencyTexts::typedRate(typed->text(), prefill, stored);
        // updateRate appends to the history even for an equal rate, so the comparison here is what
        // keeps a repeated entry out.
        if (rate != stored)
            currencies->updateRate(id, rate);
        return true;
    };
    const QString title = ResponsiveContext::isRtl(this) ? u"تحديث سعر صرف "_qs + currency.code
                                                         : u"Update "_qs + currency.code + u" Rate"_qs;
    VConfirmDialog *dialog = VConfirmDialog::open(this, QString(), title, options);
    // The controller is a child of the screen, so without this each opened dialog would leave one
    // behind until the screen goes. It is released once the dialog is destroyed, or right away if
    // none opened.
    if (dialog)
        connect(dialog, &QObject::destroyed, controller, &QObject::deleteLater);
    else
        controller->deleteLater();
    return dialog;
}

VConfirmDialog *CurrencyScreen::confirmDelete(const CurrencyItem &currency)
{
    VConfirmOptions options;
    options.destructive = true;
    const QString message = ResponsiveContext::isRtl(this) ? u"هل أنت متأكد من حذف عملة "_qs + currency.code + u"؟"_qs
                                                           : u"Delete "_qs + currency.code + u"?"_qs;
    VConfirmDialog *dialog = VConfirmDialog::open(
        this, message, ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    if (!dialog)
        return nullptr;
    std::shared_ptr<CurrencyRepository> currencies = m_currencies;
    const QString id = currency.id;
    // The screen is the context object, so an answer that comes after its destruction deletes
    // nothing. The register leaves the base currency in place even when its id arrives here.
    connect(dialog, &VConfirmDialog::answered, this, [currencies, id](bool confirmed) {
        if (confirmed)
            currencies->remove(id);
    });
    return dialog;
}
