#include "features/vouchers/ui/widgets/contact_picker_sheet.h"

#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/contacts/data/contact_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QAbstractListModel>
#include <QCoroFuture>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int pickerRowHeight = 60;
constexpr int avatarSize = 36;

QString initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_qs : trimmed.left(1).toUpper();
}

// One contact a row: a round avatar with the name's first letter, the name, and the phone under
// it when there is one; a hairline between rows.
class ContactRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), pickerRowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QWidget *>(parent());
        const AppTheme &theme = AppTheme::of(view);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(box, theme.mode.sunken);

        const int side = 16;
        const QRect avatar(rtl ? box.right() - side - avatarSize : box.left() + side,
                           box.top() + (box.height() - avatarSize) / 2, avatarSize, avatarSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.colorScheme.primaryContainer);
        painter->drawEllipse(avatar);
        painter->setPen(theme.colorScheme.onPrimaryContainer);
        painter->setFont(AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).font());
        painter->drawText(avatar, Qt::AlignCenter, initialOf(index.data(Qt::DisplayRole).toString()));

        QRect text = box.adjusted(side + avatarSize + 12, 8, -side, -8);
        if (rtl)
            text = box.adjusted(side, 8, -(side + avatarSize + 12), -8);
        const Qt::Alignment along = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
        const QString phone = index.data(Qt::UserRole).toString();
        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).font();
        const QFont phoneFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        const QRect nameBox = phone.isEmpty() ? text : text.adjusted(0, 0, 0, -text.height() / 2);
        painter->setFont(nameFont);
        painter->setPen(theme.mode.text);
        painter->drawText(
            nameBox, along | Qt::TextSingleLine,
            QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameBox.width()));
        if (!phone.isEmpty()) {
            const QRect phoneBox = text.adjusted(0, text.height() / 2, 0, 0);
            painter->setFont(phoneFont);
            painter->setPen(theme.mode.text2);
            painter->drawText(phoneBox, along | Qt::TextSingleLine, phone);
        }
        painter->setPen(QPen(theme.mode.border, 1));
        painter->drawLine(box.bottomLeft() + QPoint(side, 0), box.bottomRight() - QPoint(side, 0));
        painter->restore();
    }
};
} // namespace

class ContactPickerSheet::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Contact> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Contact> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const Contact &contact = m_rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return contact.name;
        if (role == Qt::UserRole)
            return contact.phone.value_or(QString());
        return {};
    }

private:
    std::vector<Contact> m_rows;
};

ContactPickerSheet *ContactPickerSheet::open(QWidget *context, ContactRepository &contacts, ContactPickerKind kind)
{
    if (!context)
        return nullptr;
    auto *sheet = new ContactPickerSheet(contacts, kind, context->window());
    VSheet *host = VSheet::openDraggable(context, sheet, {0.4, 0.6, 0.9});
    connect(host, &VSheet::closed, sheet, &ContactPickerSheet::closed);
    return sheet;
}

QCoro::Task<std::optional<Contact>> ContactPickerSheet::pick(QWidget *context, ContactRepository &contacts,
                                                             ContactPickerKind kind)
{
    ContactPickerSheet *sheet = open(context, contacts, kind);
    if (!sheet)
        co_return std::nullopt;
    // The promise outlives the sheet, so the answer comes even when the window goes first.
    auto promise = std::make_shared<QPromise<std::optional<Contact>>>();
    promise->start();
    auto answer = [promise](std::optional<Contact> contact) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(contact));
        promise->finish();
    };
    connect(sheet, &ContactPickerSheet::picked, sheet, [answer](const Contact &contact) { answer(contact); });
    connect(sheet, &ContactPickerSheet::closed, sheet, [answer] { answer(std::nullopt); });
    connect(sheet, &QObject::destroyed, [answer] { answer(std::nullopt); });
    const QFuture<std::optional<Contact>> picked = promise->future();
    co_return co_await picked;
}

ContactPickerSheet::ContactPickerSheet(ContactRepository &contacts, ContactPickerKind kind, QWidget *parent)
    : QWidget(parent), m_contacts(contacts), m_kind(kind), m_searchField(new QLineEdit(this)),
      m_pages(new QStackedWidget(this)), m_spinner(new QWidget(m_pages)), m_list(new QListView(m_pages)),
      m_empty(new QLabel(m_pages)), m_model(new Model(this))
{
    const bool customers = kind == ContactPickerKind::customers;
    setObjectName(customers ? QStringLiteral("customerPickerSheet") : QStringLiteral("supplierPickerSheet"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 8);
    column->setSpacing(12);

    auto *title =
        new VText(customers ? tr(u"Select Customer"_qs, u"اختر عميل"_qs) : tr(u"Select Supplier"_qs, u"اختر مورد"_qs),
                  AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    title->setObjectName(QStringLiteral("contactPickerTitle"));
    column->addWidget(title);

    m_searchField->setObjectName(QStringLiteral("contactPickerSearch"));
    m_searchField->setPlaceholderText(tr(u"Search"_qs, u"بحث"_qs));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(44);
    m_searchField->addAction(VIcon::toIcon(VIcons::search, AppTheme::of(parent).mode.text2),
                             QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        watch();
    });
    column->addWidget(m_searchField);

    auto *spinnerColumn = new QVBoxLayout(m_spinner);
    auto *spinner = new QProgressBar(m_spinner);
    spinner->setObjectName(QStringLiteral("contactPickerLoading"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(m_spinner);

    m_list->setObjectName(QStringLiteral("contactPickerList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ContactRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { pickRow(index.row()); });
    m_pages->addWidget(m_list);

    m_empty->setObjectName(QStringLiteral("contactPickerEmpty"));
    m_emptyText = customers ? tr(u"No customers found"_qs, u"لا يوجد عملاء"_qs)
                            : tr(u"No suppliers found"_qs, u"لا يوجد موردون"_qs);
    m_empty->setText(m_emptyText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    m_pages->addWidget(m_empty);
    column->addWidget(m_pages, 1);

    watch();
}

ContactPickerSheet::~ContactPickerSheet() = default;

void ContactPickerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_searchField->setFocus();
}

void ContactPickerSheet::watch()
{
    m_loading = true;
    m_pages->setCurrentWidget(m_spinner);
    // The old watch goes first: a list for an older search must never land after a newer one.
    m_watch.reset();
    const std::optional<QString> search = m_search.isEmpty() ? std::nullopt : std::optional<QString>(m_search);
    const QString type = m_kind == ContactPickerKind::customers ? u"customer"_qs : u"supplier"_qs;
    m_watch = m_contacts.watchAll(
        search, type, [this](const std::vector<Contact> &rows) { showRows(rows); },
        [this](const QString &error) { showFailure(error); });
}

void ContactPickerSheet::showFailure(const QString &error)
{
    // The spinner stops and the reason is shown where the list would be; the search stays, and
    // typing again asks again.
    m_loading = false;
    m_model->setRows({});
    m_empty->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + error);
    m_pages->setCurrentWidget(m_empty);
}

void ContactPickerSheet::showRows(const std::vector<Contact> &rows)
{
    m_loading = false;
    m_empty->setText(m_emptyText);
    m_model->setRows(rows);
    m_pages->setCurrentWidget(rows.empty() ? static_cast<QWidget *>(m_empty) : m_list);
}

int ContactPickerSheet::rowCount() const
{
    return m_model->rowCount();
}

const Contact &ContactPickerSheet::contactAt(int row) const
{
    return m_model->rows().at(std::size_t(row));
}

void ContactPickerSheet::pickRow(int row)
{
    if (m_picked || row < 0 || row >= rowCount())
        return;
    m_picked = true;
    const Contact contact = contactAt(row);
    emit picked(contact);
    VSheet::closeHolding(this);
}
