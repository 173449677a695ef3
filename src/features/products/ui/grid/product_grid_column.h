#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class QWidget;

// What a cell of the bulk grids edits, and so which editor and input filter it gets.
enum class ProductGridCell {
    readOnly,    // shown only (the edit grid's product name)
    text,        // free text
    rtlText,     // free text written right to left (the Arabic name)
    decimal,     // digits and one point
    wholeNumber, // digits only
    choice,      // one of the category, brand or unit options, or none
    date,        // a calendar day, or none
};

// One column of a bulk grid. A required column is always shown and is not offered in the
// column dialog.
struct ProductGridColumn
{
    QString key;
    QString labelEn;
    QString labelAr;
    int width = 0;
    bool required = false;
    ProductGridCell cell = ProductGridCell::text;
    QString hintEn;
    QString hintAr;

    QString label(const QWidget *context) const;
    QString hint(const QWidget *context) const;
    bool isNumber() const { return cell == ProductGridCell::decimal || cell == ProductGridCell::wholeNumber; }
};

namespace ProductGridColumns {
// The entry grid's twelve columns and the edit grid's eleven, in display order.
const std::vector<ProductGridColumn> &entry();
const std::vector<ProductGridColumn> &edit();
// The column of that key, or null.
const ProductGridColumn *find(const std::vector<ProductGridColumn> &columns, QStringView key);
} // namespace ProductGridColumns

namespace ProductGridCells {
// What a number cell keeps of typed or pasted text: a decimal cell its digits and its first
// point, a whole-number cell its digits; other cells keep the text as it is. Digits and points
// are those NumberText reads (Western and Arabic-Indic digits, "." and the Arabic "٫").
QString filter(ProductGridCell cell, const QString &text);
} // namespace ProductGridCells
