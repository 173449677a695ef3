/*
 * Shows units and their conversions on two tabs, with one add button whose action follows the open
 * tab. The providers made here feed the tabs, while the sheets and the deletions work on the
 * repositories; the providers' watches then bring the changes back into the lists. Both kinds of
 * deletion share one coroutine that asks, removes and reports the outcome.
 */
#include "features/units/ui/screens/unit_list_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/data/unit_repository.h"
#include "features/units/providers/unit_conversion_list_provider.h"
#include "features/units/providers/unit_list_provider.h"
#include "features/units/providers/unit_search_text.h"
#include "features/units/ui/widgets/conversion_sheet.h"
#include "features/units/ui/widgets/conversions_tab.h"
#include "features/units/ui/widgets/unit_form_parts.h"
#include "features/units/ui/widgets/unit_sheet.h"
#include "features/units/ui/widgets/units_tab.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {
} // namespace

// Two unit providers are needed. The first follows the search text and fills the units tab; the
// second has none, so the conversions tab and the conversion sheet still get the units that a
// search hides.
UnitListScreen::UnitListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_units(new UnitListProvider(scope, &scope.service<UnitSearchText>(), this)),
      m_allUnits(new UnitListProvider(scope, nullptr, this)),
      m_conversions(new UnitConversionListProvider(scope, this)),
      m_title(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this)),
      m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)), m_unitsTab(nullptr), m_conversionsTab(nullptr),
      m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("unitListScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    bar->setContentsMargins(side, 12, side, 4);
    m_title->setObjectName(QStringLiteral("unitsTitle"));
    m_title->setText(tr(u"Units"_qs, u"الوحدات"_qs));
    bar->addWidget(m_title, 1);
    column->addLayout(bar);

    m_tabs->setObjectName(QStringLiteral("unitsTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(tr(u"Units"_qs, u"الوحدات"_qs));
    m_tabs->addTab(tr(u"Unit Conversions"_qs, u"تحويلات الوحدات"_qs));
    column->addWidget(m_tabs);

    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    // The tab only reports what the user asked for, and this screen opens the sheet or the
    // question. The unit is optional because the same sheet serves adding and editing.
    m_unitsTab = new UnitsTab(*m_units, scope.service<UnitSearchText>(), modes,
                              {[this](std::optional<Unit> unit) { showUnitSheet(std::move(unit)); },
                               [this](const Unit &unit) { confirmRemoveUnit(unit.id); }},
                              m_pages);
    m_conversionsTab = new ConversionsTab(
        *m_conversions, *m_allUnits, modes,
        [this](const UnitConversion &conversion) { confirmRemoveConversion(conversion.id); }, m_pages);
    // Pages must be added in the same order as the tabs above, because the tab's index is passed
    // on directly as the page's index.
    m_pages->addWidget(m_unitsTab);
    m_pages->addWidget(m_conversionsTab);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    m_add->setObjectName(QStringLiteral("unitsAddButton"));
    m_add->setTooltip(tr(u"Add"_qs, u"إضافة"_qs));
    // The tab is looked up at each press, so a single handler serves both pages.
    m_add->setOnPressed([this] {
        if (m_tabs->currentIndex() == conversionsTabIndex)
            showConversionSheet();
        else
            showUnitSheet();
    });
}

UnitListScreen::~UnitListScreen() = default;

void UnitListScreen::showUnitSheet(std::optional<Unit> unit)
{
    UnitSheet::open(this, m_scope.service<UnitRepository>(), std::move(unit));
}

void UnitListScreen::showConversionSheet()
{
    // Passes the units as they stand at this moment. Until the unsearched provider has delivered
    // its first rows, that list is empty.
    ConversionSheet::open(this, m_scope.service<UnitConversionRepository>(), m_allUnits->state().units);
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's temporaries would dangle. Callers may drop the returned task: a
// QCoro task starts at once and runs on without being awaited.
QCoro::Task<void> UnitListScreen::confirmDeletion(QString question, std::function<QCoro::Task<void>()> removal,
                                                  QString done)
{
    // The screen may be destroyed while the dialog or the removal is pending. The pointer turns
    // null then, so it is tested after the answer and again before the closing toast.
    QPointer<UnitListScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> ask =
        VConfirmDialog::show(this, question, ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await ask;
    if (!confirmed || !self)
        co_return;
    // A removal can refuse by throwing, as the conversion repository does while the creation is on
    // its way to the server. The exception's text is shown and the success toast is skipped.
    try {
        QCoro::Task<void> removed = removal();
        co_await removed;
    } catch (const std::exception &e) {
        UnitFormParts::showError(self, QString::fromUtf8(e.what()));
        co_return;
    }
    if (self)
        VToast::show(self, done);
}

void UnitListScreen::confirmRemoveUnit(const QString &id)
{
    // The id is copied into the callback, since the reference passed in belongs to a list row that
    // may be replaced before the user answers.
    UnitRepository &units = m_scope.service<UnitRepository>();
    confirmDeletion(
        ResponsiveContext::localized(this, u"Are you sure you want to delete this unit?"_qs,
                                     u"هل أنت متأكد من حذف هذه الوحدة؟"_qs),
        [&units, id] { return units.remove(id); },
        ResponsiveContext::localized(this, u"Unit deleted"_qs, u"تم حذف الوحدة"_qs));
}

void UnitListScreen::confirmRemoveConversion(qint64 id)
{
    // The same toast follows whether the conversion was dropped at once, having never reached the
    // server, or only marked and queued for deletion; in both cases it has left the watched list.
    UnitConversionRepository &conversions = m_scope.service<UnitConversionRepository>();
    confirmDeletion(
        ResponsiveContext::localized(this, u"Are you sure you want to delete this unit conversion?"_qs,
                                     u"هل أنت متأكد من حذف تحويل الوحدات هذا؟"_qs),
        [&conversions, id] { return conversions.remove(id); },
        ResponsiveContext::localized(this, u"Unit conversion deleted"_qs, u"تم حذف تحويل الوحدات"_qs));
}
