/*
 * Tests the CSV text layer beneath product export and import: rows of cells to bytes, bytes back
 * to rows, and reading from a file. Small inputs fix the rules for quoting, line ends and
 * refusals, and large ones check that reading in pieces changes nothing. The two directions are
 * also tested against each other, so a change to the quoting rules has to be made in both.
 */
#include "features/products/data/product_csv.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Two lines of two cells show as [a|b][c|d]. A line with one empty cell shows as [], which keeps
// it apart from no line at all.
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
    // The mark stands in a literal of its own because a hex escape takes in as many hex digits as
    // follow, and the C of Code is one. Only a comma, a quote or a line end brings quotes; the
    // empty cell stays bare.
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
    // One line end closes a line and a further one makes an empty line, so "a\n\nb\n\n" gives four
    // lines. Blanks around a cell are kept, as in " 7 "; trimming is left to the importer.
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
            // Caught by hand and not with EXPECT_THROW, so that the message can be compared too.
            ProductCsv::read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ProductCsv::ReadError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ProductCsv, aFileOfManyPiecesReadsLikeOneWhereverAPieceEnds)
{
    // The file is read 64 KiB at a time; these lines put a two-byte letter, a CR LF, a doubled
    // quote and a quoted line end across the first piece's end.
    constexpr int piece = 64 * 1024;
    const QByteArray bom("\xEF\xBB\xBF");
    // Gives as many letters as leave the wanted number of bytes free in the first piece, counting
    // the mark: filler(1) is 65536 - 3 - 1 = 65532 letters, so the next byte is the last of the
    // piece. Cases that open with a quote use filler(2) to make room for it.
    const auto filler = [&](int before) { return QByteArray(piece - bom.size() - before, 'x'); };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::vector<QStringList> lines;
    };
    const std::vector<Case> cases{
        {"a letter", bom + filler(1) + "خبز,1", {{QString::fromLatin1(filler(1)) + u"خبز"_qs, u"1"_qs}}},
        {"a line end", bom + filler(1) + "\r\nb", {{QString::fromLatin1(filler(1))}, {u"b"_qs}}},
        {"a doubled quote", bom + "\"" + filler(2) + "\"\"\"", {{QString::fromLatin1(filler(2)) + u"\""_qs}}},
        {"a quoted line end",
         bom + "\"" + filler(2) + "\r\n\",c",
         {{QString::fromLatin1(filler(2)) + u"\r\n"_qs, u"c"_qs}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProductCsv::read(c.bytes), c.lines);
    }

    // Many pieces, each line read as written.
    std::vector<QStringList> many{ProductCsv::header()};
    // The last cell grows from 0 to 96 two-byte letters and starts over, which moves the piece
    // ends to different places within the lines.
    for (int i = 0; i < 20000; ++i)
        many.push_back({u"C%1"_qs.arg(i), u"شاي \"%1\""_qs.arg(i), u"a,\nb"_qs, QString(i % 97, u'ب')});
    EXPECT_EQ(ProductCsv::read(ProductCsv::write(many)), many);
}

TEST(ProductCsv, aFileIsReadWholeBeforeItsFirstLineIsHandedOut)
{
    QTemporaryDir dir;
    // Each call overwrites the same path, and the file is closed on return, before FileLines opens
    // it.
    const auto file = [&](const QByteArray &bytes) {
        const QString path = dir.filePath(u"f.csv"_qs);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    };
    QByteArray good;
    // About 24 bytes a line, so the text spans many pieces of 64 KiB.
    for (int i = 0; i < 30000; ++i)
        good += "line " + QByteArray::number(i) + ",\"two\r\nrows\"\r\n";
    CsvText::FileLines lines(file(good));
    // The count is known before the first next(), and a quoted line end does not add to it.
    EXPECT_EQ(lines.count(), 30000);
    EXPECT_EQ(lines.next(), (QStringList{u"line 0"_qs, u"two\r\nrows"_qs}));

    // The faults come after all the good lines: a wrong byte in the middle, a two-byte letter cut
    // off at the end and a quote left open. The constructor has to throw, so that a caller never
    // starts on a file that fails later.
    for (const QByteArray &bad : {good + "Caf\xE9,1\r\n" + good, good + "\xD8", good + "\"open"})
        EXPECT_THROW(CsvText::FileLines{file(bad)}, CsvText::ReadError);
    EXPECT_THROW(CsvText::FileLines{dir.filePath(u"missing.csv"_qs)}, std::runtime_error);
}
