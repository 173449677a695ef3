/*
 * Registers the scenes of the filter sheet, the save and manage sheets and the strip of saved
 * filters. The filter sheet and the strip are complete once their builder returns; the other two
 * start from an empty window, and a second step opens the sheet over it. Presets are written
 * through coroutines that are waited for one by one, so they are stored before a widget that lists
 * them is made. Builder and second step share no variables, so the manage scene hands its
 * controller over on the host widget.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "shared/filters/saved_filter_icon.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_grouped_card.h"
#include "shared/filters/ui/filter_lookup_multi_select.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_label.h"
#include "shared/filters/ui/filter_sheet_footer.h"
#include "shared/filters/ui/filter_sheet_header.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/filters/ui/manage_saved_filters_sheet.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filter_glyphs.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// An exact match: any other language, a regional form of Arabic included, gets the English texts
// from pick().
bool arabic(const SceneContext &context)
{
    return context.language == u"ar";
}
// Both texts must be UTF-8, since the Arabic ones are written as plain narrow literals.
QString pick(const SceneContext &context, const char *en, const char *ar)
{
    return arabic(context) ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

// A filter sheet as a list screen builds it: header, divider, one grouped card of sections (two
// of them open: a flag and a chip cloud), footer.
QWidget *filterSheet(SceneContext &context)
{
    auto *sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new FilterSheetHeader(
        pick(context, "Filter orders", "تصفية الطلبات"), 2, [] {}, sheet));
    auto *divider = new QFrame(sheet);
    divider->setFixedHeight(1);
    // name() gives the colour as #rrggbb, which a style sheet can read; an alpha value would be
    // lost.
    divider->setStyleSheet(
        QStringLiteral("background:%1;").arg(AppTheme::of(context.brightness).colorScheme.outlineVariant.name()));
    layout->addWidget(divider);

    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    // Captures by reference, so it may only be called while this function runs. The summary is
    // fixed text and is not worked out from the editor, so the two must be kept in step by hand:
    // "From 100" belongs to the 100 set in the minimum field.
    auto row = [&](VIconData icon, const char *en, const char *ar, const char *summaryEn, const char *summaryAr,
                   QWidget *editor, bool expanded, bool isLast = false) {
        FilterAccordionRow::Options o;
        o.icon = icon;
        o.title = pick(context, en, ar);
        o.summary = pick(context, summaryEn, summaryAr);
        o.expanded = expanded;
        o.body = editor;
        o.isLast = isLast;
        return new FilterAccordionRow(o);
    };
    auto *card = new FilterGroupedCard({}, content);
    // Payment, Products and Customer are built expanded; Amount is closed and marked as the last
    // row.
    card->addRow(row(
        VIcons::cash, "Payment", "الدفع", "Paid", "مدفوع",
        new FilterTernaryToggle(
            TernaryFlag::yes, [](TernaryFlag) {}, pick(context, "Paid", "مدفوع"), pick(context, "Unpaid", "غير مدفوع")),
        true));
    auto *categories = new QWidget;
    auto *categoryColumn = new QVBoxLayout(categories);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(new FilterSectionLabel(pick(context, "CATEGORIES", "الفئات"), categories));
    // The selection is given by id before the items exist. Ids are made below as "c" plus the
    // index, so "c3" is the fourth name, Frozen food; reordering the names changes which chip is
    // selected, and the row's summary of one category relies on there being one id here.
    auto *lookup = new FilterLookupMultiSelect(
        {QStringLiteral("c3")}, [](const QStringList &) {}, pick(context, "No categories", "لا توجد فئات"), categories);
    std::vector<FilterPickItem> items;
    const std::vector<std::pair<const char *, const char *>> names = {
        {"Drinks", "مشروبات"},      {"Bakery", "مخبوزات"},        {"Dairy", "ألبان"},
        {"Frozen food", "مجمدات"},  {"Snacks", "وجبات خفيفة"},    {"Fruit and vegetables", "فواكه وخضروات"},
        {"Cleaning", "منظفات"},     {"Baby care", "عناية الطفل"}, {"Spices", "بهارات"},
        {"Canned goods", "معلبات"}, {"Stationery", "قرطاسية"},    {"Toys", "ألعاب"}};
    for (size_t i = 0; i < names.size(); ++i)
        items.push_back({QStringLiteral("c%1").arg(i), pick(context, names[i].first, names[i].second)});
    lookup->setItems(items);
    categoryColumn->addWidget(lookup);
    card->addRow(row(VIcons::product, "Products", "المنتجات", "1 category", "فئة واحدة", categories, true));
    card->addRow(row(VIcons::user, "Customer", "العميل", "Starts with Ahmad", "يبدأ بـ أحمد",
                     new FilterTextCondition(
                         TextFilter(TextMatchMode::startsWith, pick(context, "Ahmad", "أحمد")), [](TextFilter) {},
                         pick(context, "Customer name", "اسم العميل")),
                     true));
    // The sheet owns both text controllers, so they last as long as the range editor that uses
    // them. The maximum stays empty, which leaves the range open at the top.
    auto *min = new VTextController(sheet);
    auto *max = new VTextController(sheet);
    min->setText(QStringLiteral("100"));
    card->addRow(row(VIcons::chart, "Amount", "المبلغ", "From 100", "من 100", new FilterRangeBody(min, max, [] {}),
                     false, true));
    body->addWidget(card);
    body->addStretch(1);
    scroll->setWidget(content);
    // The stretch gives the scroll area all the height that header and footer leave, so long
    // content scrolls while the footer stays in place.
    layout->addWidget(scroll, 1);
    auto *footer = new FilterSheetFooter([] {}, [] {}, sheet);
    // A fixed figure for the picture; nothing is counted.
    footer->setMatchCount(42);
    layout->addWidget(footer);
    return sheet;
}

// An empty window of the scene's size, for a sheet to open over.
QWidget *window(SceneContext &)
{
    auto *w = new QWidget;
    w->setAutoFillBackground(true);
    return w;
}

// A controller over the scene's database holding three presets, one pinned and one used.
SavedFiltersController *presets(SceneContext &context, QWidget *owner)
{
    auto *repo = new SavedFiltersRepository(context.scope.appDatabase());
    auto *controller = new SavedFiltersController(*repo, owner);
    QObject::connect(owner, &QObject::destroyed, [repo] { delete repo; });
    const QList<SavedFilterIcon> &icons = SavedFilterIcon::presets();
    const QList<QColor> &colors = SavedFilterGlyphs::presetColors();
    const std::vector<std::pair<const char *, const char *>> names = {
        {"Today's cash", "نقد اليوم"},
        {"Unpaid orders of this month", "طلبات غير مدفوعة هذا الشهر"},
        {"Big orders", "طلبات كبيرة"}};
    QStringList ids;
    for (size_t i = 0; i < names.size(); ++i) {
        // The index spreads the looks: icons 0, 3 and 6 and colours 0 and 4, wrapped round by the
        // modulo when a list is shorter. The second preset gets no colour, so the picture also has
        // one without. The stored filter holds the index as well, which keeps the three different
        // from each other.
        QCoro::Task<QString> created =
            controller->create(QStringLiteral("orders"), pick(context, names[i].first, names[i].second),
                               QStringLiteral("{\"n\":%1}").arg(i), icons[int(i) * 3 % icons.size()],
                               i == 1 ? std::nullopt : std::optional<QColor>(colors[int(i) * 2 % colors.size()]));
        // Waiting here keeps the ids in the order of the names, which the two calls below depend
        // on.
        ids << QCoro::waitFor(created);
    }
    // ids[1] is "Unpaid orders of this month" and ids[0] is "Today's cash"; the third preset is
    // left as created. Both calls are waited for, so the changes are in before the controller is
    // handed out.
    QCoro::waitFor(controller->togglePin(ids[1], true));
    QCoro::waitFor(controller->touchLastUsed(ids[0]));
    return controller;
}

// Counts passes, not time: with nothing pending it returns almost at once. Repeating the pass
// handles events that earlier passes have posted, but a timer due later is not waited for.
void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// The save sheet for a new preset, with a suggested name, an icon and a colour chosen.
void openSaveSheet(QWidget &host)
{
    SaveFilterSheet *sheet = SaveFilterSheet::open(&host, std::nullopt, QStringLiteral("Paid this month"));
    // This step gets the host but not the scene's context, so the layout direction stands in for
    // the language.
    if (host.layoutDirection() == Qt::RightToLeft)
        sheet->nameField()->lineEdit()->setText(QStringLiteral("مدفوعة هذا الشهر"));
    // Needs at least four icon swatches and three colour swatches. Using click() goes through the
    // buttons' own handling, as a press by the user would.
    sheet->iconSwatches()[3]->click();
    sheet->colorSwatches()[2]->click();
    settleEvents();
}

// The saved-filters strip with a few presets, one of them pinned.
QWidget *savedFiltersStrip(SceneContext &context)
{
    auto *host = new QWidget;
    auto *repo = new SavedFiltersRepository(context.scope.appDatabase());
    auto *controller = new SavedFiltersController(*repo, host);
    QObject::connect(host, &QObject::destroyed, [repo] { delete repo; });
    // All three presets store the same filter text. Unlike presets(), this makes no pin or
    // last-used call, so they stay as create() leaves them.
    for (const auto &[en, ar] : {std::pair{"Today's cash", "نقد اليوم"}, std::pair{"Unpaid", "غير مدفوعة"},
                                 std::pair{"Big orders", "طلبات كبيرة"}})
        QCoro::waitFor(
            controller->create(QStringLiteral("orders"), pick(context, en, ar), QStringLiteral("{\"paid\":\"yes\"}")));
    auto *layout = new QVBoxLayout(host);
    auto *strip = new SavedFiltersStrip(*controller->list(QStringLiteral("orders")),
                                        {[](const SavedFilter &) {}, [] {}, [] {}}, host);
    // The current filter is the very text that the presets above store; change one and the other
    // has to follow.
    strip->setCurrent(QStringLiteral("{\"paid\":\"yes\"}"), true);
    layout->addWidget(strip);
    layout->addStretch(1);
    return host;
}

} // namespace

void registerFilterScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("filter-sheet"), filterSheet});
    registry.add({QStringLiteral("save-filter-sheet"), window, openSaveSheet});
    registry.add({QStringLiteral("manage-saved-filters-sheet"),
                  [](SceneContext &context) {
                      QWidget *host = window(context);
                      SavedFiltersController *controller = presets(context, host);
                      // Opened once the window has its size, so the sheet takes its share of it.
                      host->setProperty("controller", QVariant::fromValue<QObject *>(controller));
                      return host;
                  },
                  [](QWidget &host) {
                      // The property holds a plain QObject pointer, so the controller's type has
                      // to be regained by a cast.
                      auto *controller =
                          qobject_cast<SavedFiltersController *>(host.property("controller").value<QObject *>());
                      ManageSavedFiltersSheet::open(&host, *controller, QStringLiteral("orders"));
                      settleEvents();
                  }});
    registry.add({QStringLiteral("saved-filters-strip"), savedFiltersStrip});
}
