/*
 * Draws the customer chooser of checkout and carries each choice into CheckoutSelections, which
 * holds the chosen id and name. Typing in the search field restarts a watch on the customer
 * search; its answers go into the model and switch the stack between loading, error, empty and
 * list pages. A tap on a row, on the walk-in tile or on the clear button goes through choose(),
 * which writes only to the selections. Their change signals then run showSelection(), the one
 * place that brings header, tile and list marks up to date. Rows and walk-in tile share
 * paintTile(), so they look alike.
 */
#include "features/pos/ui/widgets/customer_picker.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "features/pos/providers/checkout_provider.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Used for the list rows, the walk-in tile and the page height worked out in showRows(), so these
// three stay in step.
constexpr int tileHeight = 52;
constexpr int listMaxHeight = 200;
constexpr int iconSize = 20;
constexpr int side = 12;

// One row of the picker: the icon, the title with an optional second line under it, and a check
// mark at the end of the chosen row, which also gets a light tint of the primary colour.
void paintTile(QPainter &painter, const QRect &box, const QWidget *context, const QString &title,
               const QString &subtitle, bool chosen, bool rtl)
{
    const AppTheme &theme = AppTheme::of(context);
    const QColor primary = theme.colorScheme.primary;
    // The list hands the same painter to row after row; without the save and restore, one row's
    // pen, brush, font and render hint would leak into the next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (chosen) {
        QColor tint = primary;
        tint.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // One pixel is left free above and below, so the tint doesn't touch the neighbouring rows.
        painter.drawRoundedRect(box.adjusted(0, 1, 0, -1), 8, 8);
    }
    // Laid out left to right, then mirrored for a right-to-left row.
    const auto placed = [&](const QRect &r) {
        // Reflects a box about the middle of the row and keeps its width. In a row spanning x 0 to
        // 299, the icon at 12 to 31 moves to left 0 + 299 - 31 = 268, so it ends at 287 and keeps
        // its 12 pixel margin on the other side.
        return rtl ? QRect(box.left() + box.right() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    // Centres the icon by height: (52 - 20) / 2 puts it 16 pixels below the row's top. The check
    // mark uses the same top.
    const int iconTop = box.top() + (box.height() - iconSize) / 2;
    // Icons are rendered at the device's own pixel ratio, so they stay sharp on scaled screens.
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(placed(QRect(box.left() + side, iconTop, iconSize, iconSize)),
                       VIcon::toPixmap(VIcons::user, iconSize, chosen ? primary : theme.mode.text2, ratio));
    // Starts with no width; setRight() below stretches it while the left edge stays. In a row
    // spanning 0 to 299 the text runs from 44 to 287, or to 259 when chosen, which leaves room for
    // the check mark and an 8 pixel gap. Mirroring has to wait until both edges are set.
    QRect text(box.left() + side + iconSize + 12, box.top() + 6, 0, box.height() - 12);
    text.setRight(box.right() - side - (chosen ? iconSize + 8 : 0));
    text = placed(text);
    if (chosen)
        painter.drawPixmap(placed(QRect(box.right() - side - iconSize, iconTop, iconSize, iconSize)),
                           VIcon::toPixmap(VIcons::check, iconSize, primary, ratio));
    // Absolute: the painter of a right-to-left widget would mirror a relative alignment once more.
    const Qt::Alignment along = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QFont titleFont = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).font();
    if (chosen)
        titleFont.setWeight(QFont::DemiBold);
    const QFont subtitleFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    // A lone title is centred over the full text height; with a subtitle each line gets one half.
    // Of the 40 pixels in a 52 pixel row, the title takes the upper 20 and the subtitle the lower
    // 20.
    const QRect titleBox = subtitle.isEmpty() ? text : text.adjusted(0, 0, 0, -text.height() / 2);
    painter.setFont(titleFont);
    painter.setPen(chosen ? primary : theme.mode.text);
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    DataText::draw(painter, titleBox, along, title, direction, Qt::ElideRight);
    if (!subtitle.isEmpty()) {
        painter.setFont(subtitleFont);
        painter.setPen(theme.mode.text2);
        const QRect subtitleBox = text.adjusted(0, text.height() / 2, 0, 0);
        DataText::draw(painter, subtitleBox, along, subtitle, direction, Qt::ElideRight);
    }
    painter.restore();
}

// Paints model rows through paintTile(), so a row needs no widget of its own however long the list
// is.
class CustomerRowDelegate : public QStyledItemDelegate
{
public:
    // The theme is read from the picker: the list's own palette is transparent, so it tells
    // nothing of the brightness.
    CustomerRowDelegate(const QWidget *themeSource, QObject *parent)
        : QStyledItemDelegate(parent), m_themeSource(themeSource)
    {
    }

    // The height has to stay the same for each index: the list is told its rows are uniform, and
    // showRows() multiplies the row count by this height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), tileHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The roles are an agreement with Model::data(): display for the name, UserRole for the
        // phone, UserRole + 1 for the chosen flag. A change there must be made here too.
        paintTile(*painter, option.rect, m_themeSource, index.data(Qt::DisplayRole).toString(),
                  index.data(Qt::UserRole).toString(), index.data(Qt::UserRole + 1).toBool(),
                  option.direction == Qt::RightToLeft);
    }

private:
    // Not owned. It points to the picker, an ancestor of the list that owns this delegate.
    const QWidget *m_themeSource;
};
} // namespace

// Holds the found contacts and the chosen id side by side. Keeping the id rather than a row number
// lets the mark survive a new search: if the chosen contact moves from row 5 to row 0, row 0 gets
// the check mark, and if it isn't found, no row does.
class CustomerPicker::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Contact> rows)
    {
        // A full reset, since a new result may share nothing with the old one. Indexes and
        // references into the old rows are void afterwards.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void setChosen(std::optional<QString> id)
    {
        m_chosen = std::move(id);
        // The old and the new choice may sit in different rows, so the whole range is announced.
        // An empty model has no first or last index to name, hence the test.
        if (!m_rows.empty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    const std::vector<Contact> &rows() const { return m_rows; }

    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const Contact &contact = m_rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return contact.name;
        // A contact without a phone gives an empty string, which paintTile() takes as no second
        // line, so the name is centred alone.
        if (role == Qt::UserRole)
            return contact.phone.value_or(QString());
        // With no choice the optional is empty and equals no id, so no row is marked while the
        // walk-in tile is.
        if (role == Qt::UserRole + 1)
            return m_chosen == contact.id;
        return {};
    }

private:
    std::vector<Contact> m_rows;
    std::optional<QString> m_chosen;
};

// The walk-in row, drawn as the list draws its rows.
class CustomerPicker::Tile : public QWidget
{
public:
    Tile(QString title, QWidget *parent) : QWidget(parent), m_title(std::move(title))
    {
        setFixedHeight(tileHeight);
        setCursor(Qt::PointingHandCursor);
    }
    // Changes only the look. Whether the walk-in customer is chosen is decided in showSelection(),
    // and a tap doesn't call this directly.
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTile(painter, rect(), this, m_title, {}, m_chosen, layoutDirection() == Qt::RightToLeft);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the tile, so dragging off before letting go
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    QString m_title;
    bool m_chosen = false;
};

CustomerPicker::CustomerPicker(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_selections(scope.service<CheckoutSelections>()), m_header(new QWidget(this)),
      m_name(new QLabel(m_header)), m_arrow(new VIcon(VIcons::arrowDown, 18, m_header)),
      m_clear(new QToolButton(m_header)), m_body(new QWidget(this)), m_searchField(new QLineEdit(m_body)),
      m_walkIn(nullptr), m_pages(new QStackedWidget(m_body)), m_loading(new QProgressBar(m_pages)),
      m_error(new QLabel(m_pages)), m_empty(new QLabel(m_pages)), m_list(new QListView(m_pages)),
      m_model(new Model(this))
{
    setObjectName(QStringLiteral("customerPicker"));
    // Captions made with this helper are picked once, at construction; the customer name in the
    // header is picked again on each showSelection().
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_header->setObjectName(QStringLiteral("customerPickerHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setMinimumHeight(44);
    // The header is a plain widget without a click signal, so eventFilter() watches its mouse
    // releases. The clear button handles left clicks on itself, so clearing doesn't also toggle
    // the list.
    m_header->installEventFilter(this);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(4, 4, 4, 4);
    headerRow->setSpacing(8);
    headerRow->addWidget(new VIcon(VIcons::user, 18, m_header));
    auto *caption = new QLabel(tr(u"Select Customer"_qs, u"اختر عميل"_qs), m_header);
    caption->setObjectName(QStringLiteral("customerPickerCaption"));
    caption->setFont(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font());
    headerRow->addWidget(caption);
    headerRow->addStretch(1);
    m_name->setObjectName(QStringLiteral("customerPickerName"));
    // Customer names are data: as plain text, a name holding markup characters is shown as typed
    // rather than rendered.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font());
    headerRow->addWidget(m_name);
    m_arrow->setObjectName(QStringLiteral("customerPickerArrow"));
    headerRow->addWidget(m_arrow);
    m_clear->setObjectName(QStringLiteral("customerPickerClear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(VIcon::toIcon(VIcons::close, theme.colorScheme.error));
    m_clear->setIconSize({18, 18});
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(tr(u"Walk-in Customer"_qs, u"عميل عابر"_qs));
    connect(m_clear, &QToolButton::clicked, this, [this] { choose(std::nullopt, false); });
    headerRow->addWidget(m_clear);
    column->addWidget(m_header);

    m_body->setObjectName(QStringLiteral("customerPickerBody"));
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(4);
    m_searchField->setObjectName(QStringLiteral("customerPickerSearch"));
    m_searchField->setMaxLength(SearchText::maxLength);
    m_searchField->setPlaceholderText(tr(u"Search"_qs, u"بحث"_qs));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(40);
    m_searchField->addAction(VIcon::toIcon(VIcons::search, theme.mode.text2), QLineEdit::LeadingPosition);
    // Fires for each edit, including the field's own clear button. m_search has to be stored first
    // because watch() takes the text from there.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        watch();
    });
    bodyColumn->addWidget(m_searchField);

    // Made here rather than in the initialiser list, so the pointer is null until now;
    // showSelection() uses it and must not run earlier.
    m_walkIn = new Tile(tr(u"Walk-in Customer"_qs, u"عميل عابر"_qs), m_body);
    m_walkIn->setObjectName(QStringLiteral("customerPickerWalkIn"));
    m_walkIn->onTap = [this] { choose(std::nullopt, true); };
    bodyColumn->addWidget(m_walkIn);

    m_loading->setObjectName(QStringLiteral("customerPickerLoading"));
    // An empty range turns the bar into a busy indicator, as the search has no measurable
    // progress.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(4);
    m_pages->addWidget(m_loading);
    m_error->setObjectName(QStringLiteral("customerPickerError"));
    m_error->setText(tr(u"Error"_qs, u"خطأ"_qs));
    m_error->setAlignment(Qt::AlignCenter);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, theme.colorScheme.error);
    m_error->setPalette(errorPalette);
    m_pages->addWidget(m_error);
    m_empty->setObjectName(QStringLiteral("customerPickerEmpty"));
    m_empty->setText(tr(u"No customers found"_qs, u"لا يوجد عملاء"_qs));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font());
    QPalette faded = m_empty->palette();
    faded.setColor(QPalette::WindowText, theme.mode.text2);
    m_empty->setPalette(faded);
    m_pages->addWidget(m_empty);
    m_list->setObjectName(QStringLiteral("customerPickerList"));
    m_list->setModel(m_model);
    // The view doesn't take ownership of a delegate; the list as its parent is what frees it.
    m_list->setItemDelegate(new CustomerRowDelegate(this, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and reuse the size for the rest, which holds because
    // sizeHint() gives a fixed height.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows sit on the checkout's own surface, as the walk-in row does.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // choose() takes its contact by value, so it works on a copy and stays valid even if the
    // model's rows are replaced during the call.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < int(m_model->rows().size()))
            choose(m_model->rows()[std::size_t(index.row())], true);
    });
    m_pages->addWidget(m_list);
    bodyColumn->addWidget(m_pages);
    column->addWidget(m_body);
    // Starts closed, in line with m_open being false. The search below starts all the same, so the
    // first opening needn't wait for a tap to begin loading.
    m_body->setVisible(false);

    // Both signals lead to the same complete refresh, so it doesn't matter which value changes
    // first or whether only one does.
    connect(&m_selections, &CheckoutSelections::selectedCustomerIdChanged, this, &CustomerPicker::showSelection);
    connect(&m_selections, &CheckoutSelections::selectedCustomerNameChanged, this, &CustomerPicker::showSelection);
    // Needs the tile and the model in place. It also picks up a choice made before this picker
    // existed.
    showSelection();
    watch();
}

// Defined here because the header only forward-declares QueryWatch, and the unique_ptr needs the
// full type to delete it. As a member, the watch goes before the base class deletes the child
// widgets that its callbacks use.
CustomerPicker::~CustomerPicker() = default;

// A reference into the model, good until the next result or failure replaces the rows.
const std::vector<Contact> &CustomerPicker::listed() const
{
    return m_model->rows();
}

// In the coordinates of the list's viewport, so it shifts with scrolling. A row outside the list
// gives an empty rectangle.
QRect CustomerPicker::rowRect(int row) const
{
    return m_list->visualRect(m_model->index(row));
}

bool CustomerPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Releases on the header end here whatever the button; only a left release inside its bounds
    // toggles the list.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()))
            toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerPicker::toggle()
{
    setOpen(!m_open);
}

// Stores the flag before showSelection(), which reads it to pick the arrow's direction. The search
// text and its watch are left alone, so reopening shows the same search.
void CustomerPicker::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open);
    showSelection();
}

// Starts the search for m_search afresh. The model keeps its former rows until an answer comes, so
// listed() may still return them while the loading page shows.
void CustomerPicker::watch()
{
    // The loading page goes up before the new watch starts; set afterwards, it could cover an
    // answer delivered during the call.
    m_pages->setCurrentWidget(m_loading);
    m_pages->setFixedHeight(24);
    // The old watch goes first: a list for an older search must never land after a newer one.
    m_watch.reset();
    m_watch = watchCustomerSearch(
        m_scope, m_search, [this](const std::vector<Contact> &rows) { showRows(rows); },
        [this](const QString &) { showFailure(); });
}

// Each delivery replaces the whole list, so it can run many times for one search text.
void CustomerPicker::showRows(const std::vector<Contact> &rows)
{
    // Done before the empty test, so an empty result also clears the former rows.
    m_model->setRows(rows);
    if (rows.empty()) {
        m_pages->setCurrentWidget(m_empty);
        m_pages->setFixedHeight(32);
        return;
    }
    // For the height set next, 3 rows give 3 * 52 = 156 pixels, while 4 rows would need 208 and
    // are held at 200, with the rest reached by scrolling. The product is worked out in 64 bits,
    // so a very long list can't overflow before the cap applies.
    m_pages->setCurrentWidget(m_list);
    // As tall as its rows, up to the box; only the rows in view are drawn.
    m_pages->setFixedHeight(int(std::min<qint64>(qint64(rows.size()) * tileHeight, listMaxHeight)));
}

// Empties the model too, so listed() doesn't offer rows that are no longer on screen. The user
// sees a fixed text, not the reported message.
void CustomerPicker::showFailure()
{
    m_model->setRows({});
    m_pages->setCurrentWidget(m_error);
    m_pages->setFixedHeight(32);
}

// An empty contact means the walk-in customer. No widget is touched for the choice itself; the
// header and marks follow from the selections' signals.
void CustomerPicker::choose(std::optional<Contact> contact, bool closeList)
{
    // Both together: the placement must never read one contact's id with another's name.
    if (contact) {
        m_selections.setSelectedCustomerId(contact->id);
        m_selections.setSelectedCustomerName(contact->name);
    } else {
        // Walk-in is stored as the absence of both values, which is how showSelection() recognises
        // it.
        m_selections.setSelectedCustomerId(std::nullopt);
        m_selections.setSelectedCustomerName(std::nullopt);
    }
    // The clear mark in the header leaves the list as it was; a choice in the list closes it.
    if (closeList)
        setOpen(false);
}

void CustomerPicker::showSelection()
{
    const AppTheme &theme = AppTheme::of(this);
    const std::optional<QString> &id = m_selections.selectedCustomerId();
    const std::optional<QString> &name = m_selections.selectedCustomerName();
    // The name decides the header's text and colour, while the id decides the marks below. Without
    // a name the walk-in wording is shown in the muted colour.
    m_name->setText(name ? *name : ResponsiveContext::localized(this, u"Walk-in Customer"_qs, u"عميل عابر"_qs));
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, name ? theme.colorScheme.primary : theme.mode.text2);
    m_name->setPalette(palette);
    // Arrow and clear button take turns in the header: the arrow for a walk-in sale, the button
    // once a customer is chosen. The header still toggles the list when the arrow is hidden.
    m_arrow->setVisible(!id);
    m_arrow->setIcon(m_open ? VIcons::arrowUp : VIcons::arrowDown);
    m_clear->setVisible(id.has_value());
    // The tile and the list get the same id, so the check mark is on the tile or on a matching
    // row, not on both.
    m_walkIn->setChosen(!id);
    m_model->setChosen(id);
}
