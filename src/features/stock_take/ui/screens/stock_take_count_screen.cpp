/*
 * Builds the screen on which a stock take's lines are counted and searched, and from which it is
 * completed or cancelled. A count travels from the delegate's callback into the model's
 * writeCount(), and the model answers with signals: delivered renews the figures, countSettled is
 * passed on to the delegate, countFailed shows a message. Scanning, completing and cancelling are
 * coroutines that wait on a route, a dialog or the repository. The screen can be closed during
 * such a wait, so each holds a QPointer to it and checks that after waiting.
 */
#include "features/stock_take/ui/screens/stock_take_count_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_items_model.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds scanToastDuration{2000};

} // namespace

// Members are initialised in the order the header declares them, so m_id has to be declared before
// m_model, which is built from it. The delegate's callback looks m_model up only when a count
// comes in.
StockTakeCountScreen::StockTakeCountScreen(AppScope &scope, QString id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)), m_model(new StockTakeItemsModel(scope, m_id, this)),
      m_cards(new StockTakeCountDelegate([this](const QString &itemId, double count) { m_model->writeCount(itemId, count); },
                                         this))
{
    setObjectName(QStringLiteral("stockTakeCountScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    const AppTheme &theme = AppTheme::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    VScreenBar bar = buildScreenBar(this, tr(QStringLiteral("Count Items"), QStringLiteral("عد العناصر")),
                                    QStringLiteral("stockTakeCountBack"), QStringLiteral("stockTakeCountTitle"));
    m_title = bar.title;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("stockTakeCountSearch"));
    m_search->setMaxLength(SearchText::maxLength);
    m_search->setPlaceholderText(tr(QStringLiteral("Search"), QStringLiteral("بحث")));
    m_search->setFrame(false);
    m_search->setVisible(false);
    // Every change of the text reaches the model, so filling the field from a scan filters the
    // list just as typing does.
    connect(m_search, &QLineEdit::textChanged, m_model, &StockTakeItemsModel::setSearch);
    // Placed right after the title with all the stretch, because setSearchShown() lets the two
    // take turns in the same spot.
    bar.row->insertWidget(bar.row->indexOf(m_title) + 1, m_search, 1);
    m_searchToggle = new VIconButton(VIcons::search, tr(QStringLiteral("Search"), QStringLiteral("بحث")),
                                     VButtonVariant::ghost, this);
    m_searchToggle->setObjectName(QStringLiteral("stockTakeCountSearchToggle"));
    m_searchToggle->setOnPressed([this] { setSearchShown(!m_search->isVisible()); });
    bar.row->addWidget(m_searchToggle);
    m_scan = new VIconButton(VIcons::scanner, tr(QStringLiteral("Scan Barcode"), QStringLiteral("مسح الباركود")),
                             VButtonVariant::ghost, this);
    m_scan->setObjectName(QStringLiteral("stockTakeCountScan"));
    m_scan->setOnPressed([this] { scanBarcode(); });
    bar.row->addWidget(m_scan);
    m_more = new VIconButton(VIcons::menu, tr(QStringLiteral("More"), QStringLiteral("المزيد")), VButtonVariant::ghost,
                             this);
    m_more->setObjectName(QStringLiteral("stockTakeCountMore"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("stockTakeCountMenu"));
    QAction *cancel = m_menu->addAction(VIcon::toIcon(VIcons::block, theme.colorScheme.error),
                                        tr(QStringLiteral("Cancel Stock Take"), QStringLiteral("إلغاء الجرد")));
    cancel->setObjectName(QStringLiteral("stockTakeCountCancel"));
    // The returned task is dropped here, as with scanning and completing; the coroutine runs on by
    // itself and reports its outcome on the screen.
    connect(cancel, &QAction::triggered, this, [this] { cancelStockTake(); });
    m_more->setOnPressed([this] {
        // The menu lines up with the button's outer edge. Left to right, it starts at the bottom
        // right corner and steps back by its own width: a corner at x 400 and a menu 180 wide give
        // 220. Right to left, it starts at the bottom left corner with no step.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QPoint corner = rtl ? m_more->rect().bottomLeft() : m_more->rect().bottomRight();
        m_menu->popup(m_more->mapToGlobal(corner) - QPoint(rtl ? 0 : m_menu->sizeHint().width(), 0));
    });
    bar.row->addWidget(m_more);
    column->addLayout(bar.row);

    auto *listPage = new QWidget(this);
    auto *listRow = new QHBoxLayout(listPage);
    listRow->setContentsMargins(side, 0, side, 0);
    m_list = new QListView(listPage);
    listRow->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("stockTakeCountList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_cards);
    // The view may measure one card and use that size for all, so every card must have the same
    // height. When the card form changes, relayout() has to ask for a new layout.
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The view starts no editor by itself on a click or key. The model still flags its rows as
    // editable, so an editor can be opened from code.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);

    m_states = new VListStates(QStringLiteral("stockTakeCount"), listPage, this);
    m_states->emptyState()->setTitle(tr(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")));
    m_states->emptyState()->setDsIcon(VIcons::search);
    column->addWidget(m_states, 1);
    m_bar = buildBottomBar();
    column->addWidget(m_bar);

    connect(m_model, &StockTakeItemsModel::statusChanged, this, &StockTakeCountScreen::refreshState);
    // Needed beside statusChanged: a search that leaves no rows resets the model without changing
    // its status.
    connect(m_model, &QAbstractItemModel::modelReset, this, &StockTakeCountScreen::refreshState);
    // The figures follow delivered and not dataChanged, because a changed line that the search
    // hides sends no dataChanged yet still counts in them.
    connect(m_model, &StockTakeItemsModel::delivered, this, &StockTakeCountScreen::refreshFigures);
    // Comes after a failed write too, so the delegate hears the end of a write whether or not the
    // count was saved.
    connect(m_model, &StockTakeItemsModel::countSettled, this, [this](const QString &itemId) { m_cards->settled(itemId); });
    connect(m_model, &StockTakeItemsModel::countFailed, this, [this](const QString &message) {
        VSnackBar::show(this, ResponsiveContext::failureText(this, message), VSnackBarKind::error);
    });
    // The model began reading in its own constructor, before anything was connected here, so its
    // present status is taken up by hand.
    refreshState();
    relayout();
}

StockTakeCountScreen::~StockTakeCountScreen() = default;

// Inside this class tr() means this version and not QObject's, so each text has to be given in
// both languages.
QString StockTakeCountScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *StockTakeCountScreen::buildBottomBar()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    const AppTheme &theme = AppTheme::of(this);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stockTakeCountBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(side, 8, side, 12);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    // The value label goes out through the reference parameter, which is how m_total, m_matched
    // and m_variance are set. refreshFigures() may therefore run only after all three calls below.
    // The equal stretch gives the three cells the same share of the width.
    auto stat = [&](const char *key, const QString &label, VText *&value) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        value = new VText(QStringLiteral("0"), AppTextStyle::sans(18, 700), bar);
        value->setObjectName(QStringLiteral("stockTakeStat:") + QString::fromLatin1(key));
        value->setAlignment(Qt::AlignHCenter);
        cell->addWidget(value);
        auto *caption = new VText(label, theme.textTheme.bodySmall, bar);
        caption->setAlignment(Qt::AlignHCenter);
        cell->addWidget(caption);
        row->addLayout(cell, 1);
    };
    stat("total", tr(QStringLiteral("Total Items"), QStringLiteral("إجمالي العناصر")), m_total);
    stat("matched", tr(QStringLiteral("Matched"), QStringLiteral("متطابق")), m_matched);
    stat("variance", tr(QStringLiteral("With Variance"), QStringLiteral("مع فروقات")), m_variance);
    column->addLayout(row);
    m_complete = new VButton(tr(QStringLiteral("Complete Stock Take"), QStringLiteral("إكمال الجرد")),
                             VButtonVariant::primary, VButtonSize::md, bar);
    m_complete->setObjectName(QStringLiteral("stockTakeComplete"));
    m_complete->setFullWidth(true);
    m_complete->setDsIcon(VIcons::check);
    m_complete->setOnPressed([this] { completeStockTake(); });
    column->addWidget(m_complete);
    m_total->setThemedColor(theme.colorScheme.primary, AppTheme::of(Brightness::Dark).colorScheme.primary);
    m_matched->setThemedColor(StockTakeColors::matched, StockTakeColors::matched);
    return bar;
}

// Returns null for any key other than the three given to stat() in buildBottomBar().
VText *StockTakeCountScreen::statValue(const QString &key) const
{
    if (key == u"total")
        return m_total;
    if (key == u"matched")
        return m_matched;
    if (key == u"variance")
        return m_variance;
    return nullptr;
}

void StockTakeCountScreen::refreshFigures()
{
    m_total->setText(QString::number(m_model->totalItems()));
    m_matched->setText(QString::number(m_model->matchedItems()));
    m_variance->setText(QString::number(m_model->varianceItems()));
    // The number of lines decides the colour, not the size of their variance: one line that is off
    // by 0.5 is enough for the large-variance tone.
    const QColor tone = m_model->varianceItems() == 0 ? StockTakeColors::matched : StockTakeColors::largeVariance;
    m_variance->setThemedColor(tone, tone);
    refreshState();
}

void StockTakeCountScreen::refreshState()
{
    // The bar holds the complete button, so completing is on offer only while lines are loaded,
    // not during loading or after a failed read.
    m_bar->setVisible(m_model->status() == StockTakeItemsModel::Status::rows);
    m_states->follow(*m_model);
}

void StockTakeCountScreen::relayout()
{
    const bool tablet = ResponsiveContext::isTablet(this);
    // Only crossing between the tablet form and the other costs a new layout; other resizes end
    // here. The explicit layout is needed because the list would otherwise keep the item size it
    // measured for the old form.
    if (tablet != m_cards->isTablet()) {
        m_cards->setTablet(tablet);
        m_list->doItemsLayout();
    }
}

void StockTakeCountScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The row counts the lines the search leaves, not all lines. This and the two methods below take
// their places from the delegate's partsOf() and the row's current rectangle in the list's
// viewport, so the results follow scrolling, the card form and the layout direction, and are out
// of date once any of these changes.
QRect StockTakeCountScreen::plusRect(int row) const
{
    return StockTakeCountDelegate::partsOf(m_list->visualRect(m_model->index(row)), m_cards->isTablet(),
                                           m_list->layoutDirection())
        .plus;
}

QRect StockTakeCountScreen::minusRect(int row) const
{
    return StockTakeCountDelegate::partsOf(m_list->visualRect(m_model->index(row)), m_cards->isTablet(),
                                           m_list->layoutDirection())
        .minus;
}

QRect StockTakeCountScreen::fieldRect(int row) const
{
    return StockTakeCountDelegate::partsOf(m_list->visualRect(m_model->index(row)), m_cards->isTablet(),
                                           m_list->layoutDirection())
        .field;
}

void StockTakeCountScreen::setSearchShown(bool shown)
{
    m_search->setVisible(shown);
    m_title->setVisible(!shown);
    m_searchToggle->setDsIcon(shown ? VIcons::close : VIcons::search);
    if (shown) {
        m_search->setFocus();
    } else {
        m_search->clear();
        // Usually changes nothing: clear() has already told the model through textChanged, and
        // setSearch() returns at once when the query is equal.
        m_model->setSearch(QString());
    }
}

QCoro::Task<void> StockTakeCountScreen::scanBarcode()
{
    QPointer<StockTakeCountScreen> self(this);
    Router *router = Router::of(this);
    if (!router)
        co_return;
    auto scanning = router->pushNamed(QStringLiteral("scanner"), {}, {{QStringLiteral("mode"), QStringLiteral("stockTake")}});
    const QVariant result = co_await scanning;
    if (!self)
        co_return;
    const QString code = result.toString();
    // A result without text leaves the search as it was.
    if (code.isEmpty())
        co_return;
    setSearchShown(true);
    m_search->setText(code);
    VSnackBar::clear(this);
    VSnackBar::show(this, tr(QStringLiteral("Scan Barcode"), QStringLiteral("مسح الباركود")) + QStringLiteral(": ") + code,
                    VSnackBarKind::normal, scanToastDuration);
}

QString StockTakeCountScreen::completeQuestion(int uncounted) const
{
    const QString confirm = tr(QStringLiteral("Are you sure you want to complete this stock take? Product quantities "
                                              "will be updated to match counted quantities."),
                               QStringLiteral("هل أنت متأكد من إكمال هذا الجرد؟ سيتم تحديث كميات المنتجات لتطابق "
                                              "الكميات المعدودة."));
    // With 3 such lines the text opens with "3 item(s) have zero counted quantity", then a blank
    // line and the plain question; with 0 it is the question alone.
    if (uncounted <= 0)
        return confirm;
    return QString::number(uncounted) + u' ' +
           tr(QStringLiteral("item(s) have zero counted quantity but system shows stock. If the actual count is zero, "
                             "proceed."),
              QStringLiteral("عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية بالنظام). إذا كانت الكمية الفعلية "
                             "صفر فتابع.")) +
           QStringLiteral("\n\n") + confirm;
}

QCoro::Task<void> StockTakeCountScreen::completeStockTake()
{
    // Stops a second start while complete() is running. The flag goes up only after the question
    // is answered with yes, so the early returns before that have nothing to reset.
    if (m_completing)
        co_return;
    QPointer<StockTakeCountScreen> self(this);
    StockTakeRepository &takes = m_scope.service<StockTakeRepository>();
    std::vector<StockTakeItem> lines;
    try {
        // Read from the repository because the model hands out only the rows the search leaves,
        // and the warning has to cover every line.
        auto reading = takes.getItems(m_id);
        lines = co_await reading;
    } catch (const std::exception &e) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::failureText(this, e), VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    // Counts lines where the system holds stock but the count is zero: system 12 with counted 0 is
    // one, system 0 with counted 0 is not. A zero may be a real count, so this only shapes the
    // question, and complete() applies its own rules afterwards.
    const int uncounted = int(std::count_if(lines.begin(), lines.end(), [](const StockTakeItem &l) {
        return l.countedQuantity <= 0 && l.systemQuantity > 0;
    }));
    VConfirmOptions options;
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.confirmLabel = tr(QStringLiteral("Confirm"), QStringLiteral("تأكيد"));
    auto asking = VConfirmDialog::show(this, completeQuestion(uncounted),
                                       tr(QStringLiteral("Complete Stock Take"), QStringLiteral("إكمال الجرد")), options);
    const bool yes = co_await asking;
    // A no, or a screen closed while the question was open, ends here before anything is written.
    if (!yes || !self)
        co_return;
    m_completing = true;
    m_complete->setLoading(true);
    QString failure;
    try {
        auto completing = takes.complete(m_id);
        co_await completing;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    // Closing the screen meanwhile does not take the completion back; only the message and the
    // move to the report are skipped.
    if (!self)
        co_return;
    // Both are put back before the outcome is looked at, so the button can be pressed again after
    // a refusal.
    m_completing = false;
    m_complete->setLoading(false);
    // The text doubles as the outcome: it stays empty when complete() returned without throwing.
    if (!failure.isEmpty()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar::show(this, tr(QStringLiteral("Stock take completed successfully"), QStringLiteral("تم إكمال الجرد بنجاح")));
    Router *router = Router::of(this);
    if (!router)
        co_return;
    // Holds its own copy of the id, and router is a local, so the navigation below reads no member
    // of this screen once pop() has taken it off.
    const QHash<QString, QString> params{{QStringLiteral("id"), m_id}};
    // The report takes this screen's place.
    if (router->canPop()) {
        // The order matters: pop() removes this screen and the report then goes on top of what lay
        // beneath. Pushed first, the report itself would be what pop() removes. With nothing
        // beneath there is nothing to pop, so goNamed() is used instead.
        router->pop();
        (void)router->pushNamed(QStringLiteral("stock-take-report"), params);
    } else {
        router->goNamed(QStringLiteral("stock-take-report"), params);
    }
}

QCoro::Task<void> StockTakeCountScreen::cancelStockTake()
{
    QPointer<StockTakeCountScreen> self(this);
    VConfirmOptions options;
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.confirmLabel = tr(QStringLiteral("Confirm"), QStringLiteral("تأكيد"));
    options.destructive = true;
    auto asking = VConfirmDialog::show(
        this, tr(QStringLiteral("Are you sure you want to cancel this stock take?"), QStringLiteral("هل أنت متأكد من إلغاء هذا الجرد؟")),
        tr(QStringLiteral("Cancel Stock Take"), QStringLiteral("إلغاء الجرد")), options);
    const bool yes = co_await asking;
    // Nothing has been written up to here, so answering no leaves the stock take as it was.
    if (!yes || !self)
        co_return;
    QString failure;
    try {
        auto cancelling = m_scope.service<StockTakeRepository>().cancel(m_id);
        co_await cancelling;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    if (!self)
        co_return;
    // A refusal, for instance because the stock take is already completed, is shown and keeps the
    // screen open; only success leads back.
    if (!failure.isEmpty()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar::show(this, tr(QStringLiteral("Stock take cancelled"), QStringLiteral("تم إلغاء الجرد")));
    // Goes back instead of opening the report as completing does; without a router the screen
    // stays, with the message shown.
    if (Router *router = Router::of(this))
        router->back();
}
