#include "core/utils/csv_text.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF", 3);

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
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvText::write(const std::vector<QStringList> &lines)
{
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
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
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw ReadError(QStringLiteral("The file is not UTF-8 text."));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    std::vector<QStringList> lines;
    QStringList cells;
    QString cell;
    // Something of the current line has been read: a line end or the end of the text closes it.
    bool started = false;
    int lineNumber = 1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto endLine = [&] {
        cells << cell;
        lines.push_back(cells);
        cells.clear();
        cell.clear();
        started = false;
        ++lineNumber;
    };
    while (i < n) {
        const QChar ch = text[i];
        if (ch == u'"' && cell.isEmpty()) {
            // A quoted cell: everything up to the lone closing quote, line ends included.
            const int opened = lineNumber;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (text[i] == u'\n' || (text[i] == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++lineNumber;
                cell += text[i++];
            }
            if (!closed)
                throw ReadError(QStringLiteral("Line %1: a quoted cell is never closed.").arg(opened));
            started = true;
            continue;
        }
        if (ch == u',') {
            cells << cell;
            cell.clear();
            started = true;
            ++i;
            continue;
        }
        if (ch == u'\r' || ch == u'\n') {
            i += (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            endLine();
            continue;
        }
        cell += ch;
        started = true;
        ++i;
    }
    if (started)
        endLine();
    return lines;
}

void CsvText::saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()).toStdString());
}
