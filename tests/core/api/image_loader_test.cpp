#include "core/api/image_loader.h"

#include "core/app_scope.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageLoaderTest : public ::testing::Test
{
protected:
    // A picture address on the loopback server, outside the tenant API.
    QString address(const QString &path)
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.server().port()).arg(path);
    }
    void serve(const QString &path, QByteArray body, ScriptedReply::Kind kind = ScriptedReply::Kind::normal)
    {
        ScriptedReply reply = ScriptedReply::raw(path, 200, std::move(body));
        reply.headers = {{"Content-Type", "image/png"}};
        reply.kind = kind;
        reply.trickleEveryMs = 50;
        server.server().script(reply);
    }
    std::optional<QImage> load(ImageLoader &loader, const QString &url) { return await(loader.load(url)); }

    TestScope scope;
    LoopbackServer server{scope};
};

TEST_F(ImageLoaderTest, FetchesAPictureWithoutTheSignInsTokenOrHeadersAndKeepsIt)
{
    server.signInDemo(scope);
    serve(u"/img/a.png"_qs, png({8, 6}));
    ImageLoader &loader = scope.appScope().service<ImageLoader>();
    const std::optional<QImage> image = load(loader, address(u"/img/a.png"_qs));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(8, 6));
    const QList<RecordedRequest> sent = server.server().requestsTo(u"/img/a.png"_qs);
    ASSERT_EQ(sent.size(), 1);
    for (const QByteArray &name : {QByteArray("Authorization"), QByteArray("X-Tenant"), QByteArray("X-Device-Id")})
        EXPECT_TRUE(sent.front().header(name).isEmpty()) << name.toStdString();
    // A second showing of the same address asks nothing more.
    EXPECT_TRUE(load(loader, address(u"/img/a.png"_qs)));
    EXPECT_EQ(server.server().requestsTo(u"/img/a.png"_qs).size(), 1);
}

TEST_F(ImageLoaderTest, RefusesWhatIsTooBigTooSlowOrNoPicture)
{
    ImageLoaderLimits limits;
    limits.maxBytes = 4096;
    limits.deadline = std::chrono::milliseconds(300);
    limits.maxEdge = 1024;
    ImageLoader loader(limits);
    struct Case
    {
        const char *what;
        QString path;
        QByteArray body;
        ScriptedReply::Kind kind = ScriptedReply::Kind::normal;
    };
    const std::vector<Case> cases{
        {"a body past the size limit", u"/img/big.png"_qs, png({8, 8}) + QByteArray(8192, '\0')},
        {"a body trickling past the time limit", u"/img/slow.png"_qs, png({8, 8}), ScriptedReply::Kind::trickle},
        {"a small file of a picture too large to unpack", u"/img/wide.png"_qs, png({5000, 1})},
        {"a page that is no picture", u"/img/page.png"_qs, QByteArray("<html>sign in</html>")},
    };
    for (const Case &c : cases) {
        serve(c.path, c.body, c.kind);
        EXPECT_FALSE(load(loader, address(c.path))) << c.what;
    }
    serve(u"/img/fine.png"_qs, png({8, 8}));
    EXPECT_TRUE(load(loader, address(u"/img/fine.png"_qs)));
}

TEST_F(ImageLoaderTest, OnlyHttpsOrLoopbackHttpAddressesAreFetched)
{
    struct Case
    {
        QString address;
        bool fetchable;
    };
    const std::vector<Case> cases{
        {u"https://cdn.example.com/p/1.png"_qs, true},
        {u"http://cdn.example.com/p/1.png"_qs, false},
        {u"http://localhost:8080/p/1.png"_qs, true},
        {u"http://127.0.0.1/p/1.png"_qs, true},
        {u"ftp://cdn.example.com/p/1.png"_qs, false},
        {u"file:///etc/passwd"_qs, false},
        {u"products/1.png"_qs, false},
        {u"https://user:secret@cdn.example.com/1.png"_qs, false},
        {u""_qs, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageLoader::isFetchable(c.address), c.fetchable) << c.address.toStdString();
    // Refused before anything is sent.
    ImageLoader loader;
    EXPECT_FALSE(load(loader, u"http://cdn.example.com/p/1.png"_qs));
}

} // namespace
