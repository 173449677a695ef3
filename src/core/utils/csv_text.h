#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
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

    // The same lines read one at a time from a device, a piece of it at a time, so a file of any
    // size takes the memory of one line. Bytes that are not UTF-8 throw when reading reaches them.
    class Lines
    {
    public:
        explicit Lines(QIODevice &device) : m_device(device) {}
        // The next line's cells, or nothing after the last.
        std::optional<QStringList> next();

    private:
        // At least count characters are read past the current one; false when the text ends first.
        bool has(qsizetype count);
        void readMore();

        QIODevice &m_device;
        QStringDecoder m_decoder{QStringDecoder::Utf8};
        // The bytes of a character that the last piece read began but did not finish.
        QByteArray m_unfinished;
        QString m_text;
        qsizetype m_at = 0;
        bool m_started = false;
        bool m_ended = false;
        int m_lineNumber = 1;
    };

    // The lines of the file at path, which is read through once as it opens: a file that cannot
    // be opened or read as CSV text throws then, before any line is handed out, and the number
    // of its lines is known before the first.
    class FileLines
    {
    public:
        explicit FileLines(const QString &path);
        qsizetype count() const { return m_count; }
        std::optional<QStringList> next() { return m_lines->next(); }

    private:
        QFile m_file;
        qsizetype m_count = 0;
        std::optional<Lines> m_lines;
    };

    // Replaces the file at path whole, flushed to disk, or leaves the old one: a reader never
    // sees half a file. Throws std::runtime_error saying what failed.
    static void saveFile(const QString &path, const QByteArray &bytes);
};
