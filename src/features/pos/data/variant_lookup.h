#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// One variant as the server lists a product's variants: its server id and its name.
struct ListedVariant
{
    QString serverId;
    QString name;
};

// The server's list of a product's variants ("/product-variant/by-product/<id>"), read from the
// reply's body: an object holding the list under "variants", or the list itself. Anything else
// (no JSON, another shape) lists nothing. An element that is no object, or whose "id" is not a
// usable server id, is skipped; a "name" that is missing or null reads as "", any other value
// that is no text skips the element.
std::vector<ListedVariant> parseVariantsByProduct(const QByteArray &body);

// The server id of the first listed variant named exactly so (case counts).
std::optional<QString> serverIdOfVariantNamed(const std::vector<ListedVariant> &variants, const QString &name);
