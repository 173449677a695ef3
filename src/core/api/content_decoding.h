#pragma once

#include <QByteArray>

// Replies the clients asked to have compressed ("Accept-Encoding: gzip, deflate").
namespace ContentDecoding {

struct Decoded
{
    enum class Status {
        ok,
        // Another encoding, or broken data.
        unreadable,
        // The decoded body would pass the limit; decoding stopped there.
        tooLarge,
    };
    Status status = Status::ok;
    QByteArray body;
};

// The body decoded by its Content-Encoding ("gzip", "deflate" as zlib or raw, "identity" or
// none), never holding more than `maxBytes` of it: a few kilobytes of compressed zeros would
// otherwise grow to gigabytes.
Decoded decode(const QByteArray &body, const QByteArray &contentEncoding, qsizetype maxBytes);

} // namespace ContentDecoding
