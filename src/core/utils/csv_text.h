#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// The CSV files the application writes and reads (the product and contact registers): UTF-8
// with a byte-order mark, lines ended by CR LF (none after the last), cells separated by commas
// and quoted in the RFC 4180 way only when they hold a comma, a double quote, a CR or an LF.
// Every cell is text, written as given and read as written: a phone's leading zero or "+" is
// never taken for a number's.
class CsvText
{
public:
    // A file that cannot be read as CSV text; the message says why, in English.
    class ReadError : public std::runtime_error
    {
    public:
        explicit ReadError(const QString &message) : std::runtime_error(message.toStdString()) {}
    };

    // The whole file: the byte-order mark, then the lines.
    static QByteArray write(const std::vector<QStringList> &lines);
    // One cell as the file carries it.
    static QString writeCell(const QString &text);

    // The lines of a file, each a list of its cells' texts exactly as written (quotes removed,
    // doubled quotes made single). The byte-order mark is optional; CR LF, LF and CR all end a
    // line, except inside quotes, where line ends belong to the cell. A line end at the very end
    // adds no line; an empty line elsewhere is a line of one empty cell. Throws ReadError for
    // bytes that are not UTF-8 and for a quoted cell that is never closed.
    static std::vector<QStringList> read(const QByteArray &bytes);

    // Replaces the file at path whole, flushed to disk, or leaves the old one: a reader never
    // sees half a file. Throws std::runtime_error saying what failed.
    static void saveFile(const QString &path, const QByteArray &bytes);
};
