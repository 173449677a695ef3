/*
 * Shows a searchable list of posting accounts in a draggable sheet and hands the tapped one back
 * through a signal. A change of the search text starts a new repository watch; its answer is
 * stripped of parent accounts, turned into rows and swapped into the model, from which the row
 * delegate reads name, code and type through roles. A counter ties an answer to the search that
 * asked for it. The layout direction is read once at construction and decides which name a row
 * carries, while painting takes its direction from the view.
 */
#include "features/vouchers/ui/widgets/account_search_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/accounts/data/account_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int accountRowHeight = 60;
constexpr int badgeRadius = 18;

// One account: the code badge in the type's colour, the name, then "code - type" faded.
class AccountRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {240, accountRowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option may come without a widget; the light theme then stands in, so painting never
        // depends on a view.
        const auto *view = qobject_cast<const QWidget *>(option.widget);
        const AppTheme &theme = view ? AppTheme::of(view) : AppTheme::of(Brightness::Light);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(box, AppColors::withOpacity(theme.mode.text, 0.05));
        const bool rtl = option.direction == Qt::RightToLeft;
        const QString type = index.data(AccountSearchModel::typeRole).toString();
        const QString code = index.data(AccountSearchModel::codeRole).toString();
        const QColor tint = AccountSearchModel::typeColor(type);

        // The frame's margin keeps the badge and the text off the sheet's edges.
        const int badgeX = rtl ? box.right() - 2 * badgeRadius : box.left();
        // The +1 makes up for QRect::center() rounding down: in a 60 high row starting at 0 the
        // centre is 29, so the badge spans 12 to 48 with 12 free on both sides.
        const QRectF badge(badgeX, box.center().y() - badgeRadius + 1, 2 * badgeRadius, 2 * badgeRadius);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withOpacity(tint, 0.15));
        painter->drawEllipse(badge);
        QFont badgeFont = option.font;
        badgeFont.setPixelSize(11);
        badgeFont.setBold(true);
        painter->setFont(badgeFont);
        painter->setPen(tint);
        painter->drawText(badge, Qt::AlignCenter, AccountSearchModel::badgeText(code));

        // Text begins 48 in from the badge's side, 36 of badge and 12 of gap. With 10 cut at top
        // and bottom, a 60 high row leaves 40: 22 for the title and 18 for the subtitle.
        const int textStart = 2 * badgeRadius + 12;
        QRect text = box.adjusted(rtl ? 0 : textStart, 10, rtl ? -textStart : 0, -10);
        // AlignAbsolute stops Qt from swapping left and right again in a right-to-left layout,
        // since the side is already chosen here.
        const Qt::Alignment align = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
        QFont titleFont = option.font;
        titleFont.setPixelSize(14);
        titleFont.setWeight(QFont::Medium);
        painter->setFont(titleFont);
        painter->setPen(theme.mode.text);
        const QRect title(text.left(), text.top(), text.width(), text.height() / 2 + 2);
        DataText::draw(*painter, title, align, index.data(Qt::DisplayRole).toString(), option.direction,
                       Qt::ElideRight);
        QFont smallFont = option.font;
        smallFont.setPixelSize(12);
        painter->setFont(smallFont);
        painter->setPen(AppColors::withOpacity(theme.mode.text, 0.5));
        const QRect subtitle(text.left(), title.bottom(), text.width(), text.height() - title.height());
        // "1101 - asset" reads the same in both directions: the code stays first.
        QTextOption line(align);
        line.setTextDirection(Qt::LeftToRight);
        painter->drawText(subtitle,
                          QFontMetrics(smallFont).elidedText(code + u" - "_qs + type, Qt::ElideRight, subtitle.width()),
                          line);

        // The last row gets no divider. The half pixel offset centres the 1 wide line on the row's
        // bottom pixels, so antialiasing does not smear it over two.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(theme.mode.border, 1));
            painter->drawLine(QPointF(box.left(), box.bottom() + 0.5), QPointF(box.right(), box.bottom() + 0.5));
        }
        // The view paints its rows with one painter, so the fonts, pens and brush set above must
        // not leak into the next row.
        painter->restore();
    }
};

} // namespace

int AccountSearchModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent reports none, as Qt expects of a flat model.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AccountSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.selection.name;
    case codeRole:
        return row.selection.code;
    case typeRole:
        return row.type;
    case idRole:
        return row.selection.id;
    default:
        return {};
    }
}

void AccountSearchModel::setRows(std::vector<Row> rows)
{
    // The reset brackets the swap so that views drop their old indexes and read the row count
    // anew; changing m_rows outside it would leave them pointing at rows that may be gone.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString AccountSearchModel::badgeText(const QString &code)
{
    // "1101" gives "110", "12" stays "12" and an empty code gives an empty badge.
    return code.left(3);
}

QColor AccountSearchModel::typeColor(const QString &type)
{
    // The comparison is exact and case sensitive, so "Asset" would fall through to the last
    // colour. fromRgb ignores the alpha bits, which makes these six-digit values opaque.
    if (type == u"asset")
        return QColor::fromRgb(0x3B82F6);
    if (type == u"liability")
        return QColor::fromRgb(0xEF4444);
    if (type == u"equity")
        return QColor::fromRgb(0x8B5CF6);
    if (type == u"revenue")
        return QColor::fromRgb(0x22C55E);
    if (type == u"expense")
        return QColor::fromRgb(0xF59E0B);
    return QColor::fromRgb(0x64748B);
}

AccountSearchSheet *AccountSearchSheet::open(QWidget *context, AppScope &scope)
{
    if (!context)
        return nullptr;
    // The window is passed as parent because the constructor reads language, direction and theme
    // from it, before the sheet has been given to its host.
    auto *sheet = new AccountSearchSheet(scope, context->window());
    VSheet *host = VSheet::openDraggable(context, sheet, {0.5, 0.75, 0.95});
    // The host's closing is passed on, so a caller needs to connect to the sheet alone.
    connect(host, &VSheet::closed, sheet, &AccountSearchSheet::closed);
    sheet->searchField()->setFocus(Qt::PopupFocusReason);
    return sheet;
}

AccountSearchSheet::AccountSearchSheet(AppScope &scope, QWidget *parent)
    : VPickerFrame(
          {.namePrefix = u"accountSearch"_qs,
           .title = ResponsiveContext::localized(parent, u"Select Account"_qs, u"اختر حساب"_qs),
           .titleWeight = 0,
           .searchable = true,
           .searchHint = ResponsiveContext::localized(parent, u"Search accounts..."_qs, u"بحث في الحسابات..."_qs),
           .spacing = 8},
          parent),
      m_scope(scope), m_rtl(ResponsiveContext::isRtl(parent)), m_model(new AccountSearchModel(this))
{
    setObjectName(QStringLiteral("accountSearchSheet"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(parent);
    searchField()->setObjectName(QStringLiteral("accountSearchInput"));

    auto *note = new QLabel(
        tr(u"Only leaf accounts can receive transactions"_qs, u"فقط الحسابات الفرعية يمكنها استقبال القيود"_qs), this);
    note->setObjectName(QStringLiteral("accountSearchNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    // HexArgb keeps the alpha in the colour string; the plain name() would drop it and show the
    // note at full strength.
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-style: italic;")
                            .arg(AppColors::withOpacity(theme.mode.text, 0.5).name(QColor::HexArgb)));
    addAboveList(note);

    m_empty = new VEmptyState(tr(u"No accounts found"_qs, u"لا توجد حسابات"_qs));
    m_empty->setObjectName(QStringLiteral("accountSearchEmpty"));
    m_empty->setIcon(VIcon::toIcon(VIcons::user, AppColors::withOpacity(theme.mode.text, 0.3)));
    m_empty->setCompact(true);
    setEmptyWidget(m_empty);

    setRowModel(m_model);
    // Parented to the list, the delegate is deleted along with it.
    setRowDelegate(new AccountRowDelegate(list()));
    list()->setSelectionMode(QAbstractItemView::NoSelection);
    connect(this, &VPickerFrame::searchChanged, this, &AccountSearchSheet::search);
    // Loading is set only here, not in search(), which is why later searches leave the previous
    // rows on screen while they wait.
    setLoading();
    // The search field has not changed yet, so nothing would ask for the first list without this
    // call.
    search(QString());
}

// Defined here rather than in the header, where QueryWatch is only declared and the unique_ptr
// could not delete it.
AccountSearchSheet::~AccountSearchSheet() = default;

void AccountSearchSheet::search(const QString &text)
{
    // Opening takes generation 1, so typing "1" and then "11" makes 2 and 3; an answer carrying 2
    // then no longer matches and is ignored. Repeated answers from the current watch still pass.
    const quint64 generation = ++m_generation;
    const bool rtl = m_rtl;
    auto apply = [this, generation, rtl](const std::vector<Account> &accounts) {
        // An answer to an older search comes too late to show.
        if (generation != m_generation)
            return;
        std::vector<AccountSearchModel::Row> rows;
        rows.reserve(accounts.size());
        for (const Account &account : accounts) {
            // Parent accounts are dropped here, after the query, so the list can be shorter than
            // the answer, or empty when only parents matched.
            if (account.isParent)
                continue;
            // A missing or empty Arabic name falls back to the default one, so that alone never
            // leaves a row blank.
            const QString name = rtl && account.nameAr && !account.nameAr->isEmpty() ? *account.nameAr : account.name;
            rows.push_back({{account.id, name, account.code}, account.type});
        }
        m_model->setRows(std::move(rows));
    };
    // A failure of the current search empties the list, so rows that belong to an earlier text do
    // not stay on offer. The message itself is not used.
    auto failed = [this, generation](const QString &) {
        if (generation != m_generation)
            return;
        m_model->setRows({});
    };
    // The previous search's watch goes first, so its late answer cannot arrive at all.
    m_watch.reset();
    // The watch is held in a member because it has to outlast this call. An empty text is passed
    // as no filter at all.
    m_watch = m_scope.service<AccountRepository>().watchAll(
        text.isEmpty() ? std::nullopt : std::optional<QString>(text), apply, failed);
}

void AccountSearchSheet::choose(int row)
{
    // Copied before the signal goes out, so a slot that causes the rows to be replaced cannot pull
    // the selection away. at() throws on a row outside the list.
    const AccountSelection selection = m_model->rows().at(std::size_t(row)).selection;
    emit picked(selection);
}
