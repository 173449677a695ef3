/*
 * Unpacks a reply body by its Content-Encoding and gives up once the result would pass the
 * caller's limit. decode() picks the format and inflateWith() runs zlib over the body chunk by
 * chunk. A failure returns an empty body, not the part decoded so far.
 */
#include "core/api/content_decoding.h"

#include <zlib.h>

namespace {

using ContentDecoding::Decoded;

Decoded inflateWith(const QByteArray &body, int windowBits, qsizetype maxBytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return {Decoded::Status::unreadable, {}};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof(chunk) - stream.avail_out);
        // Checked before appending: with a limit of 20000 and 16384 bytes held, a chunk of 3616
        // still fits and one of 3617 is refused.
        if (out.size() + produced > maxBytes) {
            tooLarge = true;
            break;
        }
        out.append(chunk, produced);
        // No input left and room to spare in the chunk means the stream was cut short; status is
        // still Z_OK, so it ends as unreadable. A full chunk goes round again, as zlib may hold
        // more output.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (tooLarge)
        return {Decoded::Status::tooLarge, {}};
    if (status != Z_STREAM_END)
        return {Decoded::Status::unreadable, {}};
    return {Decoded::Status::ok, std::move(out)};
}

} // namespace

ContentDecoding::Decoded ContentDecoding::decode(const QByteArray &body, const QByteArray &contentEncoding,
                                                 qsizetype maxBytes)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity" || body.isEmpty()) {
        if (body.size() > maxBytes)
            return {Decoded::Status::tooLarge, {}};
        return {Decoded::Status::ok, body};
    }
    // Adding 16 makes zlib expect a gzip wrapper; below, MAX_WBITS alone means a zlib one and a
    // negative value none.
    if (encoding == "gzip" || encoding == "x-gzip")
        return inflateWith(body, 16 + MAX_WBITS, maxBytes);
    if (encoding == "deflate") {
        // "deflate" is meant as a zlib stream, but some servers send the raw one.
        Decoded zlibStream = inflateWith(body, MAX_WBITS, maxBytes);
        // A stream that was too large was already understood as zlib, so only an unreadable one is
        // tried as raw.
        if (zlibStream.status != Decoded::Status::unreadable)
            return zlibStream;
        return inflateWith(body, -MAX_WBITS, maxBytes);
    }
    return {Decoded::Status::unreadable, {}};
}
