#include "features/pos/data/receipt_page.h"

#include "core/utils/formatters.h"
#include "features/pos/data/cart_line_text.h"
#include "features/pos/data/print_service.h"
#include "features/pos/data/receipt_builder.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

// Sizes are in points; the page turns them into the device's pixels.
constexpr double pageMargin = 40;
constexpr double ruleBand = 16;
constexpr double cellPadX = 8;
constexpr double cellPadY = 6;
constexpr double rowPadY = 2;
constexpr double captionGap = 8;
constexpr double logoWidth = 120;
constexpr double logoHeight = 60;

const QColor ink(0, 0, 0);
const QColor tableLine(0xE0, 0xE0, 0xE0);
const QColor headerGround(0xEE, 0xEE, 0xEE);
const QColor midGrey(0x75, 0x75, 0x75);

// One laid-out run of plain text: wrapped to its width, aligned within it.
struct Paragraph
{
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
};

// What the page flows from top to bottom. A gap at the top of a page is dropped; a table row
// that starts a page has the table's header row drawn above it.
struct Block
{
    enum class Kind { gap, piece, row };
    Kind kind = Kind::piece;
    double height = 0;
    std::function<void(double top)> draw;
};

// The text a receipt writes where the user's text may hold line breaks: each kept as a line of
// its own, or (in a cell) as a blank.
QString plainLines(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

QString oneLine(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    return text;
}

// The date and time in its Arabic-Indic digits reads date first on either page: left to right
// the two figures would otherwise swap places, as the blank between them sides with them.
QString dateText(const DateTime &date, Qt::LayoutDirection page)
{
    QString text = Formatters::dateTime(date);
    if (page == Qt::LeftToRight)
        text.replace(u' ', QString(QChar(0x200E)) + u' ');
    return text;
}

QString amountText(double value, const QString &symbol)
{
    const QString figure = Formatters::amount(value);
    return symbol.isEmpty() ? figure : figure + u' ' + symbol;
}

class PageWriter
{
public:
    PageWriter(QPagedPaintDevice &device, const ReceiptData &receipt, const QStringList &families)
        : m_device(device), m_receipt(receipt), m_families(families),
          m_pageDirection(receipt.isRtl ? Qt::RightToLeft : Qt::LeftToRight)
    {
        const int resolution = device.logicalDpiY();
        m_px = resolution / 72.0;
        // 40 points from the paper's edge, or the printer's own margin where that is wider.
        const QPageLayout layout = device.pageLayout();
        const QRectF full = layout.fullRectPixels(resolution);
        const QRectF printable = layout.paintRectPixels(resolution);
        const double m = pt(pageMargin);
        const QRectF wanted = full.adjusted(m, m, -m, -m).intersected(printable);
        m_area = wanted.translated(-printable.topLeft());
    }

    void paint()
    {
        const std::optional<QImage> logo = ReceiptPage::logoImage(m_receipt);
        if (m_area.width() <= 0 || m_area.height() <= 0)
            throw PrintFailure("The page is too small for the receipt");

        if (!m_painter.begin(&m_device))
            throw PrintFailure("The printer could not start the page");
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        try {
            std::vector<Block> blocks;
            Block header;
            compose(blocks, header, logo);
            flow(blocks, header);
        } catch (...) {
            m_painter.end();
            throw;
        }
        m_painter.end();
    }

private:
    double pt(double points) const { return points * m_px; }
    double width() const { return m_area.width(); }

    QFont font(double size, bool bold = false) const
    {
        QFont f;
        f.setFamilies(m_families);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    Paragraph lay(const QString &text, const QFont &font, double lineWidth, Qt::Alignment align,
                  Qt::LayoutDirection direction) const
    {
        auto layout = std::make_shared<QTextLayout>(text, font, &m_device);
        QTextOption option;
        option.setAlignment(align | Qt::AlignAbsolute);
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        // The Arabic face keeps room above and below for stacked marks that receipt text does not
        // use; lines holding it step at 1.5 times the size instead, centred on their step, so an
        // Arabic receipt is not a third longer than an English one.
        const double widestStep = pt(font.pointSizeF() * 1.5);
        double height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(std::max(1.0, lineWidth));
            const double step = std::min(line.height(), widestStep);
            line.setPosition(QPointF(0, height - (line.height() - step) / 2));
            height += step;
        }
        layout->endLayout();
        return {std::move(layout), height};
    }

    // The width of the text's widest line unwrapped, measured as it is drawn: with the faces the
    // text falls back on, shaped.
    double naturalWidth(const QString &text, const QFont &font) const
    {
        QTextLayout layout(text, font, &m_device);
        double widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(1e9);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return widest;
    }

    void drawParagraph(const Paragraph &paragraph, double x, double top, const QColor &colour = ink)
    {
        m_painter.setPen(colour);
        paragraph.layout->draw(&m_painter, QPointF(m_area.left() + x, m_area.top() + top));
    }

    Block gap(double points) const { return {Block::Kind::gap, pt(points), {}}; }

    Block text(const QString &content, double size, bool bold, Qt::Alignment align, const QColor &colour = ink)
    {
        Paragraph paragraph = lay(content, font(size, bold), width(), align, m_pageDirection);
        return {Block::Kind::piece, paragraph.height, [this, paragraph, colour](double top) {
                    drawParagraph(paragraph, 0, top, colour);
                }};
    }

    Block centred(const QString &content, double size, bool bold = false, const QColor &colour = ink)
    {
        return text(content, size, bold, Qt::AlignHCenter, colour);
    }

    Block rule(double thickness = 1)
    {
        const double band = pt(ruleBand);
        const double line = pt(thickness);
        return {Block::Kind::piece, band, [this, band, line](double top) {
                    const double y = m_area.top() + top + band / 2;
                    m_painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::FlatCap));
                    m_painter.drawLine(QPointF(m_area.left(), y), QPointF(m_area.right(), y));
                }};
    }

    // The caption at the left end and the value at the right end, whichever way the page runs.
    Block totalRow(const QString &caption, const QString &value, bool valueIsFigure, double size = 11,
                   bool bold = false)
    {
        const QFont f = font(size, bold);
        const double room = width();
        const double captionWidth = std::min(naturalWidth(caption, f) + 1, room * 0.6);
        const double valueWidth = std::max(room - captionWidth - pt(captionGap), room * 0.2);
        const Paragraph left = lay(caption, f, captionWidth, Qt::AlignLeft, m_pageDirection);
        const Paragraph right = lay(value, f, valueWidth, Qt::AlignRight,
                                    valueIsFigure ? Qt::LeftToRight : m_pageDirection);
        const double inner = std::max(left.height, right.height);
        const double pad = pt(rowPadY);
        return {Block::Kind::piece, inner + 2 * pad, [=, this](double top) {
                    drawParagraph(left, 0, top + pad + (inner - left.height) / 2);
                    drawParagraph(right, room - valueWidth, top + pad + (inner - right.height) / 2);
                }};
    }

    Block amountRow(const QString &caption, double value, const QString &prefix = {}, double size = 11,
                    bool bold = false)
    {
        return totalRow(caption, prefix + amountText(value, m_receipt.currencySymbol), true, size, bold);
    }

    using Cells = std::array<QString, 4>;

    // The columns left to right: item, qty, price, total, or the other way round on a
    // right-to-left page.
    Cells visual(Cells cells) const
    {
        if (m_receipt.isRtl)
            std::reverse(cells.begin(), cells.end());
        return cells;
    }

    // Where the item's name stands among the columns left to right.
    size_t itemColumn() const { return m_receipt.isRtl ? 3 : 0; }

    std::array<double, 4> columnWidths(const Cells &header, const std::vector<Cells> &rows) const
    {
        const QFont headerFont = font(11, true);
        const QFont cellFont = font(10);
        std::array<double, 4> natural{};
        for (size_t c = 0; c < 4; ++c)
            natural[c] = naturalWidth(header[c], headerFont);
        for (const Cells &row : rows)
            for (size_t c = 0; c < 4; ++c)
                natural[c] = std::max(natural[c], naturalWidth(row[c], cellFont));
        double sum = 0;
        for (double &w : natural) {
            w += 2 * pt(cellPadX) + 1;
            sum += w;
        }
        const double room = width();
        const size_t itemColumn = this->itemColumn();
        if (sum > room) {
            // The figures keep their width; the names wrap in what is left, unless that is too
            // little, when every column gives way in proportion.
            const double others = sum - natural[itemColumn];
            if (room - others >= room * 0.3) {
                natural[itemColumn] = room - others;
                return natural;
            }
        }
        for (double &w : natural)
            w *= room / sum;
        return natural;
    }

    Block tableRow(const Cells &cells, const std::array<double, 4> &widths, bool isHeader)
    {
        const QFont f = isHeader ? font(11, true) : font(10);
        const double padX = pt(cellPadX);
        const double padY = pt(cellPadY);
        std::array<Paragraph, 4> paragraphs;
        double inner = 0;
        for (size_t c = 0; c < 4; ++c) {
            // Names and captions read the page's way; quantities and amounts always left to right.
            const bool figure = !isHeader && c != itemColumn();
            paragraphs[c] = lay(cells[c], f, widths[c] - 2 * padX, isHeader ? Qt::AlignHCenter : Qt::AlignLeft,
                                figure ? Qt::LeftToRight : m_pageDirection);
            inner = std::max(inner, paragraphs[c].height);
        }
        const double height = inner + 2 * padY;
        return {isHeader ? Block::Kind::piece : Block::Kind::row, height,
                [=, this](double top) {
                    const double lineWidth = pt(1);
                    double x = 0;
                    for (size_t c = 0; c < 4; ++c) {
                        const QRectF cell(m_area.left() + x, m_area.top() + top, widths[c], height);
                        if (isHeader)
                            m_painter.fillRect(cell, headerGround);
                        m_painter.setPen(QPen(tableLine, lineWidth));
                        m_painter.setBrush(Qt::NoBrush);
                        m_painter.drawRect(cell);
                        drawParagraph(paragraphs[c], x + padX, top + padY + (inner - paragraphs[c].height) / 2);
                        x += widths[c];
                    }
                }};
    }

    void compose(std::vector<Block> &blocks, Block &tableHeader, const std::optional<QImage> &logo)
    {
        const ReceiptData &r = m_receipt;
        const ReceiptLabels &labels = r.labels;
        const QString &symbol = r.currencySymbol;

        if (logo) {
            const double boxHeight = pt(logoHeight);
            const QSizeF fitted = QSizeF(logo->size()).scaled(pt(logoWidth), boxHeight, Qt::KeepAspectRatio);
            blocks.push_back({Block::Kind::piece, boxHeight, [this, image = *logo, fitted, boxHeight](double top) {
                                  const QRectF target(m_area.left() + (width() - fitted.width()) / 2,
                                                      m_area.top() + top + (boxHeight - fitted.height()) / 2,
                                                      fitted.width(), fitted.height());
                                  m_painter.drawImage(target, image);
                              }});
            blocks.push_back(gap(8));
        }
        if (r.header)
            blocks.push_back(centred(plainLines(*r.header), 22, true));
        if (r.taxRegNumber && !r.taxRegNumber->isEmpty())
            blocks.push_back(centred(oneLine(*r.taxRegNumber), 10));

        blocks.push_back(gap(16));
        blocks.push_back(rule(1.5));
        blocks.push_back(gap(8));

        // On a right-to-left page the "#" would stray to the number's far end without an isolate.
        const QString number = r.isRtl ? QChar(0x2066) + u"#"_qs + r.receiptNumber + QChar(0x2069)
                                       : u"#"_qs + r.receiptNumber;
        blocks.push_back(centred(labels.receipt + u' ' + number, 16, true));
        blocks.push_back(gap(4));
        blocks.push_back(centred(labels.date + u": "_qs + dateText(r.date, m_pageDirection), 11));
        if (r.customerName) {
            blocks.push_back(gap(4));
            blocks.push_back(text(labels.customer + u": "_qs + oneLine(*r.customerName), 11,
                                  false, r.isRtl ? Qt::AlignRight : Qt::AlignLeft));
        }

        blocks.push_back(gap(12));
        const Cells header = visual({labels.item, labels.qty, labels.price, labels.total});
        std::vector<Cells> rows;
        rows.reserve(r.items.size());
        for (const ReceiptItem &item : r.items)
            rows.push_back(visual({oneLine(item.name), CartLineText::quantity(item.quantity),
                                   amountText(item.unitPrice, symbol), amountText(item.lineTotal, symbol)}));
        const std::array<double, 4> widths = columnWidths(header, rows);
        tableHeader = tableRow(header, widths, true);
        blocks.push_back(tableHeader);
        for (const Cells &row : rows)
            blocks.push_back(tableRow(row, widths, false));
        blocks.push_back(gap(12));
        blocks.push_back(rule());
        blocks.push_back(gap(6));

        blocks.push_back(amountRow(labels.subtotal, r.subtotal));
        if (r.totalTax > 0)
            blocks.push_back(amountRow(labels.tax, r.totalTax));
        if (r.totalDiscount > 0)
            blocks.push_back(amountRow(labels.discount, r.totalDiscount, u"-"_qs));
        blocks.push_back(rule(1.5));
        blocks.push_back(amountRow(labels.grandTotal, r.grandTotal, {}, 14, true));

        blocks.push_back(gap(12));
        blocks.push_back(rule());
        blocks.push_back(gap(6));
        blocks.push_back(totalRow(labels.paymentMethod, oneLine(r.paymentLabel), false));
        if (r.receivedAmount)
            blocks.push_back(amountRow(labels.received, *r.receivedAmount));
        if (r.changeAmount && *r.changeAmount > 0)
            blocks.push_back(amountRow(labels.changeDue, *r.changeAmount));
        if (r.couponCode)
            blocks.push_back(totalRow(labels.coupon, oneLine(*r.couponCode), false));

        blocks.push_back(gap(24));
        blocks.push_back(rule());
        blocks.push_back(gap(8));
        const bool hasFooter = r.footer && !r.footer->trimmed().isEmpty();
        blocks.push_back(centred(hasFooter ? plainLines(*r.footer) : labels.thankYou, 12, true));
        blocks.push_back(gap(4));
        blocks.push_back(centred(labels.poweredBy, 10, false, midGrey));
    }

    void flow(std::vector<Block> &blocks, const Block &tableHeader)
    {
        const double bottom = m_area.height();
        double y = 0;
        // A page the receipt goes on over starts with its next block, not with a gap.
        bool continued = false;
        for (const Block &block : blocks) {
            if (block.kind == Block::Kind::gap) {
                if (!continued || y > 0)
                    y += block.height;
                continue;
            }
            if (y > 0 && y + block.height > bottom) {
                if (!m_device.newPage())
                    throw PrintFailure("The printer could not start another page");
                y = 0;
                continued = true;
                if (block.kind == Block::Kind::row) {
                    tableHeader.draw(y);
                    y += tableHeader.height;
                }
            }
            block.draw(y);
            y += block.height;
        }
    }

    QPagedPaintDevice &m_device;
    const ReceiptData &m_receipt;
    QStringList m_families;
    Qt::LayoutDirection m_pageDirection;
    QPainter m_painter;
    double m_px = 1;
    // Where the receipt goes, in the painter's coordinates.
    QRectF m_area;
};

} // namespace

std::optional<QImage> ReceiptPage::logoImage(const ReceiptData &receipt)
{
    if (!receipt.logo)
        return std::nullopt;
    QImage image = QImage::fromData(*receipt.logo);
    if (image.isNull())
        throw PrintFailure("The logo in the print settings is not an image; choose another one there");
    return image;
}

void ReceiptPage::paint(QPagedPaintDevice &device, const ReceiptData &receipt, const QStringList &families)
{
    PageWriter(device, receipt, families).paint();
}
