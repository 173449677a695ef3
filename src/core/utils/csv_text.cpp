/*
 * Writes CSV text and reads it back piece by piece. Lines does the reading: next() walks the text
 * one character at a time and asks has() before each look, and has() calls readMore() to decode
 * another piece when too little text is left. read() runs Lines over bytes in memory and FileLines
 * runs it over a file, so both follow the same rules. An index into the text does not survive a
 * call of has(), which may drop the part already consumed.
 */
#include "core/utils/csv_text.h"

#include <QBuffer>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF", 3);

// Enough to read a file quickly, little enough that its size never matters.
constexpr qint64 csvPieceBytes = 64 * 1024;

// How many bytes at the end of a piece begin a UTF-8 character that the piece does not finish;
// they wait for the next piece. Anything else that is not UTF-8 is the decoder's to refuse.
qsizetype csvUnfinishedTail(const QByteArray &bytes)
{
    // Walks back over continuation bytes to the character's first byte, which tells its length. A
    // piece ending in E2 82 gives 2, as E2 starts three bytes; with AC after them the character is
    // complete and the result is 0.
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, n); ++back) {
        const auto byte = uchar(bytes[n - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool needsQuotes(const QString &text)
{
    for (QChar ch : text)
        if (ch == u',' || ch == u'"' || ch == u'\r' || ch == u'\n')
            return true;
    return false;
}

} // namespace

QString CsvText::writeCell(const QString &text)
{
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvText::write(const std::vector<QStringList> &lines)
{
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Separators go before every line and cell but the first, so none is left at the end.
        if (i > 0)
            text += QStringLiteral("\r\n");
        const QStringList &cells = lines[i];
        for (qsizetype j = 0; j < cells.size(); ++j) {
            if (j > 0)
                text += QLatin1Char(',');
            text += writeCell(cells[j]);
        }
    }
    return byteOrderMark + text.toUtf8();
}

std::vector<QStringList> CsvText::read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Lines reader(buffer);
    std::vector<QStringList> lines;
    while (std::optional<QStringList> line = reader.next())
        lines.push_back(std::move(*line));
    return lines;
}

void CsvText::Lines::readMore()
{
    m_text.remove(0, m_at);
    m_at = 0;
    QByteArray piece = m_unfinished + m_device.read(csvPieceBytes);
    // Nothing new was read, so this is the end, and bytes still waiting for the rest of their
    // character can never be completed.
    if (piece.size() == m_unfinished.size()) {
        m_ended = true;
        if (!m_unfinished.isEmpty())
            throw ReadError(QStringLiteral("The file is not UTF-8 text."));
        return;
    }
    const qsizetype unfinished = csvUnfinishedTail(piece);
    m_unfinished = piece.right(unfinished);
    piece.chop(unfinished);
    QString text = m_decoder(piece);
    if (m_decoder.hasError())
        throw ReadError(QStringLiteral("The file is not UTF-8 text."));
    // Only the first piece is checked for the mark; the same character further on stays part of
    // its cell.
    if (!m_started) {
        m_started = true;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    m_text += text;
}

bool CsvText::Lines::has(qsizetype count)
{
    // One piece may not be enough, since it can decode to fewer characters than asked for, or to
    // none when it holds only the start of one.
    while (m_text.size() - m_at < count) {
        if (m_ended)
            return false;
        readMore();
    }
    return true;
}

std::optional<QStringList> CsvText::Lines::next()
{
    QStringList cells;
    QString cell;
    // Something of the line has been read: a line end or the end of the text closes it.
    bool started = false;
    while (has(1)) {
        const QChar ch = m_text[m_at];
        // A quote opens a quoted cell only while the cell is empty; in a"b it is an ordinary
        // character. Text between a closing quote and the next comma is added to the cell.
        if (ch == u'"' && cell.isEmpty()) {
            // A quoted cell: everything up to the lone closing quote, line ends included.
            const int opened = m_lineNumber;
            ++m_at;
            bool closed = false;
            while (has(1)) {
                const QChar inside = m_text[m_at];
                if (inside == u'"') {
                    // Looking one character ahead may load the next piece, so a doubled quote
                    // split between two pieces is still seen as one.
                    if (has(2) && m_text[m_at + 1] == u'"') {
                        cell += QLatin1Char('"');
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    closed = true;
                    break;
                }
                // A CR LF inside quotes counts as one line, at its LF; opened keeps the line where
                // the quote began for the error.
                if (inside == u'\n' || (inside == u'\r' && !(has(2) && m_text[m_at + 1] == u'\n')))
                    ++m_lineNumber;
                cell += inside;
                ++m_at;
            }
            if (!closed)
                throw ReadError(QStringLiteral("Line %1: a quoted cell is never closed.").arg(opened));
            // Marks the line even when the cell is empty, so a final "" still yields a line.
            started = true;
            continue;
        }
        if (ch == u',') {
            cells << cell;
            cell.clear();
            started = true;
            ++m_at;
            continue;
        }
        if (ch == u'\r' || ch == u'\n') {
            // has(2) may move m_at back to 0, which works because the right side of += is
            // evaluated before m_at is read.
            m_at += (ch == u'\r' && has(2) && m_text[m_at + 1] == u'\n') ? 2 : 1;
            ++m_lineNumber;
            cells << cell;
            return cells;
        }
        cell += ch;
        started = true;
        ++m_at;
    }
    if (!started)
        return std::nullopt;
    ++m_lineNumber;
    cells << cell;
    return cells;
}

// The first pass checks and counts the lines. The second needs a new Lines as well as the seek,
// because the old one holds its end mark and decoder state. Lines refers to m_file, which must
// outlive it.
CsvText::FileLines::FileLines(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The file %1 could not be read: %2").arg(path, m_file.errorString()).toStdString());
    m_lines.emplace(m_file);
    while (m_lines->next())
        ++m_count;
    if (!m_file.seek(0))
        throw std::runtime_error(
            QStringLiteral("The file %1 could not be read: %2").arg(path, m_file.errorString()).toStdString());
    m_lines.emplace(m_file);
}

void CsvText::saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place only after a full write, and without
    // it QSaveFile discards what was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()).toStdString());
}
