#pragma once

#include "shared/widgets/v_text_field.h"

class QHBoxLayout;
class QWidget;

// The pieces the product form, its date picker and the variant sheet are laid out with.
struct ProductFormLayout
{
    // Two inputs side by side, sharing the width.
    static QHBoxLayout *pairRow(QWidget *first, QWidget *second);
    // The check of a field: "This field is required" in the language of `form` for a text that
    // `accepted` refuses.
    static VTextField::Validator check(const QWidget *form, bool (*accepted)(const QString &));
    // Closes the sheet that `content` sits in, if it still does.
    static void closeSheet(QWidget *content);
};
