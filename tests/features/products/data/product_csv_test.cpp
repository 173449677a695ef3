#include "features/products/data/product_csv.h"

#include "std_text.h"

#include <gtest/gtest.h>

namespace {

QString shown(const std::vector<QStringList> &lines)
{
    QStringList out;
    for (const QStringList &cells : lines)
        out << u"["_qs + cells.join(u"|"_qs) + u"]"_qs;
    return out.join(QString());
}

} // namespace

TEST(ProductCsv, cellsAreQuotedOnlyWhenTheyMustBeAndLinesJoinedByCrLfAfterAByteOrderMark)
{
    const QByteArray file = ProductCsv::write({{u"Code"_qs, u"Name"_qs},
                                               {u"00123"_qs, u"Tea, \"green\""_qs},
                                               {u""_qs, u"two\r\nlines"_qs},
                                               {u"=1+2"_qs, u"شاي"_qs}});
    EXPECT_EQ(file, QByteArray("\xEF\xBB\xBF"
                               "Code,Name\r\n"
                               "00123,\"Tea, \"\"green\"\"\"\r\n"
                               ",\"two\r\nlines\"\r\n"
                               "=1+2,") +
                        u"شاي"_qs.toUtf8());
}

TEST(ProductCsv, readingGivesEveryCellAsWrittenWhateverTheLineEnds)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString lines;
    };
    const std::vector<Case> cases{
        {"empty", "", ""},
        {"only the byte-order mark", "\xEF\xBB\xBF", ""},
        {"no byte-order mark, LF ends, a last line end adds no line", "a,b\nc,d\n", "[a|b][c|d]"},
        {"CR LF ends",
         "\xEF\xBB\xBF"
         "a,b\r\nc,d",
         "[a|b][c|d]"},
        {"lone CR ends", "a\rb\r", "[a][b]"},
        {"an empty line, and a second line end at the end", "a\n\nb\n\n", "[a][][b][]"},
        {"numbers stay text as written", "00123,1.50,\"2.9\", 7 ", "[00123|1.50|2.9| 7 ]"},
        {"quoted commas, quotes and line ends belong to the cell",
         "\"a,b\",\"say \"\"hi\"\"\",\"x\r\ny\",\"p\nq\"\r\nz", "[a,b|say \"hi\"|x\r\ny|p\nq][z]"},
        {"empty cells, quoted or not", ",\"\",", "[||]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(shown(ProductCsv::read(c.bytes))), s(c.lines));
    }
}

TEST(ProductCsv, whatIsWrittenReadsBackTheSame)
{
    const std::vector<QStringList> lines{ProductCsv::header(),
                                         {u"x"_qs, u"\"quoted\""_qs, u"a\nb"_qs, u"c\r\nd"_qs, u","_qs, u""_qs}};
    EXPECT_EQ(ProductCsv::read(ProductCsv::write(lines)), lines);
}

TEST(ProductCsv, bytesThatAreNotUtf8AndAQuoteNeverClosedAreRefusedWithAClearMessage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const std::vector<Case> cases{
        {"Latin-1 text", "Caf\xE9,1\r\n", "The file is not UTF-8 text."},
        {"a quote left open on line 2", "a\r\n\"b,\r\nc", "Line 2: a quoted cell is never closed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ProductCsv::read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ProductCsv::ReadError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
