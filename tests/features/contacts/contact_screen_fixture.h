/*
 * Opens a contact route in a real window and drives it as a user would, over the test scope's own
 * database. SetUp signs in, open() builds the router and shows its view, and the helpers then
 * type, click and answer dialogs, turning the event loop until the result can be seen. Rows are
 * put in and read back through the same scope the screens use, so a test can compare the screen
 * with the table.
 */
#pragma once

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "contacts_table.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// The contact routes in a signed-in window (role 1, nothing answering, engine paused).
class ContactScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }

    // Call it once in a test: it gives the window its layout, and a QWidget takes only one.
    void open(const QString &location, int width = 900)
    {
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(width, 900);
        window.show();
        router->go(location);
        settle();
    }
    // Deferred deletes are sent by hand because processEvents() alone does not run them here.
    // Further passes pick up what the earlier ones posted.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Writes the table directly. A row given a server id is stored as synced, one without as not
    // yet synced.
    QString store(const QString &id, const QString &name, std::optional<QString> phone, bool customer, bool supplier,
                  bool employee, double balance = 0, std::optional<QString> serverId = {})
    {
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.phone = phone;
        row.isCustomer = customer;
        row.isSupplier = supplier;
        row.isEmployee = employee;
        row.balance = balance;
        row.serverId = serverId;
        row.synced = serverId.has_value();
        await(scope.database().insert(row));
        return id;
    }
    std::optional<Contact> stored(const QString &id)
    {
        return await(scope.database().run(
            [id](SqlConnection &c) { return c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {id}); }));
    }
    std::vector<Contact> all()
    {
        return await(scope.database().select(ContactsTable{}, {}, {}, QStringLiteral("rowid")));
    }

    // Typed as a keyboard would: QTest's key clicks take ASCII only, so the text comes as one
    // key event carrying it.
    void type(VTextField *field, const QString &text)
    {
        // A field without a line edit is taken to be a multi-line one.
        QWidget *input = field->lineEdit() ? static_cast<QWidget *>(field->lineEdit())
                                           : static_cast<QWidget *>(field->plainTextEdit());
        input->setFocus();
        // Select all and delete first, so the text replaces what was there; an empty text just
        // clears the field.
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        if (text.isEmpty())
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(input, &press);
    }
    void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    VConfirmDialog *dialog() const { return window.findChild<VConfirmDialog *>(); }
    // Waits for the dialog to come and then to be gone. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void answer(bool confirm)
    {
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        press(confirm ? dialog()->confirmButton() : dialog()->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
        settle();
    }
    bool snackSays(const QString &text)
    {
        return waitUntil([&] {
            const VSnackBar *bar = VSnackBar::shown(&window);
            return bar && bar->text() == text;
        });
    }

    // Members are destroyed in reverse, so the router goes before the window and both before the
    // scope.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
};
