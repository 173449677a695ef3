/*
 * Lets the user set up a new stock take and then opens its count. The form waits behind a loading
 * page until the repository has given a reference; a failure there shows an error page with a
 * retry. Categories and products are read separately and fill the choices when they arrive. The
 * chosen scope, the picked category and the ticked products together decide whether the start
 * button has a handler, so a change to any of them has to end in refreshStart. Creating sends the
 * date, notes, reference, scope and scope value to the repository, and the returned id goes to the
 * router.
 */
#include "features/stock_take/ui/screens/stock_take_create_screen.h"

#include "categories_table.h"
#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "features/categories/ui/widgets/category_glyphs.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_product_choice.h"
#include "products_table.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int formWidth = 560;
constexpr int productBoxHeight = 250;

// Formats in local time, which matches the local midnight that pickDate stores. At UTC+3 a picked
// 10 March is held as 21:00 UTC on 9 March, and still reads as 2025-03-10 here; formatting in UTC
// would show the day before.
QString dayText(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs()).toString(QStringLiteral("yyyy-MM-dd"));
}

// QLabel guesses between plain and rich text by default. Fixing the format shows failure messages
// literally, even when they contain something that looks like markup.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The date starts as the present moment, time of day included, and keeps that time unless a day is
// picked.
StockTakeCreateScreen::StockTakeCreateScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_date(DateTime::now()), m_products(new StockTakeProductChoice(this))
{
    setObjectName(QStringLiteral("stockTakeCreateScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    VScreenBar bar = buildScreenBar(this, tr(QStringLiteral("New Stock Take"), QStringLiteral("جرد جديد")),
                                    QStringLiteral("stockTakeCreateBack"), QStringLiteral("stockTakeCreateTitle"));
    column->addLayout(bar.row);

    auto *pages = new QWidget(this);
    m_stack = new QStackedLayout(pages);
    m_loading = new QWidget(pages);
    m_loading->setObjectName(QStringLiteral("stockTakeCreateLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(side, 4, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, m_loading));
    loadingColumn->addStretch(1);

    m_error = new QWidget(pages);
    auto *errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(side, 0, side, 0);
    errorColumn->addStretch(1);
    m_errorText = plainLabel(QString(), m_error);
    m_errorText->setObjectName(QStringLiteral("stockTakeCreateError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    QPalette errorPalette = m_errorText->palette();
    errorPalette.setColor(QPalette::WindowText, AppTheme::of(this).colorScheme.error);
    m_errorText->setPalette(errorPalette);
    errorColumn->addWidget(m_errorText);
    m_retry = new VButton(tr(QStringLiteral("Retry"), QStringLiteral("إعادة المحاولة")), VButtonVariant::outlined,
                          VButtonSize::md, m_error);
    m_retry->setObjectName(QStringLiteral("stockTakeCreateRetry"));
    // The error page comes from a failed reference reading, so that reading is what gets repeated.
    // A failure in loadChoices is reported in a snack bar and leaves the pages as they are.
    m_retry->setOnPressed([this] { loadReference(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);

    m_form = buildForm();
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_form);
    column->addWidget(pages, 1);

    // These calls come last because they use the pages, chips and start button built above. The
    // two loads are coroutines that begin running at once, up to their first suspension, so
    // loadReference already switches the page during construction.
    refreshScope();
    loadReference();
    loadChoices();
}

StockTakeCreateScreen::~StockTakeCreateScreen() = default;

QString StockTakeCreateScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Builds the form top to bottom and connects its signals. Both scope blocks are created here
// whatever the scope is; refreshScope later shows the one that applies.
QWidget *StockTakeCreateScreen::buildForm()
{
    VFormColumn form = buildFormColumn(this, QStringLiteral("stockTakeCreateScroll"),
                                       QStringLiteral("stockTakeCreateForm"), formWidth, 16);
    const AppTheme &theme = AppTheme::of(this);
    QVBoxLayout *fields = form.fields;

    QColor iconColor = theme.colorScheme.primary;
    iconColor.setAlphaF(0.6f);
    fields->addWidget(new VIcon(VIcons::inventory, 64, iconColor, form.form), 0, Qt::AlignHCenter);
    auto *heading = new VText(tr(QStringLiteral("New Stock Take"), QStringLiteral("جرد جديد")),
                              theme.textTheme.titleLarge, form.form);
    heading->setAlignment(Qt::AlignHCenter);
    fields->addWidget(heading);
    auto *subtitle = new VText(tr(QStringLiteral("Adjust product quantities to match your physical inventory"),
                                  QStringLiteral("عدّل كميات المنتجات لتطابق المخزون الفعلي")),
                               theme.textTheme.bodyMedium, form.form);
    subtitle->setAlignment(Qt::AlignHCenter);
    fields->addWidget(subtitle);

    m_referenceText = new VTextController(this);
    m_referenceField = new VTextField(tr(QStringLiteral("Reference"), QStringLiteral("المرجع")), m_referenceText, form.form);
    m_referenceField->setObjectName(QStringLiteral("stockTakeReferenceField"));
    m_referenceField->setPrefixIcon(VIcon::toIcon(VIcons::invoice, theme.mode.text2));
    // The text is filled in by loadReference. What gets sent on creation is m_reference, not the
    // content of this field.
    m_referenceField->lineEdit()->setReadOnly(true);
    fields->addWidget(m_referenceField);

    m_dateText = new VTextController(dayText(m_date), this);
    m_dateField = new VTextField(tr(QStringLiteral("Date"), QStringLiteral("التاريخ")), m_dateText, form.form);
    m_dateField->setObjectName(QStringLiteral("stockTakeDateField"));
    m_dateField->setPrefixIcon(VIcon::toIcon(VIcons::calendar, theme.mode.text2));
    m_dateField->lineEdit()->setReadOnly(true);
    m_dateField->lineEdit()->setCursor(Qt::PointingHandCursor);
    // A read-only QLineEdit has no clicked signal, so eventFilter watches for the mouse release
    // and opens the date picker.
    m_dateField->lineEdit()->installEventFilter(this);
    fields->addWidget(m_dateField);

    fields->addWidget(new VText(tr(QStringLiteral("Count Type"), QStringLiteral("نوع الجرد")),
                                theme.textTheme.titleSmall, form.form));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    // The first value is the key that chooseScope, scopeValue and the repository call work with,
    // so it stays the same in both languages; the label is for display. The key "category" also
    // gives the object name "stockTakeScope:category".
    const struct
    {
        const char *scope;
        QString label;
    } chips[] = {
        {"full", tr(QStringLiteral("Full Count"), QStringLiteral("جرد كامل"))},
        {"category", tr(QStringLiteral("By Category"), QStringLiteral("حسب التصنيف"))},
        {"product", tr(QStringLiteral("By Product"), QStringLiteral("حسب المنتج"))},
    };
    for (const auto &c : chips) {
        const QString scope = QString::fromLatin1(c.scope);
        auto *chip = new VChip(c.label, scope == m_scopeType, form.form);
        chip->setObjectName(QStringLiteral("stockTakeScope:") + scope);
        connect(chip, &VChip::clicked, this, [this, scope] { chooseScope(scope); });
        m_chips[scope] = chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    fields->addLayout(chipRow);

    m_categoryBlock = new QWidget(form.form);
    auto *categoryColumn = new QVBoxLayout(m_categoryBlock);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(new VText(tr(QStringLiteral("Category"), QStringLiteral("التصنيف")),
                                        theme.textTheme.labelMedium, m_categoryBlock));
    m_categories = new QComboBox(m_categoryBlock);
    m_categories->setObjectName(QStringLiteral("stockTakeCategory"));
    m_categories->setMinimumHeight(40);
    m_categories->setPlaceholderText(tr(QStringLiteral("Category"), QStringLiteral("التصنيف")));
    // This signal also fires when code changes the index, so clearing the category in chooseScope
    // refreshes the start button too.
    connect(m_categories, &QComboBox::currentIndexChanged, this, [this] { refreshStart(); });
    categoryColumn->addWidget(m_categories);
    fields->addWidget(m_categoryBlock);

    m_productBlock = new QWidget(form.form);
    auto *productColumn = new QVBoxLayout(m_productBlock);
    productColumn->setContentsMargins(0, 0, 0, 0);
    productColumn->setSpacing(8);
    m_searchText = new VTextController(this);
    m_productSearch = new VTextField(tr(QStringLiteral("Search"), QStringLiteral("بحث")), m_searchText, m_productBlock);
    m_productSearch->setObjectName(QStringLiteral("stockTakeProductSearch"));
    m_productSearch->lineEdit()->setMaxLength(SearchText::maxLength);
    m_productSearch->setPrefixIcon(VIcon::toIcon(VIcons::search, theme.mode.text2));
    // Filtering can leave no rows, in which case the list gives its place to the "No products
    // found" text. The model has to take the search first, since both visibilities are read from
    // its new row count.
    connect(m_productSearch, &VTextField::changed, this, [this](const QString &text) {
        m_products->setSearch(text);
        m_noProducts->setVisible(m_products->rowCount() == 0);
        m_productList->setVisible(m_products->rowCount() > 0);
    });
    productColumn->addWidget(m_productSearch);
    m_ticked = plainLabel(QString(), m_productBlock);
    m_ticked->setObjectName(QStringLiteral("stockTakeTickedCount"));
    QPalette primary = m_ticked->palette();
    primary.setColor(QPalette::WindowText, theme.colorScheme.primary);
    m_ticked->setPalette(primary);
    productColumn->addWidget(m_ticked);
    m_productList = new QListView(m_productBlock);
    m_productList->setObjectName(QStringLiteral("stockTakeProducts"));
    m_productList->setModel(m_products);
    m_productList->setFixedHeight(productBoxHeight);
    m_productList->setUniformItemSizes(false);
    // Ticks are kept in the model, so the view's own selection is turned off and a click is passed
    // on as a toggle.
    m_productList->setSelectionMode(QAbstractItemView::NoSelection);
    m_productList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The whole row ticks, the box included.
    connect(m_productList, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_products->toggle(index.row()); });
    productColumn->addWidget(m_productList);
    m_noProducts = plainLabel(tr(QStringLiteral("No products found"), QStringLiteral("لا توجد منتجات")), m_productBlock);
    m_noProducts->setObjectName(QStringLiteral("stockTakeNoProducts"));
    m_noProducts->setAlignment(Qt::AlignCenter);
    m_noProducts->setMinimumHeight(80);
    productColumn->addWidget(m_noProducts);
    // Keeps the count line and the start button in step with the ticks. Three ticked products read
    // "3 Products" in English; with none the line is hidden and the product scope can't start.
    connect(m_products, &StockTakeProductChoice::tickedChanged, this, [this] {
        const qsizetype n = m_products->ticked().size();
        m_ticked->setText(QString::number(n) + u' ' + tr(QStringLiteral("Products"), QStringLiteral("المنتجات")));
        m_ticked->setVisible(n > 0);
        refreshStart();
    });
    // Hidden by hand at first, because the handler above runs on a change of ticks and none has
    // happened yet.
    m_ticked->setVisible(false);
    fields->addWidget(m_productBlock);

    m_notesText = new VTextController(this);
    m_notesField = new VTextField(tr(QStringLiteral("Notes (optional)"), QStringLiteral("ملاحظات (اختياري)")),
                                  m_notesText, form.form);
    m_notesField->setObjectName(QStringLiteral("stockTakeNotesField"));
    m_notesField->setMaxLines(3);
    m_notesField->setPrefixIcon(VIcon::toIcon(VIcons::edit, theme.mode.text2));
    fields->addWidget(m_notesField);

    m_start = new VButton(tr(QStringLiteral("Start Count"), QStringLiteral("بدء العد")), VButtonVariant::primary,
                          VButtonSize::md, form.form);
    m_start->setObjectName(QStringLiteral("stockTakeStart"));
    m_start->setFullWidth(true);
    m_start->setDsIcon(VIcons::chevRight);
    fields->addWidget(m_start);
    fields->addStretch(1);
    // The scroll area is the widget to put in the page stack, as it holds the form. Adding it to
    // the stacked layout moves it from this screen to the pages widget.
    return form.scroll;
}

// A release of any mouse button on the date field opens the picker. Returning true keeps that
// release from the line edit; other events take the normal path.
bool StockTakeCreateScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_dateField && watched == m_dateField->lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        pickDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> StockTakeCreateScreen::loadReference()
{
    // The screen can be closed while the reading is under way, and the coroutine still resumes
    // afterwards. QPointer turns null when the widget is destroyed, so it is checked after the
    // await, on success and on failure, before any member is touched.
    QPointer<StockTakeCreateScreen> self(this);
    // m_view and the visible page are changed together throughout this method. createStockTake
    // relies on m_view to know that a reference has arrived.
    m_view = View::loading;
    m_stack->setCurrentWidget(m_loading);
    try {
        auto reading = m_scope.service<StockTakeRepository>().getNextReference();
        const QString reference = co_await reading;
        if (!self)
            co_return;
        m_reference = reference;
        m_referenceText->setText(reference);
        m_view = View::form;
        m_stack->setCurrentWidget(m_form);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_errorText->setText(ResponsiveContext::failureText(this, e));
        m_view = View::error;
        m_stack->setCurrentWidget(m_error);
    }
}

// Reads the categories, then the products, and fills the widgets once both are there. If either
// reading fails, neither list is filled, and the form itself stays usable for a full count.
QCoro::Task<void> StockTakeCreateScreen::loadChoices()
{
    QPointer<StockTakeCreateScreen> self(this);
    StockTakeRepository &takes = m_scope.service<StockTakeRepository>();
    std::vector<Category> categories;
    std::vector<Product> products;
    try {
        auto readingCategories = takes.categories();
        categories = co_await readingCategories;
        auto readingProducts = takes.activeProducts();
        products = co_await readingProducts;
    } catch (const std::exception &e) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::failureText(this, e), VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    // The item shows a display name and carries the id as its data, which scopeValue reads back.
    for (const Category &category : categories)
        m_categories->addItem(CategoryFolderGlyph::displayName(this, category), category.id);
    // Filling a combo box can select its first entry. Index -1 brings back the placeholder and
    // makes currentData invalid, so a category counts as chosen only after the user picks one.
    m_categories->setCurrentIndex(-1);
    m_products->setProducts(products);
    m_noProducts->setVisible(m_products->rowCount() == 0);
    m_productList->setVisible(m_products->rowCount() > 0);
    refreshStart();
}

QCoro::Task<void> StockTakeCreateScreen::pickDate()
{
    QPointer<StockTakeCreateScreen> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate initial = QDateTime::fromMSecsSinceEpoch(m_date.toMSecs()).date();
    // Days from 1 January 2020 up to tomorrow are offered: on 10 March the last one is 11 March.
    auto picking = VDatePicker::pick(this, initial, QDate(2020, 1, 1), now.addSecs(24 * 3600).date());
    const std::optional<QDate> day = co_await picking;
    // Without a picked day the earlier date stays as it was.
    if (!self || !day)
        co_return;
    // The picked day is stored as its local midnight, replacing the time of day the date had
    // before.
    setDate(DateTime::fromMSecs(QDateTime(*day, QTime(0, 0)).toMSecsSinceEpoch()));
}

// Changes the stored date and its text together. Creation sends m_date, so setting the text alone
// would show one day and save another.
void StockTakeCreateScreen::setDate(const DateTime &date)
{
    m_date = date;
    m_dateText->setText(dayText(date));
}

// Gives null for a scope that has no chip.
VChip *StockTakeCreateScreen::scopeChip(const QString &scopeType) const
{
    const auto it = m_chips.find(scopeType);
    return it == m_chips.end() ? nullptr : it->second;
}

// Choosing the current scope again returns early, so the category or ticks made in it are kept.
// Moving to another scope drops the choices that don't belong to it: going from "category" to
// "product" and back finds no category picked.
void StockTakeCreateScreen::chooseScope(const QString &scopeType)
{
    if (scopeType == m_scopeType)
        return;
    // Set before the choices are cleared, because clearing the category signals refreshStart,
    // which judges by the current scope.
    m_scopeType = scopeType;
    if (scopeType != u"category")
        m_categories->setCurrentIndex(-1);
    if (scopeType != u"product")
        m_products->clearTicks();
    refreshScope();
}

// Brings chips, blocks and start button in line with m_scopeType. A full count hides both blocks.
void StockTakeCreateScreen::refreshScope()
{
    for (auto &[scope, chip] : m_chips)
        chip->setSelected(scope == m_scopeType);
    m_categoryBlock->setVisible(m_scopeType == u"category");
    m_productBlock->setVisible(m_scopeType == u"product");
    refreshStart();
}

// For a category this is its id; for products it is the ticked entries joined by commas, so "p1"
// and "p2" give "p1,p2". It is empty for a full count and also when nothing has been chosen yet,
// and canCreate tells those two cases apart.
std::optional<QString> StockTakeCreateScreen::scopeValue() const
{
    if (m_scopeType == u"category") {
        const QVariant id = m_categories->currentData();
        return id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    }
    if (m_scopeType == u"product" && !m_products->ticked().isEmpty())
        return m_products->ticked().join(u',');
    return std::nullopt;
}

bool StockTakeCreateScreen::canCreate() const
{
    if (m_scopeType == u"category" || m_scopeType == u"product")
        return scopeValue().has_value();
    return true;
}

// Reads m_creating, the scope and its choice, so it has to run after each of them changes. When
// creating isn't possible the button gets an empty handler, and a press then starts nothing. The
// check at the top covers calls that come before buildForm has made the button.
void StockTakeCreateScreen::refreshStart()
{
    if (!m_start)
        return;
    m_start->setLoading(m_creating);
    if (!m_creating && canCreate())
        m_start->setOnPressed([this] { createStockTake(); });
    else
        m_start->setOnPressed({});
}

QCoro::Task<void> StockTakeCreateScreen::createStockTake()
{
    // Checked here as well as in refreshStart, since the button's handler doesn't depend on m_view
    // and this method can be called without the button.
    if (m_creating || m_view != View::form || !canCreate())
        co_return;
    QPointer<StockTakeCreateScreen> self(this);
    // Set before the await, so a second press while the repository is working can't create a
    // second stock take.
    m_creating = true;
    refreshStart();
    const QString notes = m_notesText->text().trimmed();
    QString failure;
    QString id;
    try {
        // Notes made up of spaces are trimmed to nothing and sent as no value.
        auto creating = m_scope.service<StockTakeRepository>().create(
            m_date, notes.isEmpty() ? std::nullopt : std::optional<QString>(notes), m_reference, m_scopeType,
            scopeValue());
        id = co_await creating;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike. After a failure the inputs are still in place and the
    // start button works again.
    m_creating = false;
    refreshStart();
    if (!failure.isEmpty()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar::show(this, tr(QStringLiteral("Stock take created successfully"), QStringLiteral("تم إنشاء الجرد بنجاح")));
    // Looked up before this screen is popped. The steps after the pop use just the local router
    // and params, so they don't depend on the screen still existing.
    Router *router = Router::of(this);
    if (!router)
        co_return;
    // The form gives its place to the count, so going back leads past it.
    const QHash<QString, QString> params{{QStringLiteral("id"), id}};
    // With a list below this form, pop leaves the list and push gives list, then count. When there
    // is nothing to go back to, the router goes to the count directly.
    if (router->canPop()) {
        router->pop();
        (void)router->pushNamed(QStringLiteral("stock-take-count"), params);
    } else {
        router->goNamed(QStringLiteral("stock-take-count"), params);
    }
}
