/*
 * Describes the columns of both bulk grids in fixed tables and filters what a number cell may
 * hold. Keys tie a column to the rest of the program: find looks columns up by key and the stored
 * column choice is a list of keys, so renaming one makes stored choices lose that column. Both
 * tables are built on first use and then live until the program ends, which lets callers keep
 * pointers to their columns.
 */
#include "features/products/ui/grid/product_grid_column.h"

#include "shared/extensions/context_helpers.h"

namespace {
using Cell = ProductGridCell;

const QString dash = QStringLiteral("—");

ProductGridColumn column(const char *key, const char *en, const char *ar, int width, bool required, Cell cell,
                         QString hintEn = {}, QString hintAr = {})
{
    // One hint serves both languages when no Arabic one is given, as with "0.00". Choice and date
    // columns give neither, so both of their hints stay empty.
    if (hintAr.isEmpty())
        hintAr = hintEn;
    // Keys are plain ASCII, so Latin-1 reads them correctly; the labels hold Arabic and need
    // UTF-8.
    return {QString::fromLatin1(key), QString::fromUtf8(en), QString::fromUtf8(ar), width, required, cell,
            std::move(hintEn),        std::move(hintAr)};
}
} // namespace

QString ProductGridColumn::label(const QWidget *context) const
{
    // The table carries both languages and the pick is made at each call, so the shared table need
    // not be rebuilt for another language.
    return ResponsiveContext::localized(context, labelEn, labelAr);
}

QString ProductGridColumn::hint(const QWidget *context) const
{
    return ResponsiveContext::localized(context, hintEn, hintAr);
}

const std::vector<ProductGridColumn> &ProductGridColumns::entry()
{
    static const std::vector<ProductGridColumn> columns{
        column("name", "Product Name", "اسم المنتج", 180, true, Cell::text, u"Product Name"_qs, u"اسم المنتج"_qs),
        column("nameAr", "Product Name (Arabic)", "اسم المنتج (عربي)", 160, false, Cell::rtlText,
               u"Product Name (Arabic)"_qs, u"اسم المنتج (عربي)"_qs),
        column("code", "Product Code / Barcode", "كود المنتج / الباركود", 150, false, Cell::text, dash),
        column("sellingPrice", "Selling Price", "سعر البيع", 110, true, Cell::decimal, u"0.00"_qs),
        column("purchasePrice", "Purchase Price", "سعر الشراء", 110, false, Cell::decimal, u"0.00"_qs),
        column("quantity", "Quantity", "الكمية", 90, false, Cell::wholeNumber, u"0"_qs),
        column("category", "Category", "التصنيف", 150, false, Cell::choice),
        column("brand", "Brand", "العلامة التجارية", 130, false, Cell::choice),
        column("unit", "Unit", "الوحدة", 110, false, Cell::choice),
        column("tax", "Tax Rate (%)", "نسبة الضريبة (%)", 90, false, Cell::decimal, u"0"_qs),
        column("discount", "Discount Amount", "مبلغ الخصم", 90, false, Cell::decimal, u"0"_qs),
        column("expiryDate", "Expiry Date", "تاريخ الانتهاء", 140, false, Cell::date),
    };
    return columns;
}

// The edit grid's quantity takes one point: a stored 2.5 must stay 2.5 when it is typed over.
const std::vector<ProductGridColumn> &ProductGridColumns::edit()
{
    // The name is read-only yet required, so it can't be hidden and each row still shows which
    // product it edits.
    static const std::vector<ProductGridColumn> columns{
        column("name", "Product Name", "اسم المنتج", 190, true, Cell::readOnly),
        column("code", "Product Code / Barcode", "كود المنتج / الباركود", 140, false, Cell::text, dash),
        column("sellingPrice", "Selling Price", "سعر البيع", 110, true, Cell::decimal, u"0.00"_qs),
        column("purchasePrice", "Purchase Price", "سعر الشراء", 110, false, Cell::decimal, u"0.00"_qs),
        column("quantity", "Quantity", "الكمية", 130, false, Cell::decimal, u"0"_qs),
        column("category", "Category", "التصنيف", 150, false, Cell::choice),
        column("brand", "Brand", "العلامة التجارية", 130, false, Cell::choice),
        column("unit", "Unit", "الوحدة", 120, false, Cell::choice),
        column("tax", "Tax Rate (%)", "نسبة الضريبة (%)", 90, false, Cell::decimal, u"0"_qs),
        column("discount", "Discount Amount", "مبلغ الخصم", 90, false, Cell::decimal, u"0"_qs),
        column("expiryDate", "Expiry Date", "تاريخ الانتهاء", 140, false, Cell::date),
    };
    return columns;
}

const ProductGridColumn *ProductGridColumns::find(const std::vector<ProductGridColumn> &columns, QStringView key)
{
    // The result points into the vector passed in, so it is valid just as long as that vector
    // lives unchanged.
    for (const ProductGridColumn &c : columns)
        if (c.key == key)
            return &c;
    return nullptr;
}

QString ProductGridCells::filter(ProductGridCell cell, const QString &text)
{
    if (cell != Cell::decimal && cell != Cell::wholeNumber)
        return text;
    // Only the digits and points the number reader reads: an Arabic keyboard types Arabic-Indic
    // digits and the Arabic decimal separator, and dropping that separator would turn 2٫5 into 25.
    auto readableDigit = [](char16_t u) {
        // Western digits, Arabic-Indic digits and the extended Arabic-Indic digits used for
        // Persian and Urdu. No sign is among them, so a typed minus is dropped.
        return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
    };
    QString kept;
    kept.reserve(text.size());
    bool point = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters are kept as typed, not turned into Western digits; reading them is left to
        // the number reader.
        if (readableDigit(u)) {
            kept += c;
        } else if (cell == Cell::decimal && (u == u'.' || u == 0x066B) && !point) {
            // Either separator uses up the one point. In a decimal cell "1.2.3" becomes "1.23":
            // the second point is dropped and the digits after it stay.
            point = true;
            kept += c;
        }
    }
    return kept;
}
