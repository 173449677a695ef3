#include "core/api/endpoints.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Endpoints, onlyAPlainIdIsJoinedIntoAPath)
{
    struct Case
    {
        QString id;
        bool plain, fromServer;
    };
    const Case cases[] = {
        {u"42"_qs, true, true},       {u"a1b2-c3_d4"_qs, true, true}, {u"%LOCAL_abc-1%"_qs, true, false},
        {u""_qs, false, false},       {u"42\n"_qs, false, false},     {u"42/../7"_qs, false, false},
        {u"42?x=1"_qs, false, false}, {u"4 2"_qs, false, false},      {u"%LOCAL_abc%\n"_qs, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        if (c.plain)
            EXPECT_EQ(Endpoints::pathId(c.id), c.id);
        else
            EXPECT_THROW(Endpoints::pathId(c.id), std::invalid_argument);
        if (c.fromServer)
            EXPECT_EQ(Endpoints::serverPathId(c.id), c.id);
        else
            EXPECT_THROW(Endpoints::serverPathId(c.id), std::invalid_argument);
    }
    EXPECT_EQ(Endpoints::accountStatement(u"7"_qs), u"/accounts/7/statement"_qs);
    EXPECT_THROW(Endpoints::accountStatement(u"7\n"_qs), std::invalid_argument);
}
