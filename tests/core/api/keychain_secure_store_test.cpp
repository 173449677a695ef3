#include "core/storage/keychain_secure_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUuid>

// Whether or not this machine has a keychain, the store keeps what it is given for the session;
// without one it says so, so the sign-in can tell the user.
TEST(KeychainSecureStore, keepsValuesWithOrWithoutAKeychain)
{
    KeychainSecureStore store(u"veltano-test-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = u"auth_token"_qs;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    await(store.write(key, u"tok-1"_qs));
    EXPECT_EQ(await(store.read(key)), std::optional<QString>(u"tok-1"_qs));
    await(store.remove(key));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    await(store.remove(key));
    EXPECT_LT(timer.elapsed(), 20000);
    RecordProperty("persistent", store.persistent() ? "yes" : "no");
}
