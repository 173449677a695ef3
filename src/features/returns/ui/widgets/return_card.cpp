/*
 * Turns a return record and an optional contact name into the content of the shared document card,
 * with date and total already formatted as text. The badge is passed along as a pair of callbacks,
 * one measuring and one painting.
 */
#include "features/returns/ui/widgets/return_card.h"

#include "core/theme/return_status_colors.h"
#include "core/utils/formatters.h"
#include "features/returns/data/return_record.h"
#include "features/returns/ui/widgets/return_status_badge.h"

namespace {

const VDocumentCard::Badge &returnBadge()
{
    // Built on first use and then shared by reference. One object can serve cards of different
    // statuses because the lambdas capture nothing and get status and look as arguments.
    static const VDocumentCard::Badge badge{
        [](const QString &status, const VDocumentCard::Look &look) {
            return ReturnStatusBadge::measure(status, *look.messages);
        },
        [](QPainter &painter, const QRectF &box, const QString &status, const VDocumentCard::Look &look) {
            ReturnStatusBadge::paint(painter, box, status, *look.messages, look.brightness);
        }};
    return badge;
}

VDocumentCard::Content returnContent(const ReturnRecord &record, const std::optional<QString> &contactName)
{
    return {.number = record.returnNumber,
            .status = record.status,
            .accent = ReturnStatusColors::of(record.status),
            .icon = VIcons::exchange,
            .name = contactName,
            .date = Formatters::date(record.returnDate),
            .amount = Formatters::amount(record.totalAmount)};
}

} // namespace

ReturnCard::ReturnCard(const QRectF &card, const ReturnRecord &record, const std::optional<QString> &contactName,
                       const Look &look)
    : VDocumentCard(card, returnContent(record, contactName), returnBadge(), look)
{
}

qreal ReturnCard::height(const Look &look)
{
    // No record is at hand here, so a fixed status stands in for the badge and the height depends
    // on the look alone.
    return VDocumentCard::height(look, returnBadge(), QStringLiteral("draft"));
}
