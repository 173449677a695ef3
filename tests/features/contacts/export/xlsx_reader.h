/*
 * Turns workbook bytes into lists and maps that a test can query by cell reference. The
 * constructor does all the work: libzip unpacks the archive into `parts`, then one XML pass per
 * part fills the public fields. Styles and shared strings are read into private tables before the
 * sheet, because each cell holds only indexes into them. If the archive cannot be opened, `error`
 * says why and the other fields keep their defaults.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <optional>
#include <vector>

// A workbook read back the way a spreadsheet program opens it: unzipped, its XML parts read.
// Only what the statement writes is read: the sheets, one sheet's cells and their styles, the
// merged ranges and the column widths.
class XlsxReader
{
public:
    // A cell's look with the indirection resolved: font, fill and alignment are separate in the
    // file and are joined here by readStyles.
    struct Style
    {
        bool bold = false;
        double size = 11;
        QString fontColor; // "FFFFFFFF", empty when the default
        QString fill;      // the solid fill's colour, empty when none
        QString horizontal;
    };
    // Holds a number or a text, depending on the cell's declared type. The text of a numeric cell
    // stays empty.
    struct Cell
    {
        QString text;
        std::optional<double> number;
        Style style;
        bool isText() const { return !number.has_value(); }
    };

    explicit XlsxReader(const QByteArray &bytes)
    {
        zip_error_t zipError;
        zip_error_init(&zipError);
        // The 0 tells libzip not to free the buffer. It borrows the caller's bytes, which outlive
        // the archive because it is closed before the constructor returns.
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
        if (!source) {
            error = QString::fromUtf8(zip_error_strerror(&zipError));
            return;
        }
        zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &zipError);
        if (!archive) {
            error = QString::fromUtf8(zip_error_strerror(&zipError));
            // The archive takes over the source only when opening succeeds, so on failure it must
            // be freed here.
            zip_source_free(source);
            return;
        }
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
            zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            if (!file)
                continue;
            QByteArray content;
            char chunk[8192];
            // zip_fread gives the number of bytes read and 0 at the end. A 20000-byte entry takes
            // at least three rounds with this 8192-byte buffer.
            for (zip_int64_t got; (got = zip_fread(file, chunk, sizeof chunk)) > 0;)
                content.append(chunk, qsizetype(got));
            zip_fclose(file);
            parts.insert(name, content);
        }
        zip_close(archive);
        readWorkbook();
        readStyles();
        readStrings();
        readSheet(u"xl/worksheets/sheet1.xml"_qs);
    }

    QString error;
    QHash<QString, QByteArray> parts;
    QStringList sheetNames;
    int activeTab = 0;
    bool rightToLeft = false;
    // Keys are references such as "B12" and sort as text, so "A10" comes before "A2" when
    // iterating.
    QMap<QString, Cell> cells;
    QStringList merges;
    // Column (1-based) to width.
    QMap<int, double> widths;
    // The highest row number given in the sheet, 0 when it has no rows.
    int lastRow = 0;

    // Null when the sheet has no such cell. The pointer leads into `cells` and holds only while
    // that map is unchanged.
    const Cell *cell(const QString &ref) const
    {
        const auto found = cells.constFind(ref);
        return found == cells.cend() ? nullptr : &*found;
    }
    // Empty for a missing cell and for a numeric one alike; use cell() to tell them apart.
    QString text(const QString &ref) const
    {
        const Cell *c = cell(ref);
        return c ? c->text : QString();
    }

private:
    void readWorkbook()
    {
        // A part that is not in the archive gives empty data, which ends the loop at its first
        // read.
        QXmlStreamReader xml(parts.value(u"xl/workbook.xml"_qs));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"sheet")
                sheetNames << xml.attributes().value(QLatin1String("name")).toString();
            else if (xml.name() == u"workbookView" && xml.attributes().hasAttribute(QLatin1String("activeTab")))
                activeTab = xml.attributes().value(QLatin1String("activeTab")).toInt();
        }
    }

    // Element names such as font, fill and xf recur in different parts of the stylesheet, so
    // `section` tracks the enclosing list and elements outside the wanted lists are ignored.
    // Entries must be kept in file order, since they are referred to by position.
    void readStyles()
    {
        QXmlStreamReader xml(parts.value(u"xl/styles.xml"_qs));
        QString section;
        std::vector<Style> fonts;
        std::vector<QString> fills;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"fills" || xml.name() == u"cellXfs"))
                section.clear();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs") {
                section = name.toString();
            } else if (section == u"fonts" && name == u"font") {
                fonts.emplace_back();
            } else if (section == u"fonts" && name == u"b") {
                fonts.back().bold = true;
            } else if (section == u"fonts" && name == u"sz") {
                fonts.back().size = a.value(QLatin1String("val")).toDouble();
            } else if (section == u"fonts" && name == u"color") {
                fonts.back().fontColor = a.value(QLatin1String("rgb")).toString();
            } else if (section == u"fills" && name == u"fill") {
                // Added even when no colour follows, so that later fillId values still point at
                // the right entry.
                fills.emplace_back();
            } else if (section == u"fills" && name == u"fgColor") {
                fills.back() = a.value(QLatin1String("rgb")).toString();
            } else if (section == u"cellXfs" && name == u"xf") {
                // The font replaces the whole Style, so it has to be copied before the fill is
                // set. A missing fontId or fillId reads as 0, the first entry.
                Style style;
                const int font = a.value(QLatin1String("fontId")).toInt();
                const int fill = a.value(QLatin1String("fillId")).toInt();
                if (font >= 0 && size_t(font) < fonts.size())
                    style = fonts[size_t(font)];
                if (fill >= 0 && size_t(fill) < fills.size())
                    style.fill = fills[size_t(fill)];
                m_xfs.push_back(style);
            } else if (section == u"cellXfs" && name == u"alignment") {
                // The alignment element is a child of xf, so the entry just pushed is the one it
                // belongs to.
                m_xfs.back().horizontal = a.value(QLatin1String("horizontal")).toString();
            }
        }
    }

    // One entry per si element, even an empty one, keeps the positions right. Text split over
    // several runs is joined: "Am" and "al" become "Amal".
    void readStrings()
    {
        QXmlStreamReader xml(parts.value(u"xl/sharedStrings.xml"_qs));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                m_strings << QString();
            else if (xml.isStartElement() && xml.name() == u"t")
                m_strings.back() += xml.readElementText();
        }
    }

    void readSheet(const QString &part)
    {
        QXmlStreamReader xml(parts.value(part));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"sheetView") {
                rightToLeft = a.value(QLatin1String("rightToLeft")) == u"1";
            } else if (xml.name() == u"col") {
                // One col element can cover a range: min 2 and max 4 give columns 2, 3 and 4 the
                // same width.
                for (int col = a.value(QLatin1String("min")).toInt(); col <= a.value(QLatin1String("max")).toInt();
                     ++col)
                    widths.insert(col, a.value(QLatin1String("width")).toDouble());
            } else if (xml.name() == u"mergeCell") {
                merges << a.value(QLatin1String("ref")).toString();
            } else if (xml.name() == u"row") {
                lastRow = std::max(lastRow, a.value(QLatin1String("r")).toInt());
            } else if (xml.name() == u"c") {
                readCell(xml, a);
            }
        }
    }

    // Expects the reader on the cell's start tag and leaves it on the matching end tag, so
    // readSheet's loop goes on with the next cell.
    void readCell(QXmlStreamReader &xml, const QXmlStreamAttributes &a)
    {
        const QString ref = a.value(QLatin1String("r")).toString();
        const QString type = a.value(QLatin1String("t")).toString();
        Cell cell;
        const int xf = a.value(QLatin1String("s")).toInt();
        if (xf >= 0 && size_t(xf) < m_xfs.size())
            cell.style = m_xfs[size_t(xf)];
        QString value;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                value = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        // For type "s" the value is a position in the shared strings: 3 means the fourth entry,
        // and a position out of range gives an empty text. No type at all means a number.
        if (type == u"s")
            cell.text = m_strings.value(value.toInt());
        else if (type.isEmpty() || type == u"n")
            cell.number = value.toDouble();
        else
            cell.text = value;
        cells.insert(ref, cell);
    }

    // Indexed by a cell's "s" attribute.
    std::vector<Style> m_xfs;
    QStringList m_strings;
};
