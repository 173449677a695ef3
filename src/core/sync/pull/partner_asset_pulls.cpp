/*
 * Declares how partners and fixed assets become table rows and hands each declaration to
 * DocumentPull::run, which carries out the pull. The device time is taken once per run, before it
 * starts, so the rows it writes share one updated_at. The two differ on errors: partners turns a
 * 403 or 404 into an empty Outcome, while fixedAssets lets every error through.
 */
#include "core/api/http_error.h"
#include "core/db/date_time.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_readers.h"

#include <optional>

using namespace PullFields;

namespace {

using json = DocumentPull::json;

// The value comes from the argument, in Unix seconds, and not from a key of the record.
Field stamp(const char *column, qint64 seconds)
{
    return fixed(column, seconds);
}

DocumentPull::Declaration partnersDeclaration(qint64 now)
{
    DocumentPull::Declaration d;
    d.entity = u"partners"_qs;
    d.mapper = u"syncPartners"_qs;
    d.words = u"partners"_qs;
    d.endpoint = u"/partner/list"_qs;
    d.listKey = "partners";
    d.pageSize = 200;
    d.cursor = EntityPull::Cursor::newestChangeTime;
    d.changeKeys = {"updated_at", "created_at"};
    // Partners that carry no change time still move the cursor; an empty reply says nothing.
    d.deviceTimeWhenEmpty = true;
    d.emptyListingCounts = false;
    d.table = u"partners"_qs;
    d.fields = {text("name", {"name"}, u""_qs),   text("email", {"email"}),
                text("phone", {"phone"}),         real("ownership_percentage", {"ownership_percentage"}),
                date("join_date", {"join_date"}), text("status", {"status"}, u"active"_qs),
                stamp("updated_at", now)};
    // As an empty listing does not count, a reply without records removes no local partner despite
    // this flag.
    d.mirror = true;
    return d;
}

DocumentPull::Declaration fixedAssetsDeclaration(qint64 now)
{
    DocumentPull::Declaration d;
    d.entity = u"fixed_assets"_qs;
    d.mapper = u"syncFixedAssets"_qs;
    d.words = u"fixed assets"_qs;
    d.endpoint = u"/asset/list"_qs;
    d.listKey = "assets";
    d.pageSize = 500;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.emptyListingCounts = false;
    d.table = u"fixed_assets"_qs;
    // The name columns are missing here because adjust chooses them from several places.
    // current_value is optional so that adjust can tell an absent value from a zero.
    d.fields = {text("asset_code", {"asset_code"}),
                text("category", {"category"}),
                date("purchase_date", {"purchase_date"}, now),
                real("purchase_price", {"purchase_price"}),
                real("salvage_value", {"salvage_value"}),
                integer("useful_life_months", {"useful_life_months"}, qint64(60)),
                text("depreciation_method", {"depreciation_method"}, u"straight_line"_qs),
                optionalReal("current_value", {"current_value"}),
                real("accumulated_depreciation", {"accumulated_depreciation"}),
                text("status", {"status"}, u"active"_qs),
                text("location", {"location"}),
                text("notes", {"notes"}),
                stamp("updated_at", now)};
    // Works on a row already filled from the fields above, so it can read purchase_price. A price
    // of 900 without a current_value gives 900, a current_value of 0 stays 0, and with neither the
    // result is 0.
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        const auto [english, arabic] = PullReaders::localizedNames(record, "name");
        // Falls back in steps: the English name if it has text, then the record's "name", then an
        // empty text, so the column is not set to NULL.
        row.set("name", PullReaders::nonEmpty(english).value_or(PullReaders::str(record, "name").value_or(u""_qs)));
        std::optional<QString> nameAr = PullReaders::nonEmpty(arabic);
        if (!nameAr)
            nameAr = PullReaders::str(record, "name_ar");
        // NULL is stored when neither the localized names nor "name_ar" give an Arabic name.
        row.set("name_ar", nameAr ? SqlValue(*nameAr) : SqlValue());
        // Replaces the value the field list read, but only when a number of months comes back;
        // otherwise that value, or its default of 60, stays.
        if (const std::optional<qint64> months = PeoplePulls::truncatedWhole(record, "useful_life_months"))
            row.set("useful_life_months", *months);
        // An asset the server gives no book value for is worth what it cost.
        if (!row.real("current_value"))
            row.set("current_value", row.real("purchase_price").value_or(0.0));
        return true;
    };
    d.mirror = true;
    return d;
}

} // namespace

QCoro::Task<EntityPull::Outcome> PeoplePulls::partners(PullContext &ctx, PullCursor::Clock clock)
{
    const DocumentPull::Declaration d = partnersDeclaration(DateTime::now().toUnixSeconds());
    try {
        // The await has to stand inside the try block, because a coroutine's exception surfaces
        // where it is awaited.
        QCoro::Task<EntityPull::Outcome> pulled = DocumentPull::run(ctx, d, std::move(clock));
        co_return co_await pulled;
    } catch (const HttpError &error) {
        // A tenant without partners refuses the list: nothing to pull.
        if (error.statusCode() != 403 && error.statusCode() != 404)
            throw;
    }
    // Reached only after a 403 or 404. The default Outcome has complete and cursorMoved false and
    // its counts at zero.
    co_return EntityPull::Outcome{};
}

QCoro::Task<EntityPull::Outcome> PeoplePulls::fixedAssets(PullContext &ctx, PullCursor::Clock clock)
{
    // The declaration lives in this coroutine's frame until the await ends, so the pull may refer
    // to it throughout.
    const DocumentPull::Declaration d = fixedAssetsDeclaration(DateTime::now().toUnixSeconds());
    QCoro::Task<EntityPull::Outcome> pulled = DocumentPull::run(ctx, d, std::move(clock));
    co_return co_await pulled;
}
