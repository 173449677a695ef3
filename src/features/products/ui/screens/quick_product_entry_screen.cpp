/*
 * Builds a screen where many products are typed into one grid and saved together. The constructor
 * stacks a title bar, the invoice chips, the grid and a footer over one ProductEntryModel; what
 * the user does changes that model, and its row signals refresh the footer. The slow work (saving,
 * quick creation, scanning, dialogs, reading the option lists) runs in coroutines during which the
 * user may edit rows or close the screen. They therefore hold a QPointer to the screen, checked
 * before members are used again, and remember rows by RowId, because a row number can change
 * during a wait.
 */
#include "features/products/ui/screens/quick_product_entry_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/brands/data/brand_repository.h"
#include "features/categories/data/category_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_entry_model.h"
#include "features/products/ui/grid/product_grid_column_dialog.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "features/units/data/unit_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {
// Maps a requested kind to the model's column key. "category" and "brand" pass through, and
// anything else becomes "unit". Both quickCreate and quickCreateForRow go through it, so the
// record that is created and the cell that is filled agree on an unexpected kind.
QString choiceKey(const QString &kind)
{
    return kind == u"category" || kind == u"brand" ? kind : QStringLiteral("unit");
}
} // namespace

QuickProductEntryScreen::QuickProductEntryScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_columns(ProductGridColumns::entry(), preferenceKey),
      m_model(new ProductEntryModel(this))
{
    setObjectName(QStringLiteral("QuickProductEntryScreen"));
    m_model->setLocaleContext(this);
    // The shell's navigation asks before typed rows are dropped, as the back button does.
    Router::setLeaveCheck(this, [this] { return mayLeave(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(buildInvoiceBar());

    ProductGridView::Options options;
    options.rowNumbers = true;
    options.quickCreate = true;
    options.scanButton = true;
    options.datesFromToday = true;
    // The options are complete before the view is built, since they go in through its constructor.
    m_grid = new ProductGridView(m_model, options, this);
    // The grid lines up with the bars above it and scrolls sideways inside that width.
    auto *gridLine = new QHBoxLayout;
    const int side = int(ResponsiveContext::contentPadding(this));
    gridLine->setContentsMargins(side, 0, side, 0);
    gridLine->addWidget(m_grid);
    column->addLayout(gridLine, 1);
    connect(m_grid, &ProductGridView::quickCreateRequested, this,
            [this](int row, const QString &kind) { quickCreateForRow(row, kind); });
    connect(m_grid, &ProductGridView::scanRequested, this, [this](int row) { scanForRow(row); });
    connect(m_grid, &ProductGridView::removeRequested, this, [this](int row) { removeRow(row); });

    auto *addRowLine = new QHBoxLayout;
    addRowLine->setContentsMargins(side - 8, 6, side, 6);
    m_addRow = new VButton(tr2(u"Add Row"_qs, u"إضافة صف"_qs), VButtonVariant::ghost, VButtonSize::md, this);
    m_addRow->setObjectName(QStringLiteral("addRowButton"));
    m_addRow->setDsIcon(VIcons::plus);
    // addRow returns the new row's number, which is used at once to bring that row into view; in a
    // long grid it could otherwise appear below the visible part.
    m_addRow->setOnPressed([this] {
        const int row = m_model->addRow();
        m_grid->scrollTo(m_model->index(row, 0));
    });
    addRowLine->addWidget(m_addRow);
    addRowLine->addStretch(1);
    column->addLayout(addRowLine);
    column->addWidget(buildFooter());

    // The footer shows only a row count and the invoice type, so the signals that change the
    // number of rows are enough here. They are connected after buildFooter, because refreshFooter
    // writes to labels that do not exist before it.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QuickProductEntryScreen::refreshFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QuickProductEntryScreen::refreshFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuickProductEntryScreen::refreshFooter);

    loadPrefs();
    // buildBar leaves Save All without a handler; this call gives it its first one.
    refreshSaveButton();
    refreshFooter();
    // The returned task is dropped on purpose: a QCoro coroutine runs on without its caller. The
    // screen can be shown with empty option lists, which are filled when the read ends.
    loadRefData();
}

QuickProductEntryScreen::~QuickProductEntryScreen() = default;

QString QuickProductEntryScreen::tr2(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *QuickProductEntryScreen::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("quickEntryBar"));
    auto *line = new QHBoxLayout(bar);
    const int side = int(ResponsiveContext::contentPadding(this));
    line->setContentsMargins(side - 8, 10, side, 6);
    line->setSpacing(8);
    m_back = VIconButton::back(tr2(u"Back"_qs, u"رجوع"_qs), bar);
    m_back->setObjectName(QStringLiteral("quickEntryBackButton"));
    m_back->setOnPressed([this] { leave(); });
    line->addWidget(m_back);

    auto *title = new VText(tr2(u"Quick Product Entry"_qs, u"إدخال المنتجات السريع"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), bar);
    title->setObjectName(QStringLiteral("quickEntryTitle"));
    title->setMaxLines(1);
    // Ignored makes the layout disregard the title's own width, so a long title gives way to the
    // buttons instead of pushing them out; the stretch then hands it the space left over.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(title, 1);

    m_columnsButton = new VIconButton(VIcons::menu, tr2(u"Columns"_qs, u"الأعمدة"_qs), VButtonVariant::ghost, bar);
    m_columnsButton->setObjectName(QStringLiteral("columnsButton"));
    m_columnsButton->setOnPressed([this] { showColumnDialog(); });
    line->addWidget(m_columnsButton);

    m_saveAll = new VButton(tr2(u"Save All"_qs, u"حفظ الكل"_qs), VButtonVariant::primary, VButtonSize::md, bar);
    m_saveAll->setObjectName(QStringLiteral("saveAllButton"));
    m_saveAll->setDsIcon(VIcons::check);
    line->addWidget(m_saveAll);
    return bar;
}

QWidget *QuickProductEntryScreen::buildInvoiceBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("invoiceTypeBar"));
    auto *wrap = new VWrapLayout(bar, 8, 6);
    const int side = int(ResponsiveContext::contentPadding(this));
    wrap->setContentsMargins(side, 4, side, 8);
    const AppTheme &theme = AppTheme::of(this);
    auto *label = new VText(tr2(u"Invoice Type"_qs, u"نوع الفاتورة"_qs) + u":"_qs,
                            AppTextStyle::fromMetrics(AppTypeScale::labelLarge, theme.mode.text2), bar);
    label->setObjectName(QStringLiteral("invoiceTypeLabel"));
    label->setMaxLines(1);
    // The label sits on the chips' middle line.
    label->setMinimumHeight(32);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    wrap->addWidget(label);
    const QColor iconColor = theme.mode.text2;
    // The opening chip starts selected to match the initial value of m_invoiceType. Changing that
    // default means changing these two flags as well, since setInvoiceType is not called during
    // construction.
    m_opening = new VChip(invoiceTypeLabel(openingInventory), true, VIcon::toIcon(VIcons::inventory, iconColor), bar);
    m_opening->setObjectName(QStringLiteral("invoiceTypeOpening"));
    m_purchase = new VChip(invoiceTypeLabel(purchaseInvoice), false, VIcon::toIcon(VIcons::invoice, iconColor), bar);
    m_purchase->setObjectName(QStringLiteral("invoiceTypePurchase"));
    connect(m_opening, &VChip::clicked, this, [this] { setInvoiceType(openingInventory); });
    connect(m_purchase, &VChip::clicked, this, [this] { setInvoiceType(purchaseInvoice); });
    wrap->addWidget(m_opening);
    wrap->addWidget(m_purchase);
    return bar;
}

QWidget *QuickProductEntryScreen::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("quickEntryFooter"));
    // A plain child QWidget does not paint its palette's window colour unless this is set, so the
    // surface colour below would have no effect without it.
    footer->setAutoFillBackground(true);
    QPalette palette = footer->palette();
    palette.setColor(QPalette::Window, AppTheme::of(this).mode.surface);
    footer->setPalette(palette);
    auto *line = new QHBoxLayout(footer);
    const int side = int(ResponsiveContext::contentPadding(this));
    line->setContentsMargins(side, 10, side, 10);
    line->setSpacing(8);
    const AppTheme &theme = AppTheme::of(this);
    line->addWidget(new VIcon(VIcons::product, 16, theme.mode.text2, footer), 0, Qt::AlignVCenter);
    m_count = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, theme.mode.text2), footer);
    m_count->setObjectName(QStringLiteral("entryItemCount"));
    m_count->setMaxLines(1);
    line->addWidget(m_count, 1);
    m_invoiceLabel =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelLarge, theme.colorScheme.primary), footer);
    m_invoiceLabel->setObjectName(QStringLiteral("entryInvoiceType"));
    m_invoiceLabel->setMaxLines(1);
    line->addWidget(m_invoiceLabel);
    return footer;
}

// Anything other than purchaseInvoice reads as opening inventory, the same fallback that
// setInvoiceType applies.
QString QuickProductEntryScreen::invoiceTypeLabel(const QString &type) const
{
    return type == purchaseInvoice ? tr2(u"Purchase Invoice"_qs, u"فاتورة مشتريات"_qs)
                                   : tr2(u"Opening Inventory"_qs, u"مخزون افتتاحي"_qs);
}

// Unknown values are stored as openingInventory, so m_invoiceType holds one of the two constants.
// Both chips are set from the stored value and not from the argument, which keeps exactly one of
// them selected: passing "other" selects Opening Inventory and clears Purchase Invoice.
void QuickProductEntryScreen::setInvoiceType(const QString &type)
{
    m_invoiceType = type == purchaseInvoice ? purchaseInvoice : openingInventory;
    m_opening->setSelected(m_invoiceType == openingInventory);
    m_purchase->setSelected(m_invoiceType == purchaseInvoice);
    refreshFooter();
}

void QuickProductEntryScreen::refreshFooter()
{
    // This counts the rows in the grid, not the complete ones: four rows with two filled in still
    // give "4 items".
    const QString n = QString::number(m_model->rowCount());
    m_count->setText(tr2(n + u" items"_qs, n + u" منتجات"_qs));
    m_invoiceLabel->setText(invoiceTypeLabel(m_invoiceType));
}

// Follows m_saving, so call it after each change of that flag. While saving, the press handler is
// emptied as well as the loading state shown; submit has its own check for callers that do not
// come through the button.
void QuickProductEntryScreen::refreshSaveButton()
{
    m_saveAll->setLoading(m_saving);
    if (m_saving)
        m_saveAll->setOnPressed({});
    else
        m_saveAll->setOnPressed([this] { submit(); });
}

void QuickProductEntryScreen::loadPrefs()
{
    // Preferences answer at once, so the stored choice is there before the grid is first shown.
    m_columns.load(m_scope.preferences());
    m_model->setShownColumns(m_columns.shown());
}

// The choice object takes the working copy first, and the model is then given what that object
// reports as shown, not the raw list. Saving comes last, so what is stored is the choice already
// in use.
void QuickProductEntryScreen::chooseColumns(const QStringList &workingCopy)
{
    m_columns.choose(workingCopy);
    m_model->setShownColumns(m_columns.shown());
    m_columns.save(m_scope.preferences());
}

QCoro::Task<void> QuickProductEntryScreen::showColumnDialog()
{
    // The dialog can outlast this screen, so the pointer is checked before the answer is applied.
    // An empty answer leaves both the grid and the stored preference as they were.
    QPointer<QuickProductEntryScreen> self(this);
    auto choosing = ProductGridColumnDialog::choose(this, m_columns.columns(), m_columns.visible());
    const std::optional<QStringList> chosen = co_await choosing;
    if (self && chosen)
        chooseColumns(*chosen);
}

QCoro::Task<void> QuickProductEntryScreen::loadRefData()
{
    QPointer<QuickProductEntryScreen> self(this);
    // Kept outside the try block so that an empty value afterwards means the read failed. In that
    // case the model keeps the lists it already had, which matters when this runs again after a
    // quick creation.
    std::optional<ProductGridModel::References> read;
    try {
        auto reading = ProductGridModel::readReferences(m_scope.appDatabase());
        read = co_await reading;
    } catch (...) {
        qWarning().noquote() << "QuickProductEntryScreen: reading the option lists failed:" << currentError();
    }
    if (!self)
        co_return;
    if (read)
        m_model->setReferences(std::move(read->categories), std::move(read->brands), std::move(read->units));
    // Set and announced after a failure too, so that whoever waits for the lists is not left
    // waiting. The signal is emitted on each later read as well, not just the first.
    m_referencesRead = true;
    emit referencesChanged();
}

// Works in three steps: note the complete rows, create their products one by one, then remove the
// created rows and report. A failed creation is counted and the loop goes on, so one bad row does
// not hold back the rest.
QCoro::Task<void> QuickProductEntryScreen::submit()
{
    if (m_saving)
        co_return;
    // The RowId finds the row again after a wait, when its number may have changed. The product is
    // a copy that stays usable even if the model has been destroyed with the screen.
    struct Pending
    {
        ProductEntryModel::RowId id;
        NewProduct product;
    };
    std::vector<Pending> pending;
    // Holds the ids of the rows present when the save began, complete or not. It limits the
    // marking at the end to those rows.
    QSet<ProductEntryModel::RowId> chosenFrom;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        chosenFrom.insert(m_model->rowId(row));
        if (m_model->entryAt(row).isComplete())
            pending.push_back({m_model->rowId(row), m_model->entryAt(row).toNewProduct()});
    }
    // With nothing complete, the save ends before m_saving is set. submitFinished is not emitted
    // on this path, so a caller waiting for that signal gets none.
    if (pending.empty()) {
        m_model->markIncompleteRows();
        VToast::show(this, tr2(u"No rows to save"_qs, u"لا توجد صفوف للحفظ"_qs));
        co_return;
    }

    QPointer<QuickProductEntryScreen> self(this);
    // Fetched before the first wait because m_scope is a member and cannot be read once the screen
    // is gone, while the loop may still have products to create.
    ProductRepository &products = m_scope.service<ProductRepository>();
    m_saving = true;
    refreshSaveButton();
    QSet<ProductEntryModel::RowId> created;
    int errors = 0;
    for (Pending &next : pending) {
        // The grid stays editable meanwhile: a row is read when its turn comes. Once the screen
        // has closed, the values read at the start are what is left to save.
        if (self) {
            const int row = m_model->rowOf(next.id);
            // A row that was deleted or made incomplete since the start is skipped. It counts
            // neither as created nor as an error, and if it is still in the grid it stays there.
            if (row < 0 || !m_model->entryAt(row).isComplete())
                continue;
            next.product = m_model->entryAt(row).toNewProduct();
        }
        // Becomes true only after the awaited creation returns without throwing, so an exception
        // at either step below counts as an error and the row's id stays out of the created set.
        bool done = false;
        try {
            auto creating = products.create(next.product);
            co_await creating;
            done = true;
        } catch (...) {
            qWarning().noquote() << "QuickProductEntryScreen: creating" << next.product.name
                                 << "failed:" << currentError();
        }
        if (done)
            created.insert(next.id);
        else
            ++errors;
    }
    // The products are created by now; without a screen there is no button, grid or toast left to
    // update.
    if (!self)
        co_return;

    // Cleared before the refresh, which reads the flag to decide whether the button gets its
    // handler back.
    m_saving = false;
    refreshSaveButton();
    // Only what was created leaves the grid: a failed or incomplete row stays for another try.
    m_model->removeRowsById(created);
    // A row added while the save ran is still being typed: it was not left out, so not marked.
    m_model->markIncompleteRows(chosenFrom);
    // With five rows of which three are complete and one of those fails, created holds 2 ids and
    // errors is 1. The toast reads "2 products created • 1 Error" in the danger style, and three
    // rows remain.
    const QString n = QString::number(created.size());
    QString text = tr2(n + u" products created"_qs, u"تم إنشاء "_qs + n + u" منتج"_qs);
    if (errors > 0)
        text += u" • "_qs + QString::number(errors) + u" "_qs + tr2(u"Error"_qs, u"خطأ"_qs);
    VToast::show(this, text, {errors > 0 ? VToastKind::danger : VToastKind::ok});
    emit submitFinished();
}

// Runs in order: ask for the names, create the record, reload the option lists, return the id. The
// kind is taken by value because the coroutine still needs it after a wait, when a caller's string
// might be gone. An empty result covers cancelling, a failed creation and a screen closed on the
// way.
QCoro::Task<std::optional<QString>> QuickProductEntryScreen::quickCreate(QString kind)
{
    QPointer<QuickProductEntryScreen> self(this);
    const QString key = choiceKey(kind);
    const QString label = key == u"category" ? tr2(u"Category"_qs, u"التصنيف"_qs)
                          : key == u"brand"  ? tr2(u"Brand"_qs, u"العلامة التجارية"_qs)
                                             : tr2(u"Unit"_qs, u"الوحدة"_qs);

    // Created without a parent and passed to the dialog through the options. The text controllers
    // belong to it, so they live as long as the fields that use them.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("quickCreateContent"));
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    auto *nameCtrl = new VTextController(content);
    auto *nameArCtrl = new VTextController(content);
    auto *name = new VTextField(tr2(u"Product Name"_qs, u"اسم المنتج"_qs), nameCtrl, content);
    name->setObjectName(QStringLiteral("quickCreateNameField"));
    name->setTextInputAction(VTextInputAction::next);
    fields->addWidget(name);
    auto *nameAr = new VTextField(tr2(u"Product Name (Arabic)"_qs, u"اسم المنتج (عربي)"_qs), nameArCtrl, content);
    nameAr->setObjectName(QStringLiteral("quickCreateNameArField"));
    nameAr->setTextInputAction(VTextInputAction::done);
    // The Arabic name is typed from right to left whatever direction the rest of the screen has.
    nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    fields->addWidget(nameAr);
    // Done on the last field answers as Save does.
    connect(nameAr, &VTextField::submitted, content, [content] {
        // Climbs from the content to the nearest enclosing VConfirmDialog, since the dialog does
        // not exist yet when this handler is connected. If there is none, nothing happens.
        for (QObject *o = content->parent(); o; o = o->parent())
            if (auto *dialog = qobject_cast<VConfirmDialog *>(o)) {
                dialog->confirm();
                return;
            }
    });

    struct Typed
    {
        QString name;
        std::optional<QString> nameAr;
    };
    // Carries the names out of the dialog. The coroutine reads them after the wait, when the
    // controllers may already be deleted, so shared ownership keeps the values alive for both
    // sides.
    auto typed = std::make_shared<Typed>();
    VConfirmOptions options;
    options.confirmLabel = tr2(u"Save"_qs, u"حفظ"_qs);
    options.cancelLabel = tr2(u"Cancel"_qs, u"إلغاء"_qs);
    options.content = content;
    options.initialFocus = name->input();
    // Copies the trimmed names and returns false when the main name is blank: "  " becomes an
    // empty string and is refused. A blank Arabic name is stored as no value, not as an empty
    // string.
    options.onConfirm = [typed, nameCtrl, nameArCtrl] {
        typed->name = nameCtrl->text().trimmed();
        const QString arabic = nameArCtrl->text().trimmed();
        typed->nameAr = arabic.isEmpty() ? std::nullopt : std::optional<QString>(arabic);
        return !typed->name.isEmpty();
    };
    auto asking = VConfirmDialog::show(this, QString(), tr2(u"Add"_qs, u"إضافة"_qs) + u" "_qs + label, options);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return std::nullopt;

    // Stays empty if the creation throws, and that is how the failure is recognised after the try
    // block.
    std::optional<QString> id;
    QString failure;
    try {
        if (key == u"category") {
            auto creating = m_scope.service<CategoryRepository>().create(typed->name, typed->nameAr);
            id = co_await creating;
        } else if (key == u"brand") {
            auto creating = m_scope.service<BrandRepository>().create(typed->name, typed->nameAr);
            id = co_await creating;
        } else {
            auto creating = m_scope.service<UnitRepository>().create(typed->name, typed->nameAr);
            id = co_await creating;
        }
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return std::nullopt;
    if (!id) {
        qWarning().noquote() << "QuickProductEntryScreen: creating a" << key << "failed:" << failure;
        VToast::show(this, tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure, {VToastKind::danger});
        co_return std::nullopt;
    }
    // The row takes the id only once the options hold it, so it shows a name, not "—".
    auto reading = loadRefData();
    co_await reading;
    if (!self)
        co_return std::nullopt;
    co_return id;
}

// Fills the cell that asked for a new option. If the user is on row 3 and row 1 is removed
// meanwhile, rowOf gives 2 and the id still reaches the right product; if the row itself is gone,
// the new option exists but no cell is set.
QCoro::Task<void> QuickProductEntryScreen::quickCreateForRow(int row, QString kind)
{
    if (row < 0 || row >= m_model->rowCount())
        co_return;
    QPointer<QuickProductEntryScreen> self(this);
    const ProductEntryModel::RowId id = m_model->rowId(row);
    auto creating = quickCreate(kind);
    const std::optional<QString> made = co_await creating;
    if (!self || !made)
        co_return;
    const int now = m_model->rowOf(id);
    if (now >= 0)
        m_model->setValue(now, choiceKey(kind), *made);
}

// Opens the scanner route and waits for its result. The row is remembered by id for the same
// reason as in quickCreateForRow.
QCoro::Task<void> QuickProductEntryScreen::scanForRow(int row)
{
    Router *router = Router::of(this);
    if (!router || row < 0 || row >= m_model->rowCount())
        co_return;
    QPointer<QuickProductEntryScreen> self(this);
    const ProductEntryModel::RowId id = m_model->rowId(row);
    auto scanning = router->pushNamed(QStringLiteral("scanner"), {}, {{QStringLiteral("mode"), u"stockTake"_qs}});
    const QVariant result = co_await scanning;
    // Only a non-empty string counts as a scanned code. Any other result leaves the code already
    // in the cell untouched.
    if (!self || result.typeId() != QMetaType::QString || result.toString().isEmpty())
        co_return;
    const int now = m_model->rowOf(id);
    if (now >= 0)
        m_model->setValue(now, u"code", result.toString());
}

bool QuickProductEntryScreen::removeRow(int row)
{
    return m_model->removeRow(row);
}

QCoro::Task<void> QuickProductEntryScreen::leave()
{
    QPointer<QuickProductEntryScreen> self(this);
    auto asking = mayLeave();
    const bool leaving = co_await asking;
    if (self && leaving)
        closeRoute();
}

// Answers both the router's leave check and leave(), so the two ways out follow one rule. The
// caller does the actual leaving; this only gives permission.
QCoro::Task<bool> QuickProductEntryScreen::mayLeave()
{
    // The question is already on screen. A second request, such as Escape pressed again, is
    // refused instead of opening another dialog over the first.
    if (m_leaving)
        co_return false;
    if (!m_model->holdsEntry())
        co_return true;
    QPointer<QuickProductEntryScreen> self(this);
    m_leaving = true;
    VConfirmOptions options;
    options.confirmLabel = tr2(u"Leave"_qs, u"مغادرة"_qs);
    options.cancelLabel = tr2(u"Stay"_qs, u"البقاء"_qs);
    options.destructive = true;
    auto asking = VConfirmDialog::show(
        this,
        tr2(u"The rows you typed have not been saved and will be lost."_qs, u"الصفوف التي أدخلتها لم تُحفظ وستُفقد."_qs),
        tr2(u"Leave without saving?"_qs, u"المغادرة دون حفظ؟"_qs), options);
    const bool confirmed = co_await asking;
    // The screen went away while the question was open, so m_leaving no longer exists to be reset
    // and there is nothing left to leave.
    if (!self)
        co_return false;
    // Reset after either answer; if it stayed set after "Stay", each later attempt to leave with
    // typed rows would be refused without a question.
    m_leaving = false;
    co_return confirmed;
}

// Goes back to the previous route if there is one. With nothing to pop, it opens the product list
// so that the user is not stuck here.
void QuickProductEntryScreen::closeRoute()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/products"));
}

// The two keys are handled before the base class, which would ignore the event and let it travel
// on to the parent widget.
void QuickProductEntryScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}
