#include "features/vouchers/ui/widgets/account_search_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/accounts/data/account_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int rowHeight = 60;
constexpr int badgeRadius = 18;
constexpr int sideInset = 16;

// One account: the code badge in the type's colour, the name, then "code - type" faded.
class AccountRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {240, rowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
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

        const int badgeX = rtl ? box.right() - sideInset - 2 * badgeRadius : box.left() + sideInset;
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

        const int textStart = 2 * badgeRadius + sideInset + 12;
        QRect text = box.adjusted(rtl ? sideInset : textStart, 10, rtl ? -textStart : -sideInset, -10);
        const Qt::Alignment align = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
        QFont titleFont = option.font;
        titleFont.setPixelSize(14);
        titleFont.setWeight(QFont::Medium);
        painter->setFont(titleFont);
        painter->setPen(theme.mode.text);
        const QRect title(text.left(), text.top(), text.width(), text.height() / 2 + 2);
        painter->drawText(
            title, align,
            QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width()));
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

        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(theme.mode.border, 1));
            painter->drawLine(QPointF(box.left() + sideInset, box.bottom() + 0.5),
                              QPointF(box.right() - sideInset, box.bottom() + 0.5));
        }
        painter->restore();
    }
};

QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}
} // namespace

int AccountSearchModel::rowCount(const QModelIndex &parent) const
{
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
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString AccountSearchModel::badgeText(const QString &code)
{
    return code.left(3);
}

QColor AccountSearchModel::typeColor(const QString &type)
{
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

struct AccountSearchSheet::State
{
    explicit State(AppScope &s) : scope(s) {}
    AppScope &scope;
    QStackedWidget *pages = nullptr;
    QWidget *loadingPage = nullptr;
    VEmptyState *empty = nullptr;
    QWidget *emptyPage = nullptr;
    QListView *list = nullptr;
    QLineEdit *input = nullptr;
    AccountSearchModel *model = nullptr;
    std::unique_ptr<QueryWatch> watch;
    quint64 generation = 0;
    bool answered = false;
    bool rtl = false;
};

AccountSearchSheet *AccountSearchSheet::open(QWidget *context, AppScope &scope)
{
    if (!context)
        return nullptr;
    auto *sheet = new AccountSearchSheet(scope, context->window());
    VSheet *host = VSheet::openDraggable(context, sheet, {0.5, 0.75, 0.95});
    connect(host, &VSheet::closed, sheet, &AccountSearchSheet::closed);
    sheet->m_state->input->setFocus(Qt::PopupFocusReason);
    return sheet;
}

AccountSearchSheet::AccountSearchSheet(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<State>(scope))
{
    setObjectName(QStringLiteral("accountSearchSheet"));
    m_state->rtl = ResponsiveContext::isRtl(parent);
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto *title = new VText(tr(u"Select Account"_qs, u"اختر حساب"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    title->setObjectName(QStringLiteral("accountSearchTitle"));
    title->setContentsMargins(sideInset, 0, sideInset, 0);
    column->addWidget(title);

    m_state->input = new QLineEdit(this);
    m_state->input->setObjectName(QStringLiteral("accountSearchInput"));
    m_state->input->setPlaceholderText(tr(u"Search accounts..."_qs, u"بحث في الحسابات..."_qs));
    m_state->input->setClearButtonEnabled(true);
    m_state->input->addAction(VIcon::toIcon(VIcons::search, theme.mode.text2), QLineEdit::LeadingPosition);
    m_state->input->setMinimumHeight(44);
    auto *inputRow = new QVBoxLayout;
    inputRow->setContentsMargins(sideInset, 0, sideInset, 0);
    inputRow->addWidget(m_state->input);
    column->addLayout(inputRow);

    auto *note = new QLabel(
        tr(u"Only leaf accounts can receive transactions"_qs, u"فقط الحسابات الفرعية يمكنها استقبال القيود"_qs), this);
    note->setObjectName(QStringLiteral("accountSearchNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setContentsMargins(sideInset, 0, sideInset, 0);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-style: italic;")
                            .arg(AppColors::withOpacity(theme.mode.text, 0.5).name(QColor::HexArgb)));
    column->addWidget(note);

    m_state->pages = new QStackedWidget(this);
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("accountSearchLoading"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    m_state->loadingPage = centred(spinner, m_state->pages);
    m_state->pages->addWidget(m_state->loadingPage);

    m_state->empty = new VEmptyState(tr(u"No accounts found"_qs, u"لا توجد حسابات"_qs));
    m_state->empty->setObjectName(QStringLiteral("accountSearchEmpty"));
    m_state->empty->setIcon(VIcon::toIcon(VIcons::user, AppColors::withOpacity(theme.mode.text, 0.3)));
    m_state->empty->setCompact(true);
    m_state->emptyPage = centred(m_state->empty, m_state->pages);
    m_state->pages->addWidget(m_state->emptyPage);

    m_state->model = new AccountSearchModel(this);
    m_state->list = new QListView(m_state->pages);
    m_state->list->setObjectName(QStringLiteral("accountSearchList"));
    m_state->list->setModel(m_state->model);
    m_state->list->setItemDelegate(new AccountRowDelegate(m_state->list));
    m_state->list->setFrameShape(QFrame::NoFrame);
    m_state->list->setUniformItemSizes(true);
    m_state->list->setMouseTracking(true);
    m_state->list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_state->list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_state->list->setSelectionMode(QAbstractItemView::NoSelection);
    m_state->list->viewport()->setAutoFillBackground(false);
    m_state->pages->addWidget(m_state->list);
    column->addWidget(m_state->pages, 1);

    connect(m_state->list, &QListView::clicked, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    connect(m_state->input, &QLineEdit::textChanged, this, &AccountSearchSheet::search);
    search(QString());
}

AccountSearchSheet::~AccountSearchSheet() = default;

void AccountSearchSheet::search(const QString &text)
{
    const quint64 generation = ++m_state->generation;
    const bool rtl = m_state->rtl;
    auto apply = [this, generation, rtl](const std::vector<Account> &accounts) {
        // An answer to an older search comes too late to show.
        if (generation != m_state->generation)
            return;
        std::vector<AccountSearchModel::Row> rows;
        rows.reserve(accounts.size());
        for (const Account &account : accounts) {
            if (account.isParent)
                continue;
            const QString name = rtl && account.nameAr && !account.nameAr->isEmpty() ? *account.nameAr : account.name;
            rows.push_back({{account.id, name, account.code}, account.type});
        }
        m_state->answered = true;
        m_state->model->setRows(std::move(rows));
        m_state->pages->setCurrentWidget(m_state->model->rowCount() ? static_cast<QWidget *>(m_state->list)
                                                                    : m_state->emptyPage);
    };
    auto failed = [this, generation](const QString &) {
        if (generation != m_state->generation)
            return;
        m_state->answered = true;
        m_state->model->setRows({});
        m_state->pages->setCurrentWidget(m_state->emptyPage);
    };
    // The previous search's watch goes first, so its late answer cannot arrive at all.
    m_state->watch.reset();
    m_state->watch = m_state->scope.service<AccountRepository>().watchAll(
        text.isEmpty() ? std::nullopt : std::optional<QString>(text), apply, failed);
}

int AccountSearchSheet::rowCount() const
{
    return m_state->model->rowCount();
}

void AccountSearchSheet::pickRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const AccountSelection selection = m_state->model->rows().at(std::size_t(row)).selection;
    emit picked(selection);
    VSheet::closeHolding(this);
}

QAbstractItemView *AccountSearchSheet::list() const
{
    return m_state->list;
}

AccountSearchModel *AccountSearchSheet::model() const
{
    return m_state->model;
}

QLineEdit *AccountSearchSheet::searchInput() const
{
    return m_state->input;
}

bool AccountSearchSheet::isLoading() const
{
    return !m_state->answered;
}

VEmptyState *AccountSearchSheet::emptyState() const
{
    return m_state->empty;
}
