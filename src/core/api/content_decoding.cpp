#include "core/api/content_decoding.h"

#include <zlib.h>

namespace {

std::optional<QByteArray> inflateWith(const QByteArray &body, int windowBits)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> ContentDecoding::decode(const QByteArray &body, const QByteArray &contentEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity" || body.isEmpty())
        return body;
    if (encoding == "gzip" || encoding == "x-gzip")
        return inflateWith(body, 16 + MAX_WBITS);
    if (encoding == "deflate") {
        // "deflate" is meant as a zlib stream, but some servers send the raw one.
        if (auto zlibStream = inflateWith(body, MAX_WBITS))
            return zlibStream;
        return inflateWith(body, -MAX_WBITS);
    }
    return std::nullopt;
}
