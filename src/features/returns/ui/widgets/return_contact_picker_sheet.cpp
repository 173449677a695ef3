/*
 * Opens a draggable sheet of contacts and hands the chosen one back to the awaiting caller. The
 * sheet owns the list, the row delegate reads it through contactAt(), and choose() stores the pick
 * that pick() reads through chosen().
 */
#include "features/returns/ui/widgets/return_contact_picker_sheet.h"

#include "shared/widgets/v_contact_row_delegate.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QListView>

namespace {
constexpr VSheet::DragRange returnPickerHeights{0.25, 0.5, 0.85};
} // namespace

QCoro::Task<std::optional<Contact>> ReturnContactPickerSheet::pick(QWidget *context, std::vector<Contact> contacts,
                                                                   const QString &title, const QString &emptyText)
{
    // Without a widget there is no window to parent the sheet to, so the caller gets the same
    // empty result as when nothing was chosen.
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
    : VPickerFrame({.namePrefix = u"returnPicker"_qs, .title = title, .emptyText = emptyText}, parent),
      m_contacts(std::move(contacts))
{
    setObjectName(QStringLiteral("returnContactPicker"));
    // The delegate calls back into this sheet for its data; parenting it to the list ties its
    // lifetime to the view it serves.
    setRowDelegate(new VContactRowDelegate([this](int row) -> const Contact & { return contactAt(row); }, 8, list()));
    setRows(int(m_contacts.size()));
}

void ReturnContactPickerSheet::choose(int row)
{
    m_chosen = contactAt(row);
}
