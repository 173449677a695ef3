// Sign-in to the first painted frame of the shell, against the loopback tenant server in this
// process: the real sign-in screen is filled in and its button pressed; the clock stops at the
// first paint of the shell. Against a baseline in the same run: one bare login request to the
// same server (what the network alone costs).
#include "app/ui/veltano_app.h"
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/utils/device_info.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/v_text_field.h"
#include "tenant_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stops the clock at the first paint of a shell.
class FirstShellPaint : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<MainShell *>(watched))
            painted = true;
        return false;
    }
};

bool spin(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double bareLogin(TenantServer &server, const DemoSignIn &demo)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/login").arg(server.port())));
    request.setRawHeader("Host", server.tenantDomain(demo.subdomain).toLatin1());
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray body = QStringLiteral(R"({"email":"%1","password":"%2"})").arg(demo.email, demo.password).toUtf8();
    QElapsedTimer t;
    t.start();
    QNetworkReply *reply = nam.post(request, body);
    spin([&] { return reply->isFinished(); });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    reply->deleteLater();
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TenantServer server;
    const DemoSignIn demo = server.state().seedDemo();
    server.start(0);

    std::vector<double> signIns;
    std::vector<double> bare;
    for (int round = 0; round < 9; ++round) {
        QTemporaryDir dir;
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
        preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), server.baseDomain());
        preferences->setString(QStringLiteral("locale"), QStringLiteral("en"));
        AppScope scope(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        DeviceInfo::init(scope.preferences());
        VeltanoApp window(scope);
        window.resize(1280, 800);
        window.show();
        QCoro::waitFor(scope.authNotifier().load());
        window.router().go(QStringLiteral("/login"));
        spin([&] { return window.findChild<QAbstractButton *>(QStringLiteral("loginSignInButton")) != nullptr; });
        const auto fill = [&](const char *field, const QString &text) {
            QTest::keyClicks(window.findChild<VTextField *>(QString::fromLatin1(field))->lineEdit(), text);
        };
        fill("loginTenantField", demo.subdomain);
        fill("loginEmailField", demo.email);
        fill("loginPasswordField", demo.password);
        QCoreApplication::processEvents();

        FirstShellPaint watcher;
        app.installEventFilter(&watcher);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("loginSignInButton")), Qt::LeftButton);
        if (!spin([&] { return watcher.painted; })) {
            std::fprintf(stderr, "the shell never painted\n");
            return 1;
        }
        signIns.push_back(double(t.nsecsElapsed()) / 1e6);
        app.removeEventFilter(&watcher);
        bare.push_back(bareLogin(server, demo));
    }
    std::printf("sign-in to first shell frame: %.1f ms (median of %zu); one bare login request: %.2f ms\n",
                median(signIns), signIns.size(), median(bare));
    return 0;
}
