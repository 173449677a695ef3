// Two figures, each against a baseline in the same run, rounds alternating:
//  - start-up: the application's start (data folder, database, scope, root window) until its
//    first frame has been painted and handed to the window system, against a bare window shown
//    until the same point;
//  - sign-in: the real sign-in screen filled in and its button pressed, against the loopback
//    tenant server in this process, until the shell's first frame has been painted, against one
//    bare login request to the same server (what the network alone costs).
// A frame counts once its whole paint has run, not when the first paint event arrives: the
// arrival comes before any pixel is drawn, so timing to it leaves out the drawing itself.
#include "app/ui/app_startup.h"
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
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Sees every event the application delivers, so it can tell when the delivery that painted a
// watched widget has returned: by then every child has painted and the frame has been flushed.
class PaintClockApp : public QApplication
{
public:
    using QApplication::QApplication;

    // Starts the clock; the frame counts once a widget for which `watched` holds has painted.
    void arm(std::function<bool(QWidget *)> watched)
    {
        m_watched = std::move(watched);
        m_seen = false;
        m_doneNs = -1;
        m_clock.start();
    }
    void disarm() { m_watched = nullptr; }
    bool painted() const { return m_doneNs >= 0; }
    double paintedMs() const { return double(m_doneNs) / 1e6; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool isPaint = event->type() == QEvent::Paint;
        if (m_watched && !m_seen && isPaint && receiver->isWidgetType() &&
            m_watched(static_cast<QWidget *>(receiver))) {
            m_seen = true;
            m_arrivedNs = m_clock.nsecsElapsed();
            m_paintDepth = m_depth;
        }
        // Kept right when a handler throws through the delivery.
        struct Depth
        {
            int &depth;
            explicit Depth(int &d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        };
        bool result = false;
        {
            const Depth nested(m_depth);
            result = QApplication::notify(receiver, event);
        }
        // The frame is done when the delivery the paint came in (an update request or an expose)
        // returns: by then every child has painted and the frame has been flushed. That delivery
        // may itself run inside a handler's nested event loop, whose end says nothing about the
        // frame. A paint outside any delivery is a direct repaint; its children follow it, so
        // the next outer delivery to end closes that frame.
        if (m_watched && m_seen && m_doneNs < 0 && !isPaint && m_depth < std::max(m_paintDepth, 1))
            m_doneNs = m_clock.nsecsElapsed();
        return result;
    }

    // When the watched widget's first paint event arrived, before anything was drawn.
    double arrivedMs() const { return double(m_arrivedNs) / 1e6; }
    QString state() const
    {
        return QStringLiteral("paint seen: %1, delivery depth: %2").arg(m_seen ? "yes" : "no").arg(m_depth);
    }

private:
    std::function<bool(QWidget *)> m_watched;
    QElapsedTimer m_clock;
    int m_depth = 0;
    bool m_seen = false;
    qint64 m_doneNs = -1;
    qint64 m_arrivedNs = -1;
    int m_paintDepth = 0;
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

std::unique_ptr<Preferences> benchPreferences(const QTemporaryDir &dir, const QString &baseDomain)
{
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), baseDomain);
    preferences->setString(QStringLiteral("locale"), QStringLiteral("en"));
    return preferences;
}

// The start of a device that has started before: its data folder and database file exist.
double startUp(PaintClockApp &app, const QTemporaryDir &dir, const QString &baseDomain)
{
    QWidget *window = nullptr;
    app.arm([&window](QWidget *w) { return window && w->window() == window; });
    AppStartup startup(dir.path(), benchPreferences(dir, baseDomain), std::make_unique<MemorySecureStore>());
    window = startup.start();
    window->resize(1280, 800);
    window->show();
    const bool painted = spin([&] { return app.painted(); });
    app.disarm();
    if (!painted || startup.failed()) {
        std::fprintf(stderr, "the start-up window never painted (%s)\n", qPrintable(app.state()));
        std::exit(1);
    }
    return app.paintedMs();
}

double bareWindow(PaintClockApp &app)
{
    QWidget *window = nullptr;
    app.arm([&window](QWidget *w) { return window && w->window() == window; });
    QWidget bare;
    window = &bare;
    bare.resize(1280, 800);
    bare.show();
    const bool painted = spin([&] { return app.painted(); });
    app.disarm();
    if (!painted) {
        std::fprintf(stderr, "the bare window never painted (%s)\n", qPrintable(app.state()));
        std::exit(1);
    }
    return app.paintedMs();
}

struct SignInTimes
{
    double painted = 0;
    double arrived = 0;
};

SignInTimes signIn(PaintClockApp &app, const QString &baseDomain, const DemoSignIn &demo)
{
    QTemporaryDir dir;
    AppScope scope(dir.path(), benchPreferences(dir, baseDomain), std::make_unique<MemorySecureStore>());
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

    app.arm([](QWidget *w) { return qobject_cast<MainShell *>(w) != nullptr; });
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("loginSignInButton")), Qt::LeftButton);
    const bool painted = spin([&] { return app.painted(); });
    app.disarm();
    if (!painted) {
        std::fprintf(stderr, "the shell never painted (%s)\n", qPrintable(app.state()));
        std::exit(1);
    }
    return {app.paintedMs(), app.arrivedMs()};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintClockApp app(argc, argv);
    TenantServer server;
    const DemoSignIn demo = server.state().seedDemo();
    server.start(0);
    constexpr int kRounds = 9;

    QTemporaryDir startDir;
    // The first of each is not counted: the first window of the process loads fonts and styles,
    // the first start makes the database file. Printed apart, for what a first start costs.
    const double coldBare = bareWindow(app);
    const double coldStart = startUp(app, startDir, server.baseDomain());
    std::vector<double> starts;
    std::vector<double> bareWindows;
    for (int round = 0; round < kRounds; ++round) {
        starts.push_back(startUp(app, startDir, server.baseDomain()));
        bareWindows.push_back(bareWindow(app));
    }
    std::printf("start-up to first painted frame: %.1f ms; bare window to first painted frame: %.1f ms "
                "(medians of %d, in turn)\n",
                median(starts), median(bareWindows), kRounds);
    std::printf("first of each in this process: bare window %.1f ms, then start-up on a new file %.1f ms\n", coldBare,
                coldStart);

    std::vector<double> signIns;
    std::vector<double> arrivals;
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        const SignInTimes times = signIn(app, server.baseDomain(), demo);
        signIns.push_back(times.painted);
        arrivals.push_back(times.arrived);
        bare.push_back(bareLogin(server, demo));
    }
    std::printf("sign-in to first painted shell frame: %.1f ms (its first paint event arrives at %.1f ms); one bare "
                "login request: %.2f ms (medians of %d, in turn)\n",
                median(signIns), median(arrivals), median(bare), kRounds);
    return 0;
}
