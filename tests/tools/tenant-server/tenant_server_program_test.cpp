/*
 * Runs the tenant server as a process of its own, reads the address, tenants and passwords from
 * what it prints, and uses them as a person would: sign in, then list products. Tenant lines and
 * sign-in lines are paired by position, the first with the first, so the order of printing
 * matters.
 */
#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "test_programs.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

// What ./run relies on: the program picks a free port, says where it listens and which sign-ins
// it made (the demo shop, then the same shop under the debug tenant "canary"), and they work.
TEST(TenantServerProgram, printsItsPortAndADemoSignInThatWorks)
{
    QProcess server;
    server.start(besideTestProgram(VELTANO_TENANT_SERVER), {u"--port"_qs, u"0"_qs});
    ASSERT_TRUE(server.waitForStarted(5000));
    QString out;
    // Output can come in pieces, so they are gathered until the second password is in, or until
    // five seconds pass with nothing new.
    while (out.count(u"password"_qs) < 2 && server.waitForReadyRead(5000))
        out += QString::fromUtf8(server.readAllStandardOutput());

    // With the multiline option ^ and $ match at each line, so the line is found wherever it
    // stands in the output.
    const auto base =
        QRegularExpression(u"^base domain (localhost:\\d+)$"_qs, QRegularExpression::MultilineOption).match(out);
    ASSERT_TRUE(base.hasMatch()) << out.toStdString();
    QStringList tenants;
    QStringList domains;
    auto tenantLines =
        QRegularExpression(u"^tenant (\\S+) \\((\\S+)\\)$"_qs, QRegularExpression::MultilineOption).globalMatch(out);
    while (tenantLines.hasNext()) {
        const auto line = tenantLines.next();
        tenants.append(line.captured(1));
        domains.append(line.captured(2));
    }
    QList<QPair<QString, QString>> signIns;
    auto signInLines =
        QRegularExpression(u"^sign in as (\\S+) with password (\\S+)$"_qs, QRegularExpression::MultilineOption)
            .globalMatch(out);
    while (signInLines.hasNext()) {
        const auto line = signInLines.next();
        signIns.append({line.captured(1), line.captured(2)});
    }
    // The loop below uses one index for all the lists, so the counts have to be settled first.
    ASSERT_EQ(tenants.size(), 2) << out.toStdString();
    ASSERT_EQ(signIns.size(), 2) << out.toStdString();
    EXPECT_EQ(tenants[1], u"canary"_qs);

    for (qsizetype n = 0; n < tenants.size(); ++n) {
        SCOPED_TRACE(tenants[n].toStdString());
        EXPECT_EQ(domains[n], tenants[n] + u'.' + base.captured(1));
        EXPECT_GE(signIns[n].second.size(), 12);
        HttpClientOptions options;
        options.baseUrl = Endpoints::tenantBase(domains[n]);
        auto client = std::make_shared<HttpClient>(options);
        const HttpResponse reply = await(client->post(u"/login"_qs, {{"email", signIns[n].first.toStdString()},
                                                                     {"password", signIns[n].second.toStdString()}}));
        EXPECT_TRUE(reply.json()->at("token").is_string());
        // The same shop on both.
        HttpClientOptions signedIn = options;
        signedIn.credentialHeaders = {
            {"Authorization", "Bearer " + QByteArray::fromStdString(reply.json()->at("token").get<std::string>())}};
        signedIn.headers = {{"X-Device-Id", "test"}, {"X-App-Version", "1"}, {"X-Client-Version", "1"}, {"X-Platform", "test"}};
        auto shop = std::make_shared<HttpClient>(signedIn);
        const HttpResponse products = await(shop->get(u"/product/list?limit=1"_qs));
        // One product is asked for, but "total" has to count the whole list.
        EXPECT_GT(products.json()->at("total").get<qint64>(), 100);
    }

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(5000));
    // On Unix terminate sends SIGTERM. A process that simply died of it would be reported as a
    // crash, so the program has to catch it and leave by itself.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
}
