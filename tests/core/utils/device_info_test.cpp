/*
 * Checks how the device id is made, stored in the preferences and held by DeviceInfo between
 * calls. Each test has its own TestScope and runs init before it reads deviceId. The id held
 * belongs to DeviceInfo and not to a scope, so a test compares with a value it read after its own
 * init.
 */
#include "core/utils/device_info.h"

#include "core/l10n/failing_preferences.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

namespace {

const QString key = QString::fromLatin1(DeviceInfo::preferenceKey);

bool isUuidV4(const QString &id)
{
    // Version 4 shows in the 4 that opens the third group, the variant in the 8, 9, a or b that
    // opens the fourth. Braces do not match, so QUuid's default text form would fail.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form.match(id).hasMatch();
}

} // namespace

TEST(DeviceInfo, aFirstStartMakesAnIdAndLaterStartsKeepIt)
{
    TestScope scope;
    DeviceInfo::init(scope.preferences());
    const QString id = DeviceInfo::deviceId();
    EXPECT_TRUE(isUuidV4(id)) << id.toStdString();
    EXPECT_EQ(scope.preferences().string(key), id);

    // A second init on the same preferences plays the part of a restart.
    DeviceInfo::init(scope.preferences());
    EXPECT_EQ(DeviceInfo::deviceId(), id);
}

TEST(DeviceInfo, anEmptyStoredIdIsReplacedAndAnyOtherIsKept)
{
    TestScope scope;
    scope.preferences().setString(key, QString());
    DeviceInfo::init(scope.preferences());
    EXPECT_TRUE(isUuidV4(DeviceInfo::deviceId()));
    EXPECT_EQ(scope.preferences().string(key), DeviceInfo::deviceId());

    scope.preferences().setString(key, QStringLiteral("device-from-an-older-install"));
    DeviceInfo::init(scope.preferences());
    EXPECT_EQ(DeviceInfo::deviceId(), QStringLiteral("device-from-an-older-install"));
}

TEST(DeviceInfo, aBrokenStoreReachesTheCallerAndKeepsTheIdHeld)
{
    TestScope scope;
    DeviceInfo::init(scope.preferences());
    const QString held = DeviceInfo::deviceId();

    FailingPreferences unreadable;
    unreadable.failReads = true;
    EXPECT_THROW(DeviceInfo::init(unreadable), std::runtime_error);
    FailingPreferences unwritable;
    unwritable.failWrites = true;
    EXPECT_THROW(DeviceInfo::init(unwritable), std::runtime_error);
    EXPECT_EQ(DeviceInfo::deviceId(), held);
}
