/*
 * Declares how brands are pulled, from endpoint and paging to table and field mapping, and hands
 * that declaration to the shared document pull, which does the work.
 */
#include "core/sync/pull/brand_pull.h"

#include "core/db/date_time.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/unit_names.h"

QCoro::Task<void> BrandPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    using namespace PullFields;
    DocumentPull::Declaration d;
    d.entity = u"brands"_qs;
    d.mapper = u"syncBrands"_qs;
    d.words = u"brands"_qs;
    d.endpoint = u"/brand/list"_qs;
    d.listKey = "brands";
    d.pageSize = 500;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"brands"_qs;
    d.ownMap = &PullIdMaps::brands;
    d.mirror = true;
    // The creation time is read once while the declaration is built, so all brands inserted by one
    // run share it.
    d.fields = {integer("version", {"version"}, qint64(1)),
                UnitNames::insertOnlyFixed("created_at", DateTime::now().toUnixSeconds())};
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        UnitNames::setNames(record, row);
        row.set("active", qint64(UnitNames::activeUnlessZero(record) ? 1 : 0));
        return true;
    };
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d, std::move(clock));
    co_await pulling;
}
