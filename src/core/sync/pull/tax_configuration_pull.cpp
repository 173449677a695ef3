/*
 * Describes the tax listing as a declaration and hands it to the shared document pull, which does
 * the fetching and writing. The declaration names columns with their JSON keys and defaults, and
 * the accounts go through the id map that it asks to have read. run then separates request
 * failures, which it reports, from other exceptions, which pass through to its caller.
 */
#include "core/sync/pull/tax_configuration_pull.h"

#include "core/api/http_error.h"
#include "core/sync/pull/document_pull.h"

#include <QDebug>

namespace {

using json = DocumentPull::json;
using namespace PullFields;

constexpr int kPageSize = 500;

// No account, or one the device does not hold: the empty text, which readers take for none.
Field account(const char *column)
{
    return link(column, {column}, &PullIdMaps::accounts);
}

DocumentPull::Declaration taxDeclaration()
{
    DocumentPull::Declaration d;
    d.entity = u"tax_configurations"_qs;
    d.mapper = u"syncTaxConfigurations"_qs;
    d.words = u"tax configurations"_qs;
    d.endpoint = u"/tax-configurations"_qs;
    d.listKey = "data";
    d.pageSize = kPageSize;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"tax_configurations"_qs;
    // name_ar is the device's own: never written here.
    d.fields = {
        text("name", {"name"}),
        text("type", {"type"}, u"vat"_qs),
        real("rate", {"rate"}, 0.0),
        text("scope", {"scope"}, u"all"_qs),
        flag("is_default", {"is_default"}, false),
        flag("is_active", {"is_active"}, false),
        flag("is_inclusive", {"is_inclusive"}, false),
        account("output_account_id"),
        account("input_account_id"),
    };
    d.reads = {{&PullIdMaps::accounts, u"accounts"_qs}};
    d.adjust = [](SqlConnection &, const json &, Row &row) {
        // A record without a name goes by its server id: server id 12 with no name gets the name
        // "12".
        if (row.text("name").isNull())
            row.set("name", row.text("server_id"));
        return true;
    };
    return d;
}

} // namespace

QCoro::Task<void> TaxConfigurationPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    std::optional<QString> failed;
    try {
        const DocumentPull::Declaration taxes = taxDeclaration();
        QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, taxes, std::move(clock));
        co_await pulling;
    } catch (const HttpError &error) {
        // Only the request error is caught, and its text is kept so that the reporting below runs
        // after the handler. A set failed therefore means the request did not succeed.
        failed = QString::fromStdString(error.what());
    }
    if (!failed)
        co_return;
    qWarning().noquote() << u"DataSync: tax config sync failed: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
}
