/*
 * Builds the screen for loading products page by page, editing them in a grid and writing the
 * modified rows back. Filter picks are merely stored; readPages copies them into a query, passes
 * the answer through applyStockFilter and appends what is left to the model, which the grid shows.
 * The loading, paging and error members are the shared state, and refresh() derives the visible
 * page, lines and buttons from them, so code that changes them calls it afterwards. The long
 * operations are coroutines that can outlive the screen: each holds a QPointer to it and checks
 * that before touching a member after a co_await. A generation number tells a current page read
 * from one that a newer load has replaced.
 */
#include "features/products/ui/screens/quick_product_edit_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_edit_model.h"
#include "features/products/ui/grid/product_grid_column_dialog.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "features/products/ui/widgets/product_form_choice.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_toast.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QString preferenceKey = QStringLiteral("qpd_visible_cols");
// A running save shows the rows it has written this often, not once a row: repainting the grid
// for every row would cost more than the writes.
constexpr qint64 savedRowsShownEveryMs = 100;

// The key is the plain ASCII name that stockColor and applyStockFilter compare against, so a key
// changed here must change there too. The labels hold UTF-8, which is why buildFilters decodes
// them differently from the key.
struct StockKey
{
    const char *key;
    const char *english;
    const char *arabic;
};

constexpr StockKey stockKeys[] = {
    {"all", "All", "الكل"},
    {"in_stock", "In Stock", "متوفر"},
    {"low_stock", "Low Stock", "مخزون منخفض"},
    {"out_of_stock", "Out of Stock", "غير متوفر"},
};

// The key "all", like any key not listed, falls through to the primary colour of the theme the
// widget is shown in; the widget is needed for that case alone.
QColor stockColor(const QString &key, const QWidget *widget)
{
    if (key == u"in_stock")
        return AppColors::accent;
    if (key == u"low_stock")
        return AppColors::warn;
    if (key == u"out_of_stock")
        return AppColors::danger;
    return AppTheme::of(widget).colorScheme.primary;
}

} // namespace

// A stock chip: tinted with its colour and bold when it is the filter, neutral otherwise.
class QuickProductEditScreen::StockChip : public QAbstractButton
{
public:
    StockChip(QString key, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_key(std::move(key)), m_label(label)
    {
        // Reads the member, not the parameter: key has already been moved from in the initialiser
        // list.
        setObjectName(u"stockChip:"_qs + m_key);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
    }
    const QString &key() const { return m_key; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected)
    {
        // A repaint is enough. The size hint is measured in bold whatever the state, so the layout
        // has nothing to recompute.
        m_selected = selected;
        update();
    }
    QSize sizeHint() const override
    {
        // Measured bold, so selecting a chip never cuts its label; a pixel to spare for rounding.
        const QFontMetricsF metrics(chipFont(true));
        // The padding and border numbers 12, 6 and 1 must match those given to contentBox in
        // paintEvent, or the label no longer fits the box reserved for it.
        return VPill::sizeFor(QSizeF(metrics.horizontalAdvance(m_label) + 2, metrics.height()), 12, 6, 1);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const QColor color = stockColor(m_key, this);
        const QRectF box = QRectF(rect());
        if (m_selected)
            VPill::paint(painter, box, AppColors::withOpacity(color, 0.12), color);
        else
            VPill::paint(painter, box, theme.mode.card, theme.mode.border);
        VPill::paintLabel(painter, VPill::contentBox(box, 12, 6, 1), m_label, chipFont(m_selected),
                          m_selected ? color : theme.mode.text, layoutDirection(), Qt::AlignCenter);
    }

private:
    QFont chipFont(bool bold) const
    {
        return AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).withWeight(bold ? 700 : 500).font();
    }

    QString m_key;
    QString m_label;
    bool m_selected = false;
};

// A small filled capsule with a short text: the save button's count (red) and the footer's
// count of modified rows (amber, in the colours of the theme shown).
class QuickProductEditScreen::CountBadge : public QWidget
{
public:
    enum class Tone { danger, amber };

    CountBadge(Tone tone, qreal paddingX, qreal paddingY, QWidget *parent)
        : QWidget(parent), m_tone(tone), m_paddingX(paddingX), m_paddingY(paddingY)
    {
        // The top badge lies over the save button, so a click on it has to fall through to the
        // button beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        // Lets a layout give the footer's badge its new width. The badge on the save button is in
        // no layout, so placeBadge resizes that one.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(badgeFont());
        const QSize size =
            VPill::sizeFor(QSizeF(metrics.horizontalAdvance(m_text) + 2, metrics.height()), m_paddingX, m_paddingY);
        // Never narrower than high, so a single digit gives a round badge: a measured 13 by 16
        // becomes 16 by 16, while 30 by 16 stays as it is.
        return {std::max(size.width(), size.height()), size.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppTheme::of(this).isDark();
        QColor fill = AppColors::danger;
        QColor ink = AppColors::white;
        if (m_tone == Tone::amber) {
            fill = dark ? AppColors::warnSoftDark : AppColors::warnSoft;
            ink = dark ? AppColors::warnBright : AppColors::warnDeep;
        }
        VPill::paint(painter, QRectF(rect()), fill);
        VPill::paintLabel(painter, QRectF(rect()), m_text, badgeFont(), ink, layoutDirection(), Qt::AlignCenter);
    }

private:
    QFont badgeFont() const
    {
        const AppTypeMetrics &metrics = m_tone == Tone::amber ? AppTypeScale::labelMedium : AppTypeScale::labelSmall;
        return AppTextStyle::fromMetrics(metrics, {}).withWeight(700).font();
    }

    Tone m_tone;
    qreal m_paddingX;
    qreal m_paddingY;
    QString m_text;
};

// The order matters. The model exists before buildGridArea hands it to the grid, and the build
// calls come before the connections and the loads because those use the widgets. The closing
// refresh() sets the first visible page and gives the load and save buttons their actions, which
// the build methods leave out.
QuickProductEditScreen::QuickProductEditScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_columns(ProductGridColumns::edit(), preferenceKey),
      m_model(new ProductEditModel(this)), m_searchText(new VTextController(this))
{
    setObjectName(QStringLiteral("QuickProductEditScreen"));
    m_model->setLocaleContext(this);
    // The shell's navigation asks before modified rows are dropped, as the back button does.
    Router::setLeaveCheck(this, [this] { return mayLeave(); });
    m_model->setShownColumns(m_columns.shown());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(buildFilters());
    column->addWidget(buildGridArea(), 1);
    column->addWidget(buildFooter());

    // An edit changes neither the rows loaded nor the paging state, so the counts and save buttons
    // are updated without a full refresh().
    connect(m_model, &ProductEditModel::modifiedCountChanged, this, [this] {
        refreshCounts();
        refreshSaveButtons();
    });
    connect(m_grid, &ProductGridView::nearEnd, this, [this] { loadMoreProducts(); });

    loadPrefs();
    loadRefData();
    refresh();
}

QuickProductEditScreen::~QuickProductEditScreen() = default;

const std::vector<Category> &QuickProductEditScreen::categories() const
{
    return m_model->categories();
}

QString QuickProductEditScreen::tr2(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *QuickProductEditScreen::buildBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    const int side = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(side - 8, 10, side, 6);
    row->setSpacing(6);
    m_back = VIconButton::back(tr2(u"Back"_qs, u"رجوع"_qs), bar);
    m_back->setObjectName(QStringLiteral("quickEditBackButton"));
    m_back->setOnPressed([this] { leave(); });
    // Stays hidden until showEvent finds a router to leave through.
    m_back->setVisible(false);
    row->addWidget(m_back);
    m_title = new VText(tr2(u"Quick Edit Product"_qs, u"تعديل منتج سريع"_qs),
                        AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), bar);
    m_title->setObjectName(QStringLiteral("quickEditTitle"));
    m_title->setMaxLines(1);
    row->addWidget(m_title, 1);
    m_columnsButton = new VIconButton(VIcons::grip, tr2(u"Columns"_qs, u"الأعمدة"_qs), VButtonVariant::ghost, bar);
    m_columnsButton->setObjectName(QStringLiteral("quickEditColumnsButton"));
    m_columnsButton->setOnPressed([this] { showColumnDialog(); });
    row->addWidget(m_columnsButton);
    m_saveTop =
        new VButton(tr2(u"Save Changes"_qs, u"حفظ التغييرات"_qs), VButtonVariant::primary, VButtonSize::md, bar);
    m_saveTop->setObjectName(QStringLiteral("quickEditSaveButton"));
    m_saveTop->setDsIcon(VIcons::check);
    row->addWidget(m_saveTop);
    // A child of the button but not part of any layout, so nothing moves it by itself. placeBadge
    // sets its size and position, and the event filter installed below calls that again when the
    // button's size or direction changes.
    m_badge = new CountBadge(CountBadge::Tone::danger, 6, 1, m_saveTop);
    m_badge->setObjectName(QStringLiteral("quickEditModifiedBadge"));
    m_badge->hide();
    m_saveTop->installEventFilter(this);
    return bar;
}

QWidget *QuickProductEditScreen::buildFilters()
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    const int side = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(side, 4, side, 8);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    m_search = new VSearchBar(m_searchText, panel);
    m_search->setObjectName(QStringLiteral("quickEditSearch"));
    m_search->setHint(tr2(u"Search"_qs, u"بحث"_qs));
    first->addWidget(m_search, 1, Qt::AlignBottom);
    m_category = new ProductFormChoice(tr2(u"Category"_qs, u"التصنيف"_qs), tr2(u"All"_qs, u"الكل"_qs), panel);
    m_category->setObjectName(QStringLiteral("quickEditCategory"));
    m_category->setFixedWidth(140);
    m_category->box()->setMinimumContentsLength(4);
    // Picking a category reads nothing. The value waits for the next page query, which may belong
    // to a further page of the rows already shown.
    connect(m_category, &ProductFormChoice::picked, this,
            [this](const std::optional<QString> &id) { m_categoryFilter = id; });
    first->addWidget(m_category, 0, Qt::AlignBottom);
    column->addLayout(first);

    // The chips and the load button wrap onto a second line on a narrow window, so every one of
    // them stays in reach of a mouse.
    auto *chips = new QWidget(panel);
    chips->setObjectName(QStringLiteral("quickEditChips"));
    auto *chipRow = new VWrapLayout(chips, 8, 8);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const StockKey &stock : stockKeys) {
        auto *chip = new StockChip(QString::fromLatin1(stock.key),
                                   tr2(QString::fromUtf8(stock.english), QString::fromUtf8(stock.arabic)), chips);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { chooseStockFilter(chip->key()); });
        m_chips.push_back(chip);
        chipRow->addWidget(chip);
    }
    // Gets its action from refresh(), which takes it away again while a first load runs.
    m_loadButton =
        new VButton(tr2(u"Load Products"_qs, u"تحميل المنتجات"_qs), VButtonVariant::primary, VButtonSize::sm, chips);
    m_loadButton->setObjectName(QStringLiteral("quickEditLoadButton"));
    m_loadButton->setDsIcon(VIcons::download);
    chipRow->addWidget(m_loadButton);
    column->addWidget(chips);
    // Marks the chip of the initial filter. It has to follow the loop that fills m_chips; the key
    // passed is m_stockFilter itself, and QString copes with being assigned to itself.
    chooseStockFilter(m_stockFilter);
    return panel;
}

// Stacks four pages: nothing loaded, first read failed, busy, and the grid with its status lines
// below. No page is chosen here; refresh() does that from the state.
QWidget *QuickProductEditScreen::buildGridArea()
{
    m_area = new QStackedWidget(this);
    m_area->setObjectName(QStringLiteral("quickEditArea"));

    m_empty = new VEmptyState(tr2(u"Load Products"_qs, u"تحميل المنتجات"_qs), m_area);
    m_empty->setObjectName(QStringLiteral("quickEditEmpty"));
    m_empty->setDsIcon(VIcons::inventory);
    m_empty->setActionLabel(tr2(u"Load Products"_qs, u"تحميل المنتجات"_qs));
    m_empty->setOnAction([this] { loadProducts(); });
    m_area->addWidget(m_empty);

    m_failed = new VEmptyState(QString(), m_area);
    m_failed->setObjectName(QStringLiteral("quickEditFailed"));
    m_failed->setDsIcon(VIcons::alert);
    m_failed->setTone(VEmptyTone::danger);
    m_failed->setActionLabel(tr2(u"Retry"_qs, u"إعادة المحاولة"_qs));
    // Goes straight to readFirst without asking. This page shows only when the model has no rows,
    // so there are no edits to lose.
    m_failed->setOnAction([this] { readFirst(); });
    m_area->addWidget(m_failed);

    m_busy = new QWidget(m_area);
    m_busy->setObjectName(QStringLiteral("quickEditBusy"));
    auto *busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new VSpinner(36, m_busy), 0, Qt::AlignCenter);
    m_area->addWidget(m_busy);

    m_gridPage = new QWidget(m_area);
    m_gridPage->setObjectName(QStringLiteral("quickEditGrid"));
    auto *gridColumn = new QVBoxLayout(m_gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    ProductGridView::Options options;
    options.datesFromToday = false;
    m_grid = new ProductGridView(m_model, options, m_gridPage);
    gridColumn->addWidget(m_grid, 1);
    m_moreLine = new QProgressBar(m_gridPage);
    m_moreLine->setObjectName(QStringLiteral("quickEditMoreLine"));
    // An empty range makes QProgressBar show a moving busy indicator instead of a percentage,
    // which suits a read whose length is unknown.
    m_moreLine->setRange(0, 0);
    m_moreLine->setTextVisible(false);
    m_moreLine->setFixedHeight(3);
    gridColumn->addWidget(m_moreLine);
    m_endLine = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_gridPage);
    m_endLine->setObjectName(QStringLiteral("quickEditEndLine"));
    m_endLine->setAlignment(Qt::AlignCenter);
    m_endLine->setContentsMargins(0, 6, 0, 6);
    gridColumn->addWidget(m_endLine);

    m_moreFailed = new QWidget(m_gridPage);
    m_moreFailed->setObjectName(QStringLiteral("quickEditMoreFailed"));
    auto *failedRow = new QHBoxLayout(m_moreFailed);
    failedRow->setContentsMargins(16, 6, 16, 6);
    m_moreFailedText =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), m_moreFailed);
    m_moreFailedText->setMaxLines(2);
    failedRow->addWidget(m_moreFailedText, 1);
    auto *retry =
        new VButton(tr2(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::outlined, VButtonSize::sm, m_moreFailed);
    retry->setObjectName(QStringLiteral("quickEditRetryMore"));
    // The error has to be cleared first, because loadMoreProducts returns at once while one
    // stands. The failed read left m_offset where it was, so the same page is asked for again and
    // the rows above it stay.
    retry->setOnPressed([this] {
        m_pageError.reset();
        loadMoreProducts();
    });
    failedRow->addWidget(retry);
    gridColumn->addWidget(m_moreFailed);
    m_area->addWidget(m_gridPage);
    return m_area;
}

QWidget *QuickProductEditScreen::buildFooter()
{
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("quickEditFooter"));
    m_footer->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_footer);
    const int side = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(side, 6, side - 8, 6);
    row->setSpacing(10);
    m_footerCount =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelLarge, AppColors::ink2), m_footer);
    m_footerCount->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    m_footerCount->setObjectName(QStringLiteral("quickEditFooterCount"));
    row->addWidget(m_footerCount);
    m_footerModified = new CountBadge(CountBadge::Tone::amber, 10, 3, m_footer);
    m_footerModified->setObjectName(QStringLiteral("quickEditFooterModified"));
    row->addWidget(m_footerModified);
    row->addStretch(1);
    m_saveBottom =
        new VButton(tr2(u"Save Changes"_qs, u"حفظ التغييرات"_qs), VButtonVariant::ghost, VButtonSize::sm, m_footer);
    m_saveBottom->setObjectName(QStringLiteral("quickEditFooterSaveButton"));
    m_saveBottom->setDsIcon(VIcons::check);
    row->addWidget(m_saveBottom);
    return m_footer;
}

// Works on its own copy, so the caller's list is untouched unless it was moved in. With stockBound
// at 5, a quantity of 7 is in stock, 5 and 0.5 are low, and 0 is out of stock: the bound itself
// counts as low.
std::vector<Product> QuickProductEditScreen::applyStockFilter(std::vector<Product> products, const QString &filter)
{
    std::function<bool(double)> keeps;
    if (filter == u"in_stock")
        keeps = [](double q) { return q > stockBound; };
    else if (filter == u"low_stock")
        keeps = [](double q) { return q > 0 && q <= stockBound; };
    else if (filter == u"out_of_stock")
        keeps = [](double q) { return q == 0; };
    else
        return products;
    // keeps is set whenever this line is reached, since an unknown key has already returned above;
    // calling an empty std::function would throw.
    std::erase_if(products, [&](const Product &p) { return !keeps(p.quantity); });
    return products;
}

void QuickProductEditScreen::loadPrefs()
{
    // The constructor has already given the model the shown columns, so they are sent again only
    // if load answers true.
    if (m_columns.load(m_scope.preferences()))
        m_model->setShownColumns(m_columns.shown());
}

void QuickProductEditScreen::savePrefs()
{
    m_columns.save(m_scope.preferences());
}

// Started by the constructor and left to run on its own, so the screen can be used before the
// options arrive. A failure is logged without telling the user, and the category box then keeps
// what it had.
QCoro::Task<void> QuickProductEditScreen::loadRefData()
{
    QPointer<QuickProductEditScreen> self(this);
    std::optional<ProductGridModel::References> read;
    try {
        auto reading = ProductGridModel::readReferences(m_scope.appDatabase());
        read = co_await reading;
    } catch (...) {
        // The screen may be gone by now, so this handler touches no member.
        qWarning().noquote() << "QuickProductEditScreen: reading the options failed:" << currentError();
        co_return;
    }
    if (!self)
        co_return;
    m_model->setReferences(std::move(read->categories), std::move(read->brands), std::move(read->units));
    showCategoryFilter();
}

void QuickProductEditScreen::showCategoryFilter()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    std::vector<ProductFormChoice::Entry> entries;
    entries.reserve(m_model->categories().size());
    // The Arabic name is used only in a right-to-left layout and only if it is present and not
    // empty; otherwise the plain name stands in, so a missing translation leaves no blank entry.
    for (const Category &c : m_model->categories())
        entries.push_back({rtl && c.nameAr && !c.nameAr->isEmpty() ? *c.nameAr : c.name, c.id});
    m_category->setEntries(entries);
    // Set after the entries, so the box shows the stored filter against the new list.
    m_category->setValue(m_categoryFilter);
}

void QuickProductEditScreen::chooseStockFilter(const QString &key)
{
    m_stockFilter = key;
    for (StockChip *chip : m_chips)
        chip->setSelected(chip->key() == key);
}

// Callers pass temporaries that die once the task is returned. A QCoro task starts running at
// once, so the two references may be read up to the first co_await and not after it; code added
// below that point must use copies.
QCoro::Task<bool> QuickProductEditScreen::mayDropEdits(const QString &message, const QString &confirmLabel)
{
    if (m_model->modifiedCount() == 0)
        co_return true;
    QPointer<QuickProductEditScreen> self(this);
    VConfirmOptions options;
    options.confirmLabel = confirmLabel;
    options.destructive = true;
    auto asked = VConfirmDialog::show(this, message, tr2(u"Unsaved changes"_qs, u"تغييرات غير محفوظة"_qs), options);
    const bool drop = co_await asked;
    // A screen destroyed while the dialog was open counts as a refusal, so callers do not go on
    // with it.
    co_return self &&drop;
}

QCoro::Task<void> QuickProductEditScreen::loadProducts()
{
    if (m_loading)
        co_return;
    QPointer<QuickProductEditScreen> self(this);
    auto asked = mayDropEdits(tr2(u"The modified rows are not saved. Load the products again and discard them?"_qs,
                                  u"الصفوف المعدلة غير محفوظة. هل تريد تحميل المنتجات من جديد وتجاهلها؟"_qs),
                              tr2(u"Load Products"_qs, u"تحميل المنتجات"_qs));
    const bool drop = co_await asked;
    // m_loading is tested again because another load may have begun while the dialog was open. A
    // further page still being read does not stop a load; readFirst makes that read obsolete.
    if (!self || !drop || m_loading)
        co_return;
    auto reading = readFirst();
    co_await reading;
}

// Clears the model, edits included, so callers first make sure that nothing modified is left or
// that the user agreed. Raising the generation makes a page read still under way drop its result
// when it resumes. The flags are then set for the new read, and refresh() shows the busy page
// before it starts.
QCoro::Task<void> QuickProductEditScreen::readFirst()
{
    const int generation = ++m_generation;
    m_model->clear();
    m_offset = 0;
    m_hasMore = false;
    m_loading = true;
    m_loadingMore = false;
    m_pageError.reset();
    refresh();
    auto reading = readPages(generation);
    co_await reading;
}

// The grid can signal nearEnd repeatedly during a scroll; the guards turn those calls into nothing
// while a read runs or after the last page. After a failure scrolling does not retry either: that
// takes the Retry button or a new load.
QCoro::Task<void> QuickProductEditScreen::loadMoreProducts()
{
    if (!m_hasMore || m_loading || m_loadingMore || m_pageError)
        co_return;
    m_loadingMore = true;
    refresh();
    // Passes the current generation without raising it, since these rows continue the same load.
    auto reading = readPages(m_generation);
    co_await reading;
}

// Serves both the first load and further ones. It loops because the stock filter runs after the
// read and may leave few rows of a page. If pages held 20 products and the filter kept 8 of the
// first and 15 of the second, added would go from 8 to 23, the loop would stop there and m_offset
// would have grown by 40.
QCoro::Task<void> QuickProductEditScreen::readPages(int generation)
{
    QPointer<QuickProductEditScreen> self(this);
    ProductRepository &repository = m_scope.service<ProductRepository>();
    // Counts the rows this call has appended, not the rows in the grid, so each further load aims
    // for rowsPerLoad new ones.
    int added = 0;
    for (;;) {
        // The filters as they stand when each page is asked for.
        ProductPageQuery query;
        query.offset = m_offset;
        if (const QString search = m_searchText->text(); !search.isEmpty())
            query.search = search;
        query.categoryId = m_categoryFilter;
        std::vector<Product> page;
        std::optional<QString> failure;
        try {
            auto read = repository.getPage(query);
            page = co_await read;
        } catch (...) {
            failure = ResponsiveContext::currentFailure(self);
        }
        // Tested after every await, with the screen first because m_generation belongs to it. An
        // outdated read leaves without clearing the flags or emitting readFinished: by now they
        // describe the newer read.
        if (!self || generation != m_generation)
            co_return;
        if (failure) {
            qWarning().noquote() << "QuickProductEditScreen: reading products failed:" << *failure;
            // Rows from earlier pages stay, and neither m_offset nor m_hasMore changes, so a retry
            // resumes exactly at the page that failed.
            m_pageError = failure;
            break;
        }
        // Taken before the page is moved into the filter, after which its size says nothing.
        const int read = int(page.size());
        const std::vector<Product> kept = applyStockFilter(std::move(page), m_stockFilter);
        added += int(kept.size());
        m_model->append(kept);
        // Advances by the products read, not by those kept, because the query's offset counts
        // products before the stock filter. Adding only the kept ones would read some products
        // twice.
        m_offset += read;
        // A page shorter than pageSize is the last. If the last page happens to be exactly full,
        // one more read is needed; it returns no products and ends the paging.
        m_hasMore = read >= ProductRepository::pageSize;
        if (added >= rowsPerLoad || !m_hasMore)
            break;
        // The rows kept so far show while the next page is read.
        refresh();
    }
    m_loading = false;
    m_loadingMore = false;
    // Comes before the signal, so listeners find the flags and widgets already settled.
    refresh();
    emit readFinished();
}

// Writes the rows one after another, and a failed row does not stop the rest. If the screen closes
// midway the loop still writes the remaining rows: it works on its own list and on the repository
// fetched beforehand, and skips the model.
QCoro::Task<void> QuickProductEditScreen::saveChanges()
{
    if (m_saving)
        co_return;
    // The rows modified now are saved; each one's values are read when the save reaches it.
    const std::vector<std::shared_ptr<EditRow>> rows = m_model->modifiedRows();
    if (rows.empty()) {
        VToast::show(this, tr2(u"No rows to save"_qs, u"لا توجد صفوف للحفظ"_qs));
        co_return;
    }
    QPointer<QuickProductEditScreen> self(this);
    m_saving = true;
    refreshSaveButtons();
    ProductRepository &repository = m_scope.service<ProductRepository>();
    int updated = 0;
    int errors = 0;
    QElapsedTimer sinceShown;
    sinceShown.start();
    for (const std::shared_ptr<EditRow> &row : rows) {
        // Both are taken before the await, because the user can go on editing the row while it is
        // written. They record what was really sent, so that rowSaved can tell it from later
        // edits.
        const ProductGridValues sent = row->values();
        const ProductChanges changes = row->changes();
        bool written = true;
        try {
            auto writing = repository.update(row->product().id, changes);
            co_await writing;
        } catch (...) {
            written = false;
            qWarning().noquote() << "QuickProductEditScreen: saving" << row->product().id
                                 << "failed:" << currentError();
        }
        if (!written) {
            ++errors;
            continue;
        }
        ++updated;
        // A saved row is measured against what it wrote from now on, so a second save after a
        // partial failure sends only the rows that failed.
        const int at = self ? m_model->rowOf(row.get()) : -1;
        if (at < 0) {
            row->takeSaved(changes, sent);
            continue;
        }
        m_model->rowSaved(at, changes, sent);
        // If each write took 30 ms, the checks at 30, 60 and 90 ms would pass over this and the
        // fourth row, at 120 ms, would bring all four to the grid.
        if (sinceShown.elapsed() >= savedRowsShownEveryMs) {
            m_model->flushSaved();
            sinceShown.restart();
        }
    }
    if (!self)
        co_return;
    // Shows the rows written since the last timed flush; without it the end of a save could stay
    // unshown.
    m_model->flushSaved();
    m_saving = false;
    refreshSaveButtons();
    // With five rows sent and two failed, the toast reads "3 products updated • 2 Error" in the
    // danger style.
    QString text = tr2(QString::number(updated) + u" products updated"_qs,
                       u"تم تحديث "_qs + QString::number(updated) + u" منتج"_qs);
    if (errors > 0)
        text += u" • "_qs + QString::number(errors) + u' ' + tr2(u"Error"_qs, u"خطأ"_qs);
    VToast::show(this, text, {errors > 0 ? VToastKind::danger : VToastKind::ok});
    emit saveFinished();
    // Rows edited while the save ran keep their edits; otherwise the first page shows what is
    // stored now.
    if (errors == 0 && m_model->modifiedCount() == 0) {
        auto reading = readFirst();
        co_await reading;
    }
}

QCoro::Task<void> QuickProductEditScreen::showColumnDialog()
{
    QPointer<QuickProductEditScreen> self(this);
    auto choosing = ProductGridColumnDialog::choose(this, m_columns.columns(), m_columns.visible());
    const std::optional<QStringList> chosen = co_await choosing;
    // No value means the dialog gave no choice, and the columns and the stored preference stay as
    // they are.
    if (!self || !chosen)
        co_return;
    // Must come first: both the model and savePrefs take their columns from m_columns.
    m_columns.choose(*chosen);
    m_model->setShownColumns(m_columns.shown());
    savePrefs();
}

// Not a coroutine itself; it passes on the task from mayDropEdits. leave() and the router's leave
// check share it, so both ask the same question.
QCoro::Task<bool> QuickProductEditScreen::mayLeave()
{
    return mayDropEdits(tr2(u"The modified rows are not saved. Leave and discard them?"_qs,
                            u"الصفوف المعدلة غير محفوظة. هل تريد المغادرة وتجاهلها؟"_qs),
                        tr2(u"Leave"_qs, u"مغادرة"_qs));
}

QCoro::Task<void> QuickProductEditScreen::leave()
{
    QPointer<QuickProductEditScreen> self(this);
    auto asked = mayLeave();
    const bool drop = co_await asked;
    if (!self || !drop)
        co_return;
    Router *router = Router::of(this);
    if (!router)
        co_return;
    // With no earlier page to return to, the product list is opened instead.
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/products"));
}

// Qt sends a key here only if the focused child did not accept it, so an Escape that a child uses
// for itself does not leave the screen.
void QuickProductEditScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The mouse's back button acts like Escape, again only for presses that no child widget has
// accepted.
void QuickProductEditScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        leave();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QuickProductEditScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // On a phone-wide window the title needs the room: the save button keeps its icon and badge.
    const QString label = tr2(u"Save Changes"_qs, u"حفظ التغييرات"_qs);
    const bool wide = ResponsiveContext::isTabletWidth(width());
    // An empty label leaves just the icon. The button then changes size, and the event filter
    // moves the badge to its new corner.
    m_saveTop->setLabel(wide ? label : QString());
    m_saveTop->setToolTip(label);
    // The phone layout's centre button rises over the foot of the page: the footer's chips and
    // buttons sit above it.
    if (QLayout *footer = m_footer->layout()) {
        // Only the bottom margin differs between the layouts; the others keep the values from
        // buildFooter.
        QMargins margins = footer->contentsMargins();
        margins.setBottom(wide ? 6 : 30);
        footer->setContentsMargins(margins);
    }
}

void QuickProductEditScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looked up at each show. Without a router leave() could not go anywhere, so the button is not
    // offered.
    const Router *router = Router::of(this);
    m_back->setVisible(router != nullptr);
}

bool QuickProductEditScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event is passed on below, so the button still handles it.
    if (watched == m_saveTop && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeBadge();
    return QWidget::eventFilter(watched, event);
}

// Called when the count changes, since more digits need more width, and when the button changes.
// On a button 120 wide, a badge 20 wide goes to x = 100, or to x = 0 in a right-to-left layout.
void QuickProductEditScreen::placeBadge()
{
    // Over the button's top end corner.
    const QSize size = m_badge->sizeHint();
    m_badge->resize(size);
    const int x = ResponsiveContext::isRtl(this) ? 0 : m_saveTop->width() - size.width();
    m_badge->move(x, 0);
    m_badge->raise();
}

// Derives the widgets from the state alone, so it can be called at any time and any number of
// times once the screen is built.
void QuickProductEditScreen::refresh()
{
    const int rows = m_model->rowCount();
    // Rows win over loading and errors. While further pages are read, or after one fails, the grid
    // stays in view and the lines below it tell the state; the busy and failed pages appear only
    // when there is nothing else to show.
    if (rows > 0)
        m_area->setCurrentWidget(m_gridPage);
    else if (m_loading)
        m_area->setCurrentWidget(m_busy);
    else if (m_pageError)
        m_area->setCurrentWidget(m_failed);
    else
        m_area->setCurrentWidget(m_empty);
    if (m_pageError)
        m_failed->setTitle(tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *m_pageError);
    m_moreLine->setVisible(rows > 0 && (m_loading || m_loadingMore));
    m_moreFailed->setVisible(rows > 0 && m_pageError.has_value());
    if (m_pageError)
        m_moreFailedText->setText(tr2(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *m_pageError);
    // Shown only once the last page is known to have been read, so its total is final for this
    // load.
    m_endLine->setVisible(rows > 0 && !m_hasMore && !m_loading && !m_loadingMore && !m_pageError);
    m_endLine->setText(tr2(QString::number(rows) + u" products"_qs, QString::number(rows) + u" منتج"_qs));
    m_footer->setVisible(rows > 0);
    m_loadButton->setLoading(m_loading);
    // The action is taken away only for a first load. While a further page is read the button
    // still works, and a new load replaces that read.
    if (m_loading)
        m_loadButton->setOnPressed({});
    else
        m_loadButton->setOnPressed([this] { loadProducts(); });
    refreshCounts();
    refreshSaveButtons();
}

void QuickProductEditScreen::refreshCounts()
{
    const int rows = m_model->rowCount();
    const int modified = m_model->modifiedCount();
    // The plus sign marks a count that may still grow: 20 rows read as "20+ products" while more
    // are expected and as "20 products" after the last page.
    const QString count = QString::number(rows) + (m_hasMore ? u"+"_qs : QString());
    m_footerCount->setText(tr2(count + u" products"_qs, count + u" منتج"_qs));
    m_footerModified->setVisible(modified > 0);
    m_footerModified->setText(
        tr2(QString::number(modified) + u" modified"_qs, QString::number(modified) + u" معدل"_qs));
    m_badge->setText(QString::number(modified));
    m_badge->setVisible(modified > 0);
    // Has to follow setText, because the badge's size is measured from its text.
    placeBadge();
}

void QuickProductEditScreen::refreshSaveButtons()
{
    const bool rows = m_model->rowCount() > 0;
    m_saveTop->setLoading(m_saving);
    // The top button is visible even with no rows, so it loses its action then. The bottom one
    // needs no such test, as refresh() hides the whole footer when there are no rows.
    if (m_saving || !rows)
        m_saveTop->setOnPressed({});
    else
        m_saveTop->setOnPressed([this] { saveChanges(); });
    if (m_saving)
        m_saveBottom->setOnPressed({});
    else
        m_saveBottom->setOnPressed([this] { saveChanges(); });
}
