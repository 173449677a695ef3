#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "test_programs.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

// What ./run relies on: the program picks a free port, says where it listens and which demo
// sign-in it made, and that sign-in works.
TEST(TenantServerProgram, printsItsPortAndADemoSignInThatWorks)
{
    QProcess server;
    server.start(besideTestProgram(VELTANO_TENANT_SERVER), {u"--port"_qs, u"0"_qs});
    ASSERT_TRUE(server.waitForStarted(5000));
    QString out;
    while (!out.contains(u"password"_qs) && server.waitForReadyRead(5000))
        out += QString::fromUtf8(server.readAllStandardOutput());

    const auto base =
        QRegularExpression(u"^base domain (localhost:\\d+)$"_qs, QRegularExpression::MultilineOption).match(out);
    const auto tenant =
        QRegularExpression(u"^tenant (\\S+) \\((\\S+)\\)$"_qs, QRegularExpression::MultilineOption).match(out);
    const auto signIn =
        QRegularExpression(u"^sign in as (\\S+) with password (\\S+)$"_qs, QRegularExpression::MultilineOption)
            .match(out);
    ASSERT_TRUE(base.hasMatch()) << out.toStdString();
    ASSERT_TRUE(tenant.hasMatch()) << out.toStdString();
    ASSERT_TRUE(signIn.hasMatch()) << out.toStdString();
    EXPECT_EQ(tenant.captured(2), tenant.captured(1) + u'.' + base.captured(1));
    EXPECT_GE(signIn.captured(2).size(), 12);

    HttpClientOptions options;
    options.baseUrl = Endpoints::tenantBase(tenant.captured(2));
    auto client = std::make_shared<HttpClient>(options);
    const HttpResponse reply = await(client->post(
        u"/login"_qs, {{"email", signIn.captured(1).toStdString()}, {"password", signIn.captured(2).toStdString()}}));
    EXPECT_TRUE(reply.json()->at("token").is_string());

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
}
