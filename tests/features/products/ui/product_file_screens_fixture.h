/*
 * Hosts one screen in a real window so that a test can press its buttons and read its texts by
 * object name. The constructor signs in and sets the direction, open() builds and shows the
 * screen, and the other helpers then act on it. They search through the screen pointer, so open()
 * has to come before press(), text() and shown().
 */
#pragma once

#include "catalogue_writes.h"
#include "db_probe.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/theme/app_motion.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

// One of the product file screens alone in a window, in the language asked for, on a signed-in
// scope whose engine is paused.
template <class Screen> class ProductFileScreenFixture
{
public:
    explicit ProductFileScreenFixture(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        signInOffline(scope);
        window.setLayoutDirection(direction);
    }

    Screen &open()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new Screen(scope.appScope(), &window);
        layout->addWidget(screen);
        window.resize(400, 900);
        window.show();
        settle();
        return *screen;
    }
    void settle()
    {
        QCoreApplication::processEvents();
        // Widgets released with deleteLater() are not removed by processEvents() alone here, so
        // their deletion is forced. The second pass handles what the deletions set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void press(const char *name)
    {
        auto *w = screen->template findChild<QWidget *>(QString::fromLatin1(name));
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(w) << name;
        ASSERT_TRUE(w->isVisible()) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    QString text(const char *name)
    {
        auto *t = screen->template findChild<VText *>(QString::fromLatin1(name));
        // Visibility is asked relative to the screen, and the placeholder keeps a hidden text
        // apart from an empty one.
        return t && t->isVisibleTo(screen) ? t->text() : QStringLiteral("<hidden>");
    }
    bool shown(const char *name)
    {
        auto *w = screen->template findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(screen);
    }
    void addProduct(const QString &id, const QString &name, double price)
    {
        execute(scope.database(), u"INSERT INTO products (id, name, selling_price) VALUES (?, ?, ?)"_qs,
                {id, name, price});
    }

    // Declared first and so destroyed last, after the window and its widgets.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    Screen *screen = nullptr;
};
