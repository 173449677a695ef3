#include "core/sync/pull/cost_center_pull.h"

#include "core/api/http_error.h"
#include "core/sync/pull/document_pull.h"
#include "core/utils/json_text.h"

#include <QDebug>

namespace {

using json = DocumentPull::json;
using namespace PullFields;

// The registers are small: one page of this size usually holds them all.
constexpr int kPageSize = 500;

// A name given per language fills both names; a plain text is the name alone. Anything else
// (a number, nothing at all) leaves the centre known by its server id.
void setNames(const json &record, Row &row)
{
    const QString serverId = row.text("server_id");
    const auto name = record.find("name");
    if (name != record.end() && name->is_object()) {
        const auto text = [&](const char *language) -> std::optional<QString> {
            const auto it = name->find(language);
            if (it == name->end() || it->is_null())
                return std::nullopt;
            return jsonText(*it);
        };
        row.set("name", text("en").value_or(text("ar").value_or(QString(u""_qs))));
        row.set("name_ar", text("ar").value_or(QString(u""_qs)));
        return;
    }
    row.set("name", name != record.end() && name->is_string() ? jsonText(*name) : serverId);
    row.set("name_ar", SqlValue());
}

DocumentPull::Declaration costCentreDeclaration()
{
    DocumentPull::Declaration d;
    d.entity = u"cost_centers"_qs;
    d.mapper = u"syncCostCenters"_qs;
    d.words = u"cost centers"_qs;
    d.endpoint = u"/cost-centers/list"_qs;
    d.listKey = "data";
    d.pageSize = kPageSize;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"cost_centers"_qs;
    d.fields = {
        text("code", {"code"}),
        text("type", {"type"}, u"cost_center"_qs),
        // A parent listed after its child is not known yet: the link waits for the child's
        // next listing.
        reference("parent_id", {"parent_id"}, nullptr, Missing::null),
        flag("is_active", {"is_active"}, false),
        integer("sort_order", {"sort_order"}, qint64(0)),
    };
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        if (row.text("code").isNull())
            row.set("code", row.text("server_id"));
        setNames(record, row);
        return true;
    };
    return d;
}

} // namespace

QCoro::Task<void> CostCenterPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    std::optional<QString> failed;
    try {
        const DocumentPull::Declaration centres = costCentreDeclaration();
        QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, centres, std::move(clock));
        co_await pulling;
    } catch (const HttpError &error) {
        failed = QString::fromStdString(error.what());
    }
    if (!failed)
        co_return;
    qWarning().noquote() << u"DataSync: cost center sync failed: "_qs + *failed;
    if (ctx.caughtFailure)
        ctx.caughtFailure(*failed);
}
