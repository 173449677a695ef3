/*
 * Lays a contact's statement out as an A4 document and paints it, in Arabic or English, onto a
 * paged device or into PDF bytes. layOut does the measuring: a Composer turns texts into measured
 * pieces, block functions combine the pieces into a height and a draw closure, and layOut places
 * the blocks on flowing pages or in one column shrunk to a single page. The result is a shared
 * Laid with one list of paint operations per page. paint replays those lists under a scale that
 * fits the device, so layOut must come first; toPdf is paint onto a PDF writer.
 */
#include "features/contacts/data/statement_pdf_document.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// The document's colours. A PDF is paper, the same in the light and the dark theme, so these
// are the page's own and not theme tokens.
namespace Ink {
const QColor text(0x21, 0x21, 0x21);
const QColor title(0x1E, 0x3A, 0x8A);
const QColor ruleMiddle(0x3B, 0x82, 0xF6);
const QColor grey(0x75, 0x75, 0x75);
const QColor darkGrey(0x61, 0x61, 0x61);
const QColor contactBox(0xF5, 0xF5, 0xF5);
const QColor cardFill(0xF8, 0xFA, 0xFC);
const QColor line(0xE0, 0xE0, 0xE0);
const QColor debit(0x1D, 0x4E, 0xD8);
const QColor credit(0x04, 0x78, 0x57);
const QColor headerRow(0x1E, 0x40, 0xAF);
// Fills the first, third and fifth row and so on: entryRow counts from zero and gives this colour
// to the even indexes.
const QColor oddRow(0xF9, 0xFA, 0xFB);
const QColor totalsFill(0xF0, 0xF9, 0xFF);
const QColor totalsLine(0xBA, 0xE6, 0xFD);
const QColor owedToUs(0x15, 0x80, 0x3D);
const QColor weOwe(0xB9, 0x1C, 0x1C);
const QColor employee(0x05, 0x96, 0x69);
const QColor supplier(0xDC, 0x68, 0x03);
const QColor customer(0x25, 0x63, 0xEB);
} // namespace Ink

// Below a cent a balance prints as 0.00 and is settled.
constexpr double settledTolerance = 0.01;
// The space in points between blocks on flowing pages; the one-page form takes its gap from the
// chosen scale instead.
constexpr double summaryGap = 14;
// Relative widths of date, voucher, description, debit, credit and balance, in that order. Only
// their proportions matter, since columnsFor divides by their sum, but the order must match the
// cells built in tableHeaderRow and entryRow.
constexpr std::array<double, 6> columnShares{1.1, 2, 2.8, 1, 1, 1.2};

// Each piece of the document picks its Arabic or English text here.
struct Labels
{
    bool rtl;
    QString pick(const char16_t *english, const char16_t *arabic) const
    {
        return QString::fromUtf16(rtl ? arabic : english);
    }
};

// How one text is set: the size is in points, and the colour is applied when the piece is drawn,
// not when it is laid out.
struct Style
{
    double size;
    bool bold;
    QColor color;
};

// One run of text laid out in points: wrapped to its width (or as wide as it runs), aligned in it.
struct Piece
{
    // Shared because a QTextLayout cannot be copied, while pieces are copied into the draw
    // closures that outlive the function that laid them out.
    std::shared_ptr<QTextLayout> layout;
    double width = 0;
    double height = 0;
    QColor color;

    void draw(QPainter &painter, double x, double y) const
    {
        painter.setPen(color);
        layout->draw(&painter, QPointF(x, y));
    }
};

// A laid-out part of the page: its height at the width it was laid out for, and how it paints
// with its top left corner at a point.
struct Block
{
    double height = 0;
    // Runs long after the block was built, when the Composer is gone, so the closure must own what
    // it paints with. Capture values here, not references to locals or to the Composer.
    std::function<void(QPainter &, QPointF)> draw;
};

// For texts that must not bring their own line breaks. The pair "\r\n" is replaced first;
// otherwise it would turn into two spaces.
QString singleLine(QString text)
{
    text.replace(u"\r\n"_qs, u" "_qs);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// A description keeps its own line breaks inside its cell.
QString keptLines(QString text)
{
    // QTextLayout breaks a line at the line separator character and not at "\n", so the breaks are
    // translated. The pair goes first here too, or it would leave an empty line in the cell.
    text.replace(u"\r\n"_qs, QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// A text from the data runs in the direction its first strong letter gives, so a Latin phone
// number keeps its "+" in front on an Arabic page and an Arabic address reads right to left on
// an English one.
Qt::LayoutDirection directionOf(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// Fills a rounded box and, when a border is given as width and colour, strokes the same path. The
// stroke is centred on the edge, so half its width falls outside the box.
void fillRounded(QPainter &painter, const QRectF &box, double radius, const QColor &fill,
                 std::optional<std::pair<double, QColor>> border = std::nullopt)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    if (border) {
        painter.setPen(QPen(border->second, border->first));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

bool isSettled(double balance)
{
    return std::abs(balance) < settledTolerance;
}

// Whether the balance is owed to the shop: a customer's (or employee's) debit balance, a
// supplier's credit balance. A contact that is also a supplier counts as one.
bool owedToUs(double balance, const Contact &contact)
{
    return contact.isSupplier ? balance < 0 : balance > 0;
}

QColor balanceColor(double balance, const Contact &contact)
{
    // Must come before the direction test: for a balance of exactly 0 owedToUs is false, which
    // would paint a settled account in the colour of a debt.
    if (isSettled(balance))
        return Ink::grey;
    return owedToUs(balance, contact) ? Ink::owedToUs : Ink::weOwe;
}

QString balanceStatus(double balance, const Contact &contact, const Labels &labels)
{
    // Uses the same test in the same order as balanceColor, so the wording and the colour of a
    // balance agree. Change the two together.
    if (isSettled(balance))
        return labels.pick(u"Settled", u"الحساب مسوّى");
    return owedToUs(balance, contact) ? labels.pick(u"Owed to us", u"مستحق لنا")
                                      : labels.pick(u"We owe", u"مستحق علينا");
}

// A contact with several roles gets one colour, with employee before supplier before customer. Its
// badge text still lists every role, so a customer who is also a supplier reads as both in the
// supplier's colour.
QColor contactTypeColor(const Contact &contact)
{
    if (contact.isEmployee)
        return Ink::employee;
    if (contact.isSupplier)
        return Ink::supplier;
    if (contact.isCustomer)
        return Ink::customer;
    return Ink::grey;
}

// The type colour tinted on white, as the badge's fill.
QColor tinted(const QColor &color)
{
    // Mixes 12 percent of the colour with 88 percent white, channel by channel: a channel at 0
    // becomes 0.88, one at 0.5 becomes 0.94, and one at 1 stays 1.
    const auto tint = [](double part) { return 0.12 * part + 0.88; };
    return QColor::fromRgbF(float(tint(color.redF())), float(tint(color.greenF())), float(tint(color.blueF())));
}

QString periodText(const std::optional<StatementPeriod> &period, const Labels &labels)
{
    // An absent period means the whole history. When there is one, only the calendar days of its
    // two ends are printed and their times are dropped.
    if (!period)
        return labels.pick(u"All time", u"الكل");
    // From the start to the end in the page's reading order: on a right-to-left page the start
    // stands on the right and the arrow points left.
    return StatementPdfDocument::dateText(period->start.date()) + (labels.rtl ? u"  ←  "_qs : u"  →  "_qs) +
           StatementPdfDocument::dateText(period->end.date());
}

// Lays out every piece of one document: the faces, the direction, the set of sizes.
class Composer
{
public:
    // Input and scale are kept by reference, so both must outlive the Composer; layOut keeps them
    // alive for the whole layout. The resolution is set in dots per metre: 2835 times 0.0254 gives
    // about 72 dots an inch.
    Composer(const StatementPdfDocument::Input &input, const StatementPdfScale &scale)
        : m_input(input), m_scale(scale), m_labels{input.rtl}, m_reference(1, 1, QImage::Format_RGB32)
    {
        // Laid out against a device of 72 dots an inch, a unit is a point on every page the
        // layout later paints on, whatever that page's resolution.
        m_reference.setDotsPerMeterX(2835);
        m_reference.setDotsPerMeterY(2835);
    }

    bool rtl() const { return m_input.rtl; }
    Qt::LayoutDirection pageDirection() const { return rtl() ? Qt::RightToLeft : Qt::LeftToRight; }
    Qt::Alignment startAlign() const { return rtl() ? Qt::AlignRight : Qt::AlignLeft; }
    const Labels &labels() const { return m_labels; }
    const StatementPdfScale &scale() const { return m_scale; }
    const StatementPdfDocument::Input &input() const { return m_input; }

    // Laid out as wide as it runs when `width` is not positive, else wrapped to `width`.
    Piece text(const QString &content, const Style &style, double width = 0, Qt::Alignment align = {},
               std::optional<Qt::LayoutDirection> direction = std::nullopt) const
    {
        // The piece keeps its own layout object, so the text can be measured now and drawn later
        // without being laid out again.
        auto layout = std::make_shared<QTextLayout>(content, font(style), &m_reference);
        QTextOption option;
        // A width of zero or less selects the natural form. Callers that want wrapping therefore
        // clamp their computed width to at least 1, or a very narrow cell would run on in one
        // line.
        const bool natural = width <= 0;
        const Qt::Alignment horizontal =
            natural ? Qt::Alignment(Qt::AlignLeft) : (align == Qt::Alignment() ? startAlign() : align);
        // AlignAbsolute keeps left and right literal; without it Qt mirrors them for right-to-left
        // text. Natural pieces are set to the left because their line is a million units wide, and
        // aligning right would push the text far off the page.
        option.setAlignment(horizontal | Qt::AlignAbsolute);
        option.setTextDirection(direction.value_or(pageDirection()));
        // Breaks between words where it can and inside a word where it must, so a long voucher
        // number without blanks wraps in its cell instead of running over the next one.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        // Keeps the shaping results after endLayout, which Qt otherwise discards and would have to
        // compute again when the text is drawn.
        layout->setCacheEnabled(true);
        // The Arabic face keeps room above and below for stacked marks these texts do not use:
        // lines step at 1.5 times the size at most, centred on their step.
        const double widestStep = style.size * 1.5;
        double height = 0;
        double widest = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(natural ? 1e6 : std::max(1.0, width));
            const double step = std::min<double>(line.height(), widestStep);
            line.setPosition(QPointF(0, height - (line.height() - step) / 2));
            height += step;
            widest = std::max<double>(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        // A natural piece reports its widest line as its width, which callers use to place it; a
        // wrapped piece reports the width it was given, even if its text is shorter.
        return {std::move(layout), natural ? widest : width, height, style.color};
    }

private:
    // Hinting is turned off so that glyph widths are not rounded to a pixel grid. Line breaks
    // found at the reference resolution then still hold when the page is painted at another scale.
    QFont font(const Style &style) const
    {
        QFont f;
        f.setFamilies(m_input.families);
        f.setPointSizeF(style.size);
        f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        return f;
    }

    const StatementPdfDocument::Input &m_input;
    const StatementPdfScale &m_scale;
    Labels m_labels;
    QImage m_reference;
};

// The title, the generation date and the type badge; the coloured rule; the contact's box.
Block header(const Composer &c, double width)
{
    const StatementPdfScale &s = c.scale();
    const Labels &l = c.labels();
    const Contact &contact = c.input().contact;
    const Piece title = c.text(l.pick(u"Account Statement", u"كشف حساب"), {s.title, true, Ink::title});
    const Piece generatedLabel = c.text(l.pick(u"Generated on:", u"تاريخ الإصدار:"), {s.small, false, Ink::grey});
    // Set left to right on either kind of page, so that the parts of the date keep their order in
    // Arabic surroundings.
    const Piece generatedDate =
        c.text(StatementPdfDocument::dateText(c.input().today), {s.small, false, Ink::grey}, 0, {}, Qt::LeftToRight);
    const QColor typeColor = contactTypeColor(contact);
    const Piece badge = c.text(StatementPdfDocument::contactTypeLabel(contact, c.rtl()), {s.badge, true, typeColor});
    // The padding is 10 at each side and 5 above and below. The draw closure offsets the badge
    // text by the same 10 and 5, so these numbers must change together.
    const double badgeWidth = badge.width + 20;
    const double badgeHeight = badge.height + 10;
    const double generatedHeight = std::max(generatedLabel.height, generatedDate.height);
    // The title stands above the generation date with a gap of 3, and the badge stands beside
    // both; the taller side sets the height, and the rule begins below it.
    const double firstLine = std::max(title.height + 3 + generatedHeight, badgeHeight);

    // The contact's box: the name, then its fields that are there, flowing over lines.
    const double inset = 0.7 * s.cardInset;
    // Kept at 1 or more because text() reads a width of zero or less as a request not to wrap.
    const double inner = std::max(1.0, width - 2 * inset);
    const Piece name = c.text(singleLine(contact.name), {s.contactName, true, Ink::text}, inner, c.startAlign(),
                              directionOf(contact.name));
    struct PlacedPiece
    {
        Piece piece;
        double x, y;
    };
    std::vector<PlacedPiece> fields;
    const std::array<std::pair<QString, std::optional<QString>>, 4> present{{
        {l.pick(u"Phone", u"الهاتف"), contact.phone},
        {l.pick(u"Email", u"البريد"), contact.email},
        {l.pick(u"Tax #", u"الرقم الضريبي"), contact.taxNumber},
        {l.pick(u"Address", u"العنوان"), contact.address},
    }};
    double cursor = 0, lineTop = 0, lineHeight = 0;
    bool any = false;
    for (const auto &[label, value] : present) {
        // A field that is missing or holds only blanks is left out with its label and takes up no
        // room.
        if (!value || value->trimmed().isEmpty())
            continue;
        const Piece labelPiece = c.text(label + u": "_qs, {s.small, false, Ink::grey});
        const QString shown = singleLine(*value);
        Piece valuePiece = c.text(shown, {s.small, false, Ink::text}, 0, {}, directionOf(shown));
        const double room = std::max(1.0, inner - labelPiece.width);
        // The value is first measured at its natural width. Only when it does not fit beside its
        // label is it laid out again, wrapped to the room left, so a short value keeps its true
        // width and others can follow on the same line.
        if (valuePiece.width > room)
            valuePiece = c.text(shown, {s.small, false, Ink::text}, room, c.startAlign(), directionOf(shown));
        const double fieldWidth = labelPiece.width + valuePiece.width;
        const double fieldHeight = std::max(labelPiece.height, valuePiece.height);
        // Fields on one line stand 16 apart. With 300 of room, a cursor at 120 and a field 170
        // wide, 120 + 16 + 170 is 306, so the field starts a new line. The first field is placed
        // without this test, as there is nothing to move below.
        if (any && cursor + 16 + fieldWidth > inner) {
            lineTop += lineHeight + 2;
            cursor = 0;
            lineHeight = 0;
        } else if (any) {
            cursor += 16;
        }
        // The cursor counts from the reading start. On a right-to-left page it is mirrored: with
        // 300 of room, the first field, 100 wide, gets x = 200, its label at the right end and its
        // value to the left of the label.
        const double fieldX = c.rtl() ? inner - cursor - fieldWidth : cursor;
        const double labelX = c.rtl() ? fieldX + fieldWidth - labelPiece.width : fieldX;
        const double valueX = c.rtl() ? fieldX : fieldX + labelPiece.width;
        fields.push_back({labelPiece, labelX, lineTop});
        fields.push_back({valuePiece, valueX, lineTop});
        cursor += fieldWidth;
        lineHeight = std::max(lineHeight, fieldHeight);
        any = true;
    }
    // lineTop covers only the finished lines, so the height of the last one is added here. The 4
    // is the gap below the name, which the draw closure repeats in fieldsTop.
    const double fieldsHeight = any ? 4 + lineTop + lineHeight : 0;
    const double boxHeight = 2 * inset + name.height + fieldsHeight;
    const double ruleTop = firstLine + s.ruleGap;
    // The 2 is the thickness of the coloured rule, which has the same gap above and below it.
    const double boxTop = ruleTop + 2 + s.ruleGap;
    // Copied into a local so that the closure captures a plain bool. Calling c.rtl() inside would
    // capture a whole Composer, whose reference to the caller's input may no longer be valid when
    // the page is painted.
    const bool rtl = c.rtl();

    Block block;
    block.height = boxTop + boxHeight + 6;
    block.draw = [=](QPainter &p, QPointF at) {
        const double x = at.x(), y = at.y();
        // A natural piece is always drawn from its left edge, so a right-aligned position is the
        // right edge less the measured width.
        const double titleX = rtl ? x + width - title.width : x;
        title.draw(p, titleX, y);
        const double generatedWidth = generatedLabel.width + 4 + generatedDate.width;
        const double generatedX = rtl ? x + width - generatedWidth : x;
        const double generatedY = y + title.height + 3;
        if (rtl) {
            generatedLabel.draw(p, generatedX + generatedDate.width + 4, generatedY);
            generatedDate.draw(p, generatedX, generatedY);
        } else {
            generatedLabel.draw(p, generatedX, generatedY);
            generatedDate.draw(p, generatedX + generatedLabel.width + 4, generatedY);
        }
        // The badge stands at the reading end, opposite the title, and is centred in the first
        // line's height.
        const QRectF badgeBox(rtl ? x : x + width - badgeWidth, y + (firstLine - badgeHeight) / 2, badgeWidth,
                              badgeHeight);
        fillRounded(p, badgeBox, 6, tinted(typeColor), std::pair(0.6, typeColor));
        badge.draw(p, badgeBox.x() + 10, badgeBox.y() + 5);

        QLinearGradient gradient(x, 0, x + width, 0);
        gradient.setColorAt(0, Ink::title);
        gradient.setColorAt(0.5, Ink::ruleMiddle);
        gradient.setColorAt(1, Qt::white);
        p.fillRect(QRectF(x, y + ruleTop, width, 2), gradient);

        fillRounded(p, QRectF(x, y + boxTop, width, boxHeight), 6, Ink::contactBox);
        name.draw(p, x + inset, y + boxTop + inset);
        // The stored field positions are relative to this point, just under the name, and to the
        // left inset of the box.
        const double fieldsTop = y + boxTop + inset + name.height + 4;
        for (const PlacedPiece &field : fields)
            field.piece.draw(p, x + inset + field.x, fieldsTop + field.y);
    };
    return block;
}

// The period, the two totals and the balance as four tiles in one line.
Block summaryCard(const Composer &c, double width)
{
    const StatementPdfScale &s = c.scale();
    const Labels &l = c.labels();
    const ContactBalanceSummary &summary = c.input().summary;
    const double inset = s.cardInset;
    const double inner = std::max(4.0, width - 2 * inset);
    const double divider = 6 + 0.5 + 6;
    // Three dividers of 12.5 stand between four equal tiles. With an inner width of 520, that
    // leaves 482.5 and gives each tile 120.625.
    const double tileWidth = std::max(1.0, (inner - 3 * divider) / 4);
    struct Tile
    {
        Piece label, value;
    };
    // Labels follow the page's direction, while each value is given its own: amounts run left to
    // right so that a minus sign stays in front, and the period follows the page because its arrow
    // does.
    const auto tile = [&](const QString &label, const QString &value, double size, const QColor &color,
                          Qt::LayoutDirection direction) {
        return Tile{c.text(label, {s.small, false, Ink::darkGrey}, tileWidth),
                    c.text(value, {size, true, color}, tileWidth, c.startAlign(), direction)};
    };
    const QString period = periodText(c.input().period, l);
    const std::array<Tile, 4> tiles{
        tile(l.pick(u"Period", u"الفترة"), period, s.tileValue, Ink::darkGrey, c.pageDirection()),
        tile(l.pick(u"Total Debit", u"إجمالي المدين"), StatementPdfDocument::amountText(summary.totalDebit),
             s.tileValue, Ink::debit, Qt::LeftToRight),
        tile(l.pick(u"Total Credit", u"إجمالي الدائن"), StatementPdfDocument::amountText(summary.totalCredit),
             s.tileValue, Ink::credit, Qt::LeftToRight),
        tile(l.pick(u"Balance", u"الرصيد"), StatementPdfDocument::amountText(summary.balance), s.largeValue,
             balanceColor(summary.balance, c.input().contact), Qt::LeftToRight),
    };
    // At least as tall as the divider lines, which are 34 high; a value that wraps makes the row
    // taller, and the lines are then centred in it.
    double rowHeight = 34;
    for (const Tile &t : tiles)
        rowHeight = std::max(rowHeight, t.label.height + 3 + t.value.height);
    const bool rtl = c.rtl();

    Block block;
    block.height = 2 * inset + rowHeight;
    block.draw = [=](QPainter &p, QPointF at) {
        fillRounded(p, QRectF(at.x(), at.y(), width, 2 * inset + rowHeight), 10, Ink::cardFill,
                    std::pair(0.5, Ink::line));
        const double top = at.y() + inset;
        for (int i = 0; i < 4; ++i) {
            // Tiles are listed in reading order and slots count from the left, so on a
            // right-to-left page the period, tile 0, lands in slot 3.
            const int slot = rtl ? 3 - i : i;
            const double x = at.x() + inset + slot * (tileWidth + divider);
            const Tile &t = tiles[size_t(i)];
            // Tiles stand from the top, so their labels share a line when a value wraps.
            const double y = top;
            t.label.draw(p, x, y);
            t.value.draw(p, x, y + t.label.height + 3);
            // Tested by slot and not by tile, so the line that would follow the rightmost tile is
            // the one left out in both directions.
            if (slot < 3)
                p.fillRect(QRectF(x + tileWidth + 6, top + (rowHeight - 34) / 2, 0.5, 34), Ink::line);
        }
    };
    return block;
}

// Left edges and widths of the six columns, measured from the left edge of the table.
struct Columns
{
    std::array<double, 6> x{};
    std::array<double, 6> width{};
};

// Shares the width out in proportion. The shares add up to 9.1, so a table 455 wide gets columns
// of 55, 100, 140, 50, 50 and 60. The page's direction plays no part: the date column stands at
// the left on every page.
Columns columnsFor(double tableWidth)
{
    double total = 0;
    for (double share : columnShares)
        total += share;
    Columns columns;
    double x = 0;
    for (size_t i = 0; i < columnShares.size(); ++i) {
        columns.x[i] = x;
        columns.width[i] = tableWidth * columnShares[i] / total;
        x += columns.width[i];
    }
    return columns;
}

// One row of the entries table: its cells' fill, its grid and its texts, each cell's text
// centred in its height. A row taller than `centredUpTo` (one that a page cuts) keeps its texts
// at its top, so the cut leaves its date and number in view.
Block tableRow(const std::array<Piece, 6> &cells, const Columns &columns, double width, double insetX, double insetY,
               const QColor &fill, double centredUpTo = std::numeric_limits<double>::infinity())
{
    double contentHeight = 0;
    for (const Piece &cell : cells)
        contentHeight = std::max(contentHeight, cell.height);
    // The tallest cell decides, so a description that wraps stretches the whole row, grid and fill
    // included.
    const double height = contentHeight + 2 * insetY;
    const bool centred = height <= centredUpTo;
    Block block;
    block.height = height;
    block.draw = [=](QPainter &p, QPointF at) {
        const QRectF row(at.x(), at.y(), width, height);
        // The fill is painted first, as the grid and the texts go on top of it.
        p.fillRect(row, fill);
        p.setPen(QPen(Ink::line, 0.4));
        p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < cells.size(); ++i)
            p.drawRect(QRectF(at.x() + columns.x[i], at.y(), columns.width[i], height));
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].draw(p, at.x() + columns.x[i] + insetX,
                          at.y() + (centred ? (height - cells[i].height) / 2 : insetY));
    };
    return block;
}

// Date and voucher are centred; the description and the amounts stand to the right on both kinds
// of page, so the decimals of an amount column line up.
Qt::Alignment columnAlignment(size_t column)
{
    return column < 2 ? Qt::AlignHCenter : Qt::AlignRight;
}

Block tableHeaderRow(const Composer &c, const Columns &columns, double width)
{
    const StatementPdfScale &s = c.scale();
    const Labels &l = c.labels();
    const std::array<QString, 6> titles{
        l.pick(u"Date", u"التاريخ"), l.pick(u"Voucher", u"رقم السند"), l.pick(u"Description", u"البيان"),
        l.pick(u"Debit", u"مدين"),   l.pick(u"Credit", u"دائن"),       l.pick(u"Balance", u"الرصيد"),
    };
    std::array<Piece, 6> cells;
    // Titles wrap within the cell less its inset on both sides. tableRow shifts each text by that
    // same inset, so the two must agree.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = c.text(titles[i], {s.tableHeader, true, Qt::white},
                          std::max(1.0, columns.width[i] - 2 * s.cellInset), columnAlignment(i));
    return tableRow(cells, columns, width, s.cellInset, s.cellInset, Ink::headerRow);
}

// Builds the six cells of one statement line. The index only selects the row's shade, and
// centredUpTo is handed on to tableRow, which keeps the texts of a taller row at the top.
Block entryRow(const Composer &c, const StatementEntry &entry, size_t index, const Columns &columns, double width,
               double centredUpTo)
{
    const StatementPdfScale &s = c.scale();
    const Style style{s.tableCell, false, Ink::text};
    const auto cellWidth = [&](size_t i) { return std::max(1.0, columns.width[i] - 2 * s.cellInset); };
    // A debit or credit that is not above zero prints as a dash, so a row shows just the side it
    // books on. The running balance does not go through this and prints zero and negative values
    // as numbers.
    const auto amount = [](double value) { return value > 0 ? StatementPdfDocument::amountText(value) : u"—"_qs; };
    const QString voucher = singleLine(entry.voucherNumber);
    // Line breaks of the description survive here, unlike those of the voucher number, which
    // become spaces.
    const QString description = keptLines(entry.description);
    const std::array<Piece, 6> cells{
        c.text(StatementPdfDocument::dateText(entry.date), style, cellWidth(0), columnAlignment(0), Qt::LeftToRight),
        c.text(voucher, style, cellWidth(1), columnAlignment(1), directionOf(voucher)),
        c.text(description, style, cellWidth(2), columnAlignment(2), directionOf(description)),
        c.text(amount(entry.debit), style, cellWidth(3), columnAlignment(3), Qt::LeftToRight),
        c.text(amount(entry.credit), style, cellWidth(4), columnAlignment(4), Qt::LeftToRight),
        c.text(StatementPdfDocument::amountText(entry.balance), style, cellWidth(5), columnAlignment(5),
               Qt::LeftToRight),
    };
    return tableRow(cells, columns, width, s.cellInset, 0.8 * s.cellInset,
                    index % 2 == 0 ? Ink::oddRow : QColor(Qt::white), centredUpTo);
}

Block noTransactions(const Composer &c, double width)
{
    // The 40 taken off the width and added to the height is a padding of 20 on each side, matched
    // by the offsets in the draw closure.
    const Piece text = c.text(c.labels().pick(u"No transactions", u"لا توجد حركات"),
                              {c.scale().badge, false, Ink::grey}, std::max(1.0, width - 40), Qt::AlignHCenter);
    Block block;
    block.height = text.height + 40;
    block.draw = [=](QPainter &p, QPointF at) {
        fillRounded(p, QRectF(at.x(), at.y(), width, text.height + 40), 6, Ink::contactBox);
        text.draw(p, at.x() + 20, at.y() + 20);
    };
    return block;
}

// The two totals, the balance and its status in a box at the end of the line.
Block totals(const Composer &c, double width)
{
    const StatementPdfScale &s = c.scale();
    const Labels &l = c.labels();
    const ContactBalanceSummary &summary = c.input().summary;
    // The box never grows wider than the block it stands in, even if the scale asks for more.
    const double boxWidth = std::min(s.totalsWidth, width);
    const double inset = 0.85 * s.cardInset;
    const QColor status = balanceColor(summary.balance, c.input().contact);
    struct Line
    {
        Piece label, value;
        double height() const { return std::max(label.height, value.height); }
    };
    // Both texts are laid out at their natural width and put at opposite ends of the box only when
    // drawn, so neither of them wraps.
    const auto line = [&](const QString &label, const Style &labelStyle, double value, const Style &valueStyle) {
        return Line{c.text(label, labelStyle),
                    c.text(StatementPdfDocument::amountText(value), valueStyle, 0, {}, Qt::LeftToRight)};
    };
    const Line debit = line(l.pick(u"Total Debit", u"إجمالي المدين"), {s.badge, false, Ink::darkGrey},
                            summary.totalDebit, {s.badge + 0.5, true, Ink::text});
    const Line credit = line(l.pick(u"Total Credit", u"إجمالي الدائن"), {s.badge, false, Ink::darkGrey},
                             summary.totalCredit, {s.badge + 0.5, true, Ink::text});
    const Line balance = line(l.pick(u"Current Balance", u"الرصيد الحالي"), {s.badge + 1, true, Ink::text},
                              summary.balance, {s.largeValue, true, status});
    const Piece statusText = c.text(balanceStatus(summary.balance, c.input().contact, l), {s.small, true, status});
    // These offsets count from inside the top inset and build on one another: each adds the height
    // of what stands above it plus a gap, and 0.6 is the thickness of the rule. The box height
    // ends with the status line.
    const double ruleTop = debit.height() + 4 + credit.height() + 6;
    const double balanceTop = ruleTop + 0.6 + 6;
    const double statusTop = balanceTop + balance.height() + 3;
    const double boxHeight = 2 * inset + statusTop + statusText.height;
    const bool rtl = c.rtl();

    Block block;
    block.height = boxHeight;
    block.draw = [=](QPainter &p, QPointF at) {
        // The box stands at the reading end of the line: at the left on a right-to-left page, else
        // at the right.
        const double x = rtl ? at.x() : at.x() + width - boxWidth;
        fillRounded(p, QRectF(x, at.y(), boxWidth, boxHeight), 8, Ink::totalsFill, std::pair(0.6, Ink::totalsLine));
        const double left = x + inset, right = x + boxWidth - inset, top = at.y() + inset;
        const auto drawLine = [&](const Line &row, double y) {
            const double h = row.height();
            const Piece &start = row.label;
            const Piece &end = row.value;
            // Label and value may differ in size, so each is centred in the height of their common
            // line.
            start.draw(p, rtl ? right - start.width : left, y + (h - start.height) / 2);
            end.draw(p, rtl ? left : right - end.width, y + (h - end.height) / 2);
        };
        drawLine(debit, top);
        drawLine(credit, top + debit.height() + 4);
        p.fillRect(QRectF(left, top + ruleTop, right - left, 0.6), Ink::totalsLine);
        drawLine(balance, top + balanceTop);
        statusText.draw(p, left, top + statusTop);
    };
    return block;
}

// Its height comes from two texts that do not wrap and so does not depend on the page numbers.
// layOut relies on this when it measures a footer for page 1 of 1 before the real count is known.
// The text sizes are fixed and do not follow the scale.
Block footer(const Composer &c, double width, int page, int pages)
{
    const Piece text =
        c.text(c.labels().pick(u"Account statement — generated by Veltano", u"كشف حساب — تم إنشاؤه بواسطة نظام فلتانو"),
               {8, false, Ink::grey});
    const Piece number = c.text(QString::number(page) + u" / "_qs + QString::number(pages), {9, false, Ink::darkGrey},
                                0, {}, Qt::LeftToRight);
    const double lineHeight = std::max(text.height, number.height);
    const bool rtl = c.rtl();
    Block block;
    // Six points of space, the rule of 1, six more points, then the line of text; the draw closure
    // walks down the same steps.
    block.height = 6 + 1 + 6 + lineHeight;
    block.draw = [=](QPainter &p, QPointF at) {
        const double top = at.y() + 6;
        p.fillRect(QRectF(at.x(), top, width, 1), Ink::line);
        const double y = top + 1 + 6;
        text.draw(p, rtl ? at.x() + width - text.width : at.x(), y + (lineHeight - text.height) / 2);
        number.draw(p, rtl ? at.x() : at.x() + width - number.width, y + (lineHeight - number.height) / 2);
    };
    return block;
}

using PageOps = std::vector<std::function<void(QPainter &)>>;

// Binds a block to its place. The closure is copied out of the block, so the block itself may be
// destroyed before painting.
std::function<void(QPainter &)> placed(const Block &block, double x, double y)
{
    return [draw = block.draw, at = QPointF(x, y)](QPainter &p) { draw(p, at); };
}

} // namespace

// The finished layout, which holds everything paint needs. shrink and origin are applied only when
// onePage is set; for flowing pages they keep their defaults, because those operations already
// carry page positions.
struct StatementPdfDocument::Laid
{
    std::vector<PageOps> pages;
    bool onePage = false;
    double shrink = 1;
    QPointF origin;
    StatementPdfScale scale;
};

QString StatementPdfDocument::dateText(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_qs);
}

// The stored instant is turned into the device's local time first, so one shortly before midnight
// UTC can print as the next day east of Greenwich.
QString StatementPdfDocument::dateText(const DateTime &date)
{
    return dateText(QDateTime::fromMSecsSinceEpoch(date.toMSecs()).date());
}

QString StatementPdfDocument::amountText(double value)
{
    // A value that rounds to nothing prints as 0.00, never "-0.00".
    if (std::abs(value) < 0.005)
        value = 0;
    // Fixed notation with two decimals, a point and no thousands separators, whatever the locale:
    // 1234.5 gives "1234.50".
    return QString::number(value, 'f', 2);
}

QString StatementPdfDocument::contactTypeLabel(const Contact &contact, bool rtl)
{
    const Labels l{rtl};
    QStringList roles;
    if (contact.isCustomer)
        roles << l.pick(u"Customer", u"عميل");
    if (contact.isSupplier)
        roles << l.pick(u"Supplier", u"مورد");
    if (contact.isEmployee)
        roles << l.pick(u"Employee", u"موظف");
    // Several roles are joined, as in "Customer / Supplier"; a contact with none gets a dash, so
    // the badge is not empty.
    return roles.isEmpty() ? u"-"_qs : roles.join(u" / "_qs);
}

// Measures all blocks first, then places them in one of two ways. The input is needed only during
// this call, since the closures own their texts, and the returned document can be painted any
// number of times.
StatementPdfDocument StatementPdfDocument::layOut(const Input &input)
{
    auto laid = std::make_shared<Laid>();
    laid->onePage = input.onePage;
    laid->scale =
        input.onePage ? StatementPdfScale::forEntries(int(input.entries.size())) : StatementPdfScale::normal();
    // Refers to the scale stored in laid, so that scale must be set before this line.
    const Composer c(input, laid->scale);

    const double margin = input.onePage ? onePageMargin : pageMargin;
    const double pageInnerWidth = pageWidth - 2 * margin;
    const double pageInnerHeight = pageHeight - 2 * margin;
    const double width = input.onePage ? std::min(onePageColumnWidth, pageInnerWidth) : pageInnerWidth;
    const Columns columns = columnsFor(width);
    const double gap = input.onePage ? laid->scale.blockGap : summaryGap;

    const Block tableHeader = tableHeaderRow(c, columns, width);
    const Block summary = summaryCard(c, width);
    const Block closing = totals(c, width);
    const Block head = header(c, width);
    const double footerHeight = footer(c, width, 1, 1).height;
    // The header is repeated on each page, so its height is taken off every page's body and not
    // only the first one's.
    const double bodyTop = margin + head.height;
    const double bodyBottom = pageHeight - margin - footerHeight;
    // The one page shrinks to hold any row; on pages a row holds at most what a page holds.
    const double rowRoom =
        input.onePage ? std::numeric_limits<double>::infinity() : bodyBottom - bodyTop - tableHeader.height;
    std::vector<Block> rows;
    rows.reserve(input.entries.size());
    for (size_t i = 0; i < input.entries.size(); ++i)
        rows.push_back(entryRow(c, input.entries[i], i, columns, width, rowRoom));

    if (input.onePage) {
        // One column from the top, laid out at its natural size and shrunk as a whole to fit.
        PageOps ops;
        double y = 0;
        const auto add = [&](const Block &block) {
            ops.push_back(placed(block, 0, y));
            y += block.height;
        };
        add(head);
        y += gap;
        add(summary);
        y += gap;
        if (rows.empty()) {
            add(noTransactions(c, width));
        } else {
            add(tableHeader);
            for (const Block &row : rows)
                add(row);
        }
        y += gap;
        add(closing);
        // The smallest ratio wins and 1.0 caps it, so a short statement is not enlarged. A column
        // 1600 high on a page with 800 of room is painted at 0.5, its width shrinking along with
        // it.
        laid->shrink = std::min({1.0, pageInnerWidth / width, pageInnerHeight / std::max(1.0, y)});
        const double shrunkWidth = width * laid->shrink;
        // A shrunk column is narrower than the page's room; it is kept against the margin where
        // reading starts, the right one for a right-to-left page.
        laid->origin = QPointF(input.rtl ? margin + pageInnerWidth - shrunkWidth : margin, margin);
        laid->pages.push_back(std::move(ops));
        StatementPdfDocument document;
        document.m_laid = std::move(laid);
        return document;
    }

    // Pages: the header at the top of each, the footer at the bottom, the body flowing between;
    // the table breaks between rows and repeats its header row at the top of each page.
    std::vector<PageOps> pages(1);
    double y = bodyTop;
    bool tableHeaderOnPage = false;
    const auto newPage = [&] {
        // All three steps belong together: without the reset of the flag, the rows of the new page
        // would stand there without column titles.
        pages.emplace_back();
        y = bodyTop;
        tableHeaderOnPage = false;
    };
    // A piece taller than a whole page still goes on a page of its own, cut at its foot.
    const auto fits = [&](double height) { return y + height <= bodyBottom || y <= bodyTop; };
    const auto put = [&](const Block &block) {
        if (!fits(block.height))
            newPage();
        pages.back().push_back(placed(block, margin, y));
        y += block.height;
    };
    const auto space = [&](double height) {
        // A gap separates two blocks on one page, so none is added while the body is still empty.
        if (y > bodyTop)
            y += height;
    };
    put(summary);
    space(gap);
    if (rows.empty()) {
        put(noTransactions(c, width));
    } else {
        for (const Block &row : rows) {
            // While the page has no table header, its height is counted with the row, so the
            // column titles are not left alone at the foot of a page. Starting a new page clears
            // the flag, so the header is then drawn there before the row.
            if (!fits(row.height + (tableHeaderOnPage ? 0 : tableHeader.height)))
                newPage();
            if (!tableHeaderOnPage) {
                pages.back().push_back(placed(tableHeader, margin, y));
                y += tableHeader.height;
                tableHeaderOnPage = true;
            }
            // Placed directly and not through put, which would test the room again and could start
            // another page between the column titles and this row.
            pages.back().push_back(placed(row, margin, y));
            y += row.height;
        }
    }
    space(gap);
    put(closing);

    // The footers show the total, so they can be built only after the last block has been placed.
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        PageOps &ops = pages[size_t(i)];
        // The header goes to the front of the list and is painted before the body; the footer goes
        // to the end and is painted after it.
        ops.insert(ops.begin(), placed(head, margin, margin));
        const Block foot = footer(c, width, i + 1, count);
        ops.push_back(placed(foot, margin, pageHeight - margin - foot.height));
    }
    laid->pages = std::move(pages);
    StatementPdfDocument document;
    document.m_laid = std::move(laid);
    return document;
}

int StatementPdfDocument::pageCount() const
{
    return m_laid ? int(m_laid->pages.size()) : 0;
}

bool StatementPdfDocument::isOnePage() const
{
    return m_laid && m_laid->onePage;
}

// How far the single page was shrunk, 1 meaning natural size. Flowing pages and a document without
// a layout also report 1.
double StatementPdfDocument::onePageScale() const
{
    return m_laid ? m_laid->shrink : 1;
}

const StatementPdfScale &StatementPdfDocument::scale() const
{
    return m_laid ? m_laid->scale : StatementPdfScale::normal();
}

// Draws onto a device whose page layout the caller has already set. Throws when nothing was laid
// out, when the printable area is empty, or when the device refuses to start painting or to open
// another page; pages painted before such a failure may already have reached the device.
void StatementPdfDocument::paint(QPagedPaintDevice &device) const
{
    if (!m_laid)
        throw std::runtime_error("The statement was not laid out");
    const int resolution = device.logicalDpiX();
    const QRectF area = device.pageLayout().paintRectPixels(resolution);
    if (area.width() <= 0 || area.height() <= 0)
        throw std::runtime_error("The page is too small for the statement");
    // The painter's origin is the printable area's corner; an A4 page in points fits into it
    // whole, centred across, whatever the page the device holds.
    const double fit = std::min(area.width() / pageWidth, area.height() / pageHeight);
    // Half of the width left over goes to each side. If the printable area is 100 units wider than
    // the fitted page, the page moves 50 to the right; any height left over stays at the foot.
    const double across = (area.width() - pageWidth * fit) / 2;

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The page could not be painted");
    painter.setRenderHint(QPainter::Antialiasing);
    try {
        for (size_t i = 0; i < m_laid->pages.size(); ++i) {
            // Beginning to paint already opens the first page, so a new one is requested only from
            // the second on; otherwise the document would start with a blank page.
            if (i > 0 && !device.newPage())
                throw std::runtime_error("A new page could not be started");
            // Saved and restored around each page, so that translation, scale and clip do not pile
            // up from one page to the next.
            painter.save();
            painter.translate(across, 0);
            painter.scale(fit, fit);
            // Set after the scaling, so the rectangle is in points: whatever a piece too tall for
            // the page draws beyond its edge is cut off.
            painter.setClipRect(QRectF(0, 0, pageWidth, pageHeight));
            if (m_laid->onePage) {
                // The origin is in page points, so it is applied before the shrinking; the other
                // way round it would be shrunk too and the margin would come out too small.
                painter.translate(m_laid->origin);
                painter.scale(m_laid->shrink, m_laid->shrink);
            }
            for (const auto &op : m_laid->pages[i])
                op(painter);
            painter.restore();
        }
    } catch (...) {
        // Painting is ended on this way out as well, so the device is no longer being painted on
        // when the caller receives the exception.
        painter.end();
        throw;
    }
    painter.end();
}

QByteArray StatementPdfDocument::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the bytes are returned, so nothing is still
        // writing into the buffer by then.
        QPdfWriter writer(&buffer);
        // No margins on the device, because the layout brings its own. With margins here the
        // printable area would be smaller and paint would shrink the whole page into it.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        paint(writer);
    }
    return bytes;
}
