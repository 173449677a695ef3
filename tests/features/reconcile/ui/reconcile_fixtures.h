/*
 * Makes differences and a finished report in memory, with no database or server behind them.
 * divergence() builds a single record and derives its local id and cause from the category,
 * safePull() presets it for a row that only the server has, and report() takes a list of such
 * records and counts the summary from it. The counting happens once, inside report(), so the list
 * has to be complete when it is passed in.
 */
#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <memory>
#include <optional>
#include <vector>

// Differences and reports as a scan would hand them to the screen, built by hand so each test
// shows only what it is about.
namespace reconcile_fixtures {

inline DivergencePtr divergence(const QString &entity, const QString &id, DivergenceCategory category,
                                DivergenceSeverity severity, DivergenceFixAction fix, const QString &title,
                                std::optional<QString> subtitle = std::nullopt,
                                std::vector<FieldDifference> fieldDiff = {})
{
    auto made = std::make_shared<Divergence>();
    made->entity = entity;
    made->id = id;
    // A row only the server has gets no local id; another kind with id "5" gets "5-local".
    made->localUuid =
        category == DivergenceCategory::onlyServer ? std::nullopt : std::optional<QString>(id + u"-local"_qs);
    made->givenTitle = title;
    made->subtitle = std::move(subtitle);
    made->category = category;
    // Only two causes are told apart here: a duplicate or a local-only row also comes out as
    // concurrentEdit, which the sheet then puts into words.
    made->cause =
        category == DivergenceCategory::onlyServer ? DivergenceCause::missingFromPull : DivergenceCause::concurrentEdit;
    made->suggestedFix = fix;
    made->severity = severity;
    made->fieldDiff = std::move(fieldDiff);
    return made;
}

inline DivergencePtr safePull(const QString &entity, const QString &id, const QString &title)
{
    return divergence(entity, id, DivergenceCategory::onlyServer, DivergenceSeverity::safe,
                      DivergenceFixAction::pullFromServer, title);
}

// A report over the differences given, its summary counted from them as the scanner counts.
inline std::shared_ptr<DivergenceReport> report(std::vector<DivergencePtr> divergences, qint64 inSync = 10,
                                                bool partial = false, std::optional<QString> reason = std::nullopt)
{
    auto made = std::make_shared<DivergenceReport>();
    DivergenceSummary &summary = made->summary;
    summary.inSyncCount = inSync;
    summary.divergenceCount = qint64(divergences.size());
    // The totals do not look at the category: with 10 in sync and 3 differing, the local total is
    // 13 and the server total 10.
    summary.totalLocalRows = inSync + qint64(divergences.size());
    summary.totalServerRows = inSync;
    // A kind with no differences still gets an entry, holding 0, so a reader of the summary has to
    // look at the count and not at whether the entry is there.
    for (DivergenceCategory category : allDivergenceCategories)
        summary.byCategory.emplace_back(category, 0);
    for (const DivergencePtr &d : divergences) {
        for (auto &[category, count] : summary.byCategory)
            if (category == d->category)
                ++count;
        // Entities are appended when first met, so their order is that of the list. The filter
        // bar's test relies on this for its ties.
        auto entity = std::find_if(summary.byEntity.begin(), summary.byEntity.end(),
                                   [&](const auto &entry) { return entry.first == d->entity; });
        if (entity == summary.byEntity.end())
            summary.byEntity.emplace_back(d->entity, 1);
        else
            ++entity->second;
        if (d->severity == DivergenceSeverity::safe)
            ++summary.safeAutoFixable;
    }
    summary.partial = partial;
    summary.partialReason = std::move(reason);
    // Moved last, because the counts above are read from this list.
    made->divergences = std::move(divergences);
    return made;
}

} // namespace reconcile_fixtures
