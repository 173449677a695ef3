#include "core/utils/log_escaping.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#ifdef VELTANO_CORE_TESTS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

// Tests run with a real event loop (the database answers through it) under the offscreen
// platform, so widget tests need no display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application does: what tests log reads as it would in the field.
    LogEscaping::install();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    keepTestsOnLoopback();
    return RUN_ALL_TESTS();
}
