/*
 * Seeds accounts straight into a test database, opens an application route in a real window, and
 * drives its widgets with synthetic input. A test stores its rows first and then calls open(),
 * which builds the router on first use and drains the event queue. Outcomes that arrive later are
 * polled through waitUntil, as toastSays does, because settle() runs a fixed number of passes and
 * waits for nothing in particular.
 */
#pragma once

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "db_probe.h"
#include "features/accounts/data/account_repository.h"
#include "profiles.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace account_screens {

// Filled by position in the tests' brace lists, so a field inserted in the middle would shift the
// values after it. The first three fields have no default and must be given, since store()
// converts them without a null check.
struct Stored
{
    const char *id;
    const char *code;
    const char *name;
    const char *type = "asset";
    const char *parent = nullptr;
    const char *nameAr = nullptr;
    double balance = 0;
    bool isParent = false;
    bool system = false;
    const char *role = nullptr;
    const char *nature = "debit";
    bool active = true;
};

inline std::optional<QString> textOrNone(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Rows as the pull leaves them: synced, nothing queued.
inline void store(AppDatabase &db, std::initializer_list<Stored> rows)
{
    // Each row is created one second after the one before it, so sorting by created_at gives the
    // order of the list.
    qint64 created = 1'700'000'000;
    for (const Stored &s : rows) {
        AccountsCompanion row =
            AccountsCompanion::insert(QString::fromUtf8(s.id), QString::fromUtf8(s.code), QString::fromUtf8(s.name),
                                      QString::fromUtf8(s.type), QString::fromUtf8(s.nature));
        row.parentId = textOrNone(s.parent);
        row.nameAr = textOrNone(s.nameAr);
        row.currentBalance = s.balance;
        // One figure serves both balances: a row given 1500 has a current and an opening balance
        // of 1500.
        row.openingBalance = s.balance;
        row.isParent = s.isParent;
        row.isSystem = s.system;
        row.defaultFor = textOrNone(s.role);
        row.active = s.active;
        row.synced = true;
        row.createdAt = DateTime::fromUnixSeconds(created++);
        await(db.insert(row));
    }
}

// Right to left for as long as it lives.
struct RightToLeft
{
    RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    // Goes back to left to right, not to the direction found at construction, so two of these must
    // not be nested.
    ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

// The ledger's routes in a signed-in window (role 1, nothing answering, engine paused).
class AccountScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }

    void open(const QString &location)
    {
        // Built on the first call, so a test can store rows or change the layout direction
        // beforehand; later calls navigate in the same window.
        if (!router) {
            router = AppRoutes::makeRouter(scope.appScope());
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router->view());
            window.resize(900, 900);
            window.show();
        }
        router->go(location);
        settle();
    }
    void settle()
    {
        // Deferred deletes are sent explicitly because processEvents() alone may leave them
        // pending. Repeating the pair lets work posted by one pass run in the next.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    AppDatabase &db() { return scope.database(); }
    AccountRepository &repo() { return scope.appScope().service<AccountRepository>(); }
    std::optional<Account> row(const QString &id) { return await(repo().getById(id)); }

    // Typed as a keyboard would: QTest's key clicks take ASCII only, so the text comes as one
    // key event carrying it.
    void type(VTextField *field, const QString &text)
    {
        // Clearing goes through a key press too, so an empty text still reaches the field as an
        // edit.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (text.isEmpty())
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field->lineEdit(), &press);
    }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool toastSays(const QString &message)
    {
        return waitUntil([&] {
            for (VToast *toast : window.findChildren<VToast *>())
                if (toast->message() == message)
                    return true;
            return false;
        });
    }
    QStringList toasts() const
    {
        QStringList out;
        for (VToast *toast : window.findChildren<VToast *>())
            out << toast->message();
        return out;
    }
    void clearToasts()
    {
        // Deleted at once, so that an old toast cannot satisfy the next toastSays().
        for (VToast *toast : window.findChildren<VToast *>())
            delete toast;
    }
    VConfirmDialog *dialog() const { return window.findChild<VConfirmDialog *>(); }

    // Members are destroyed in reverse order: the router goes before the window that hosts its
    // view, and the scope outlives both.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
};

} // namespace account_screens
