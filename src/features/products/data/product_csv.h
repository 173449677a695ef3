#pragma once

#include "core/utils/csv_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The product CSV file that the export writes and the import reads, in the application's one CSV
// form (see CsvText).
class ProductCsv
{
public:
    static constexpr int columnCount = 12;
    // The header line's cells, which name the columns: "Code", "Name (EN)", … "Unit".
    static const QStringList &header();

    using ReadError = CsvText::ReadError;

    static QByteArray write(const std::vector<QStringList> &lines) { return CsvText::write(lines); }
    static QString writeCell(const QString &text) { return CsvText::writeCell(text); }
    static std::vector<QStringList> read(const QByteArray &bytes) { return CsvText::read(bytes); }
};
