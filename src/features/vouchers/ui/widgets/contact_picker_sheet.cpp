/*
 * Lists customers or suppliers in a draggable sheet and returns the tapped one, either by signal
 * or as an awaitable result. The search text is stored and a fresh repository watch started on
 * each change; its answer fills m_rows, which the row delegate reads directly, so the stored
 * contacts and the announced row count have to stay in step. The awaitable form turns the sheet's
 * signals into a single answer.
 */
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"

#include "core/db/app_database.h"
#include "features/contacts/data/contact_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_contact_row_delegate.h"
#include "shared/widgets/v_sheet.h"

#include <QCoroFuture>
#include <QFuture>
#include <QListView>
#include <QPromise>

namespace {
QString contactPickerText(const QWidget *context, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(context, english, arabic);
}
} // namespace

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
    // A promise must be started before results are added and finished.
    promise->start();
    auto answer = [promise](std::optional<Contact> contact) {
        // The first answer wins. After a pick, the later closed and destroyed signals find the
        // future finished and change nothing, so the contact is not overwritten by none.
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(contact));
        promise->finish();
    };
    connect(sheet, &ContactPickerSheet::picked, sheet, [answer](const Contact &contact) { answer(contact); });
    connect(sheet, &ContactPickerSheet::closed, sheet, [answer] { answer(std::nullopt); });
    // Covers a sheet deleted without closed having fired; otherwise the awaiting caller would
    // never resume.
    connect(sheet, &QObject::destroyed, [answer] { answer(std::nullopt); });
    const QFuture<std::optional<Contact>> picked = promise->future();
    co_return co_await picked;
}

ContactPickerSheet::ContactPickerSheet(ContactRepository &contacts, ContactPickerKind kind, QWidget *parent)
    : VPickerFrame({.namePrefix = u"contactPicker"_qs,
                    .title = kind == ContactPickerKind::customers
                                 ? contactPickerText(parent, u"Select Customer"_qs, u"اختر عميل"_qs)
                                 : contactPickerText(parent, u"Select Supplier"_qs, u"اختر مورد"_qs),
                    .titleWeight = 0,
                    .searchable = true},
                   parent),
      m_contacts(contacts), m_kind(kind),
      m_emptyText(kind == ContactPickerKind::customers
                      ? contactPickerText(parent, u"No customers found"_qs, u"لا يوجد عملاء"_qs)
                      : contactPickerText(parent, u"No suppliers found"_qs, u"لا يوجد موردون"_qs))
{
    setObjectName(kind == ContactPickerKind::customers ? QStringLiteral("customerPickerSheet")
                                                       : QStringLiteral("supplierPickerSheet"));
    setEmptyText(m_emptyText);
    // The delegate looks contacts up by row through contactAt, which throws for a row that m_rows
    // does not hold.
    setRowDelegate(
        new VContactRowDelegate([this](int row) -> const Contact & { return contactAt(row); }, sideMargin, list()));
    connect(this, &VPickerFrame::searchChanged, this, [this](const QString &text) {
        // Stored first, because watch() takes the search from the member.
        m_search = text;
        watch();
    });
    watch();
}

// Defined here because the header only declares QueryWatch, which the unique_ptr must be able to
// delete.
ContactPickerSheet::~ContactPickerSheet() = default;

void ContactPickerSheet::watch()
{
    setLoading();
    // The old watch goes first: a list for an older search must never land after a newer one.
    m_watch.reset();
    // No text means no filter, so the first call from the constructor asks for all contacts of the
    // kind.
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
    m_rows.clear();
    // This replaces the usual empty text until showRows puts it back.
    setEmptyText(contactPickerText(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + error);
    setRows(0);
}

void ContactPickerSheet::showRows(const std::vector<Contact> &rows)
{
    // The contacts are stored before the new count is announced, so a row drawn as a result
    // already finds its contact.
    m_rows = rows;
    setEmptyText(m_emptyText);
    setRows(int(m_rows.size()));
}

void ContactPickerSheet::choose(int row)
{
    // contactAt returns a reference into m_rows; the copy stays valid even if a slot causes the
    // list to be replaced during the signal.
    const Contact contact = contactAt(row);
    emit picked(contact);
}
