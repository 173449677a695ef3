#include "scene_registry.h"

#include "core/app_scope.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/filter_grouped_card.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_label.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_text_controller.h"

#include <QCoroTask>
#include <QVBoxLayout>

namespace {

bool arabic(const SceneContext &context) { return context.language == u"ar"; }
QString pick(const SceneContext &context, const char *en, const char *ar)
{
    return arabic(context) ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

// A filter sheet as a list screen would fill it: a flag, a text condition and an amount range.
QWidget *filterSheet(SceneContext &context)
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FilterSheetHeader(pick(context, "Filter orders", "تصفية الطلبات"), 2, [] {}, sheet));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->addWidget(new FilterSectionLabel(pick(context, "Payment", "الدفع"), sheet));
    body->addWidget(new FilterGroupedCard(
        {new FilterTernaryToggle(TernaryFlag::yes, [](TernaryFlag) {}, pick(context, "Paid", "مدفوع"),
                                 pick(context, "Unpaid", "غير مدفوع"))},
        sheet));
    body->addWidget(new FilterSectionLabel(pick(context, "Customer", "العميل"), sheet));
    body->addWidget(new FilterGroupedCard(
        {new FilterTextCondition(TextFilter(TextMatchMode::startsWith, pick(context, "Ahmad", "أحمد")),
                                 [](TextFilter) {}, pick(context, "Customer name", "اسم العميل"))},
        sheet));
    body->addWidget(new FilterSectionLabel(pick(context, "Amount", "المبلغ"), sheet));
    auto *min = new VTextController(sheet);
    auto *max = new VTextController(sheet);
    min->setText(QStringLiteral("100"));
    body->addWidget(new FilterGroupedCard({new FilterRangeBody(min, max, [] {})}, sheet));
    body->addStretch(1);
    layout->addLayout(body, 1);
    layout->addWidget(new FilterSheetFooter([] {}, [] {}, sheet));
    return sheet;
}

// The saved-filters strip with a few presets, one of them pinned.
QWidget *savedFiltersStrip(SceneContext &context)
{
    auto *host = new QWidget;
    auto *repo = new SavedFiltersRepository(context.scope.appDatabase());
    auto *controller = new SavedFiltersController(*repo, host);
    QObject::connect(host, &QObject::destroyed, [repo] { delete repo; });
    for (const auto &[en, ar] : {std::pair{"Today's cash", "نقد اليوم"}, std::pair{"Unpaid", "غير مدفوعة"},
                                 std::pair{"Big orders", "طلبات كبيرة"}})
        QCoro::waitFor(controller->create(QStringLiteral("orders"), pick(context, en, ar), QStringLiteral("{\"paid\":\"yes\"}")));
    auto *layout = new QVBoxLayout(host);
    auto *strip = new SavedFiltersStrip(*controller->list(QStringLiteral("orders")), {[](const SavedFilter &) {}, [] {}, [] {}}, host);
    strip->setCurrent(QStringLiteral("{\"paid\":\"yes\"}"), true);
    layout->addWidget(strip);
    layout->addStretch(1);
    return host;
}

} // namespace

void registerFilterScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("filter-sheet"), filterSheet});
    registry.add({QStringLiteral("saved-filters-strip"), savedFiltersStrip});
}
