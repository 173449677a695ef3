#pragma once

#include <QByteArray>

#include <optional>

// Replies the clients asked to have compressed ("Accept-Encoding: gzip, deflate").
namespace ContentDecoding {

// The body decoded by its Content-Encoding ("gzip", "deflate" as zlib or raw, "identity" or
// none); nothing when the encoding is another one or the data is broken.
std::optional<QByteArray> decode(const QByteArray &body, const QByteArray &contentEncoding);

} // namespace ContentDecoding
