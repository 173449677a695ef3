#include "test_scope.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(AppDatabase, firstQueryCreatesTheFileAtTheCurrentVersion)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    EXPECT_FALSE(QFile::exists(scope.databasePath())) << "nothing is opened before the first query";
    const int version = await(db.run([](SqlConnection &c) { return c.userVersion(); }));
    EXPECT_EQ(version, 45);
    EXPECT_TRUE(QFile::exists(scope.databasePath()));
}
