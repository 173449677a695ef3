/*
 * Turns a reply body into a flat list of id and name pairs, in the order of the reply, and finds
 * an id in such a list by name. A body that cannot be used yields the same empty list as a product
 * without variants, so callers cannot tell the two apart.
 */
#include "features/pos/data/variant_lookup.h"

#include "core/sync/server_id_write_back.h"
#include "core/utils/bounded_json.h"

#include <string_view>

std::vector<ListedVariant> parseVariantsByProduct(const QByteArray &body)
{
    using json = nlohmann::ordered_json;
    std::vector<ListedVariant> listed;
    const std::optional<json> parsed = parseBoundedJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!parsed)
        return listed;
    // Points into `parsed` rather than copying the list, so `parsed` must stay alive and unchanged
    // until the loop ends.
    const json *list = &*parsed;
    if (parsed->is_object()) {
        const auto it = parsed->find("variants");
        if (it == parsed->end())
            return listed;
        list = &*it;
    }
    if (!list->is_array())
        return listed;
    for (const json &element : *list) {
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        if (id == element.end())
            continue;
        std::optional<QString> serverId = ServerIdWriteBack::serverIdText(*id);
        if (!serverId)
            continue;
        QString name;
        const auto named = element.find("name");
        if (named != element.end() && !named->is_null()) {
            if (!named->is_string())
                continue;
            name = QString::fromStdString(named->get<std::string>());
        }
        listed.push_back({std::move(*serverId), std::move(name)});
    }
    return listed;
}

std::optional<QString> serverIdOfVariantNamed(const std::vector<ListedVariant> &variants, const QString &name)
{
    for (const ListedVariant &variant : variants) {
        // Unnamed variants were stored with "", so an empty name finds the first of those.
        if (variant.name == name)
            return variant.serverId;
    }
    return std::nullopt;
}
