#include "features/returns/ui/widgets/return_contact_picker_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
constexpr VSheet::DragRange returnPickerHeights{0.25, 0.5, 0.85};

QString initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_qs : trimmed.left(1).toUpper();
}

// A round tile with the name's first letter, the name, and the phone under it when there is one.
class ContactRowDelegate : public QStyledItemDelegate
{
public:
    ContactRowDelegate(const ReturnContactPickerSheet &sheet, QObject *parent)
        : QStyledItemDelegate(parent), m_sheet(sheet)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), ReturnContactPickerSheet::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Contact &contact = m_sheet.contactAt(index.row());
        const AppTheme &theme = AppTheme::of(&m_sheet);
        const Qt::LayoutDirection direction = option.direction;
        const bool rtl = direction == Qt::RightToLeft;
        const QRect box = option.rect;
        auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, box, logical); };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(direction);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(box, theme.mode.sunken);

        const int side = 8;
        const int edge = ReturnContactPickerSheet::avatarEdge;
        const QRect avatar = visual(QRect(box.left() + side, box.top() + (box.height() - edge) / 2, edge, edge));
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.colorScheme.primaryContainer);
        painter->drawEllipse(avatar);
        painter->setPen(theme.colorScheme.onPrimaryContainer);
        painter->setFont(AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).font());
        painter->drawText(avatar, Qt::AlignCenter, initialOf(contact.name));

        const QRect text = visual(box.adjusted(side + edge + 12, 8, -side, -8));
        const Qt::Alignment start = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
        const QString phone = contact.phone.value_or(QString());
        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).font();
        const QFont phoneFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        const QRect nameBox = phone.isEmpty() ? text : text.adjusted(0, 0, 0, -text.height() / 2);
        painter->setFont(nameFont);
        painter->setPen(theme.mode.text);
        painter->drawText(nameBox, start | Qt::TextSingleLine,
                          QFontMetrics(nameFont).elidedText(contact.name, Qt::ElideRight, nameBox.width()));
        if (!phone.isEmpty()) {
            painter->setFont(phoneFont);
            painter->setPen(theme.mode.text2);
            painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), start | Qt::TextSingleLine, phone);
        }
        painter->setPen(QPen(theme.mode.border, 1));
        painter->drawLine(box.bottomLeft() + QPoint(side, 0), box.bottomRight() - QPoint(side, 0));
        painter->restore();
    }

private:
    const ReturnContactPickerSheet &m_sheet;
};
} // namespace

QCoro::Task<std::optional<Contact>> ReturnContactPickerSheet::pick(QWidget *context, std::vector<Contact> contacts,
                                                                   const QString &title, const QString &emptyText)
{
    if (!context)
        co_return std::nullopt;
    auto *sheet = new ReturnContactPickerSheet(std::move(contacts), title, emptyText, context->window());
    VSheet::openDraggable(context, sheet, returnPickerHeights);
    auto closed = untilSheetClosed<ReturnContactPickerSheet, std::optional<Contact>>(
        sheet, [](const ReturnContactPickerSheet &open) { return open.chosen(); });
    co_return co_await closed;
}

ReturnContactPickerSheet::ReturnContactPickerSheet(std::vector<Contact> contacts, const QString &title,
                                                   const QString &emptyText, QWidget *parent)
    : ReturnPickerFrame(title, false, emptyText, parent), m_contacts(std::move(contacts))
{
    setObjectName(QStringLiteral("returnContactPicker"));
    setRowDelegate(new ContactRowDelegate(*this, list()));
    setRows(int(m_contacts.size()));
}

void ReturnContactPickerSheet::choose(int row)
{
    m_chosen = contactAt(row);
}
