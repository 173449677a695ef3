#pragma once

#include "shared/widgets/v_text_field.h"

#include <QString>

#include <functional>

#include <optional>

class QMenu;

// What the form sheets share: a labelled field on a controller of the owner's, the usual
// checks, and reading a field back.
namespace VFormFields {

// A field moving on to the next with Enter, its controller owned by `owner`.
VTextField *field(QWidget *owner, const QString &label, const QString &text, const QString &name);
// The trimmed text, or nothing when that is empty.
std::optional<QString> given(const VTextField *field);
// Text that is empty or only spaces is refused with `required`.
VTextField::Validator required(const QString &required);
// As required, then a number above 0, else `invalid`.
VTextField::Validator positiveNumber(const QString &required, const QString &invalid);
// A figure as the user left it: the stored value while the field still holds what it was filled
// with (so an untouched save rounds nothing), else what the text reads as, 0 when it does not.
double figure(const VTextField *field, const QString &shown, std::optional<double> stored);

// A record's menu: "Edit", the toggle (the block icon while the record is active, the check
// mark while it is not, with the label given) and "Delete" in the error colour, named "edit",
// "toggle" and "delete"; a chosen entry reports its name.
void fillRecordMenu(QMenu *menu, const QString &toggleLabel, bool active, std::function<void(const QString &)> chosen);

// Pops the menu up under the button, its end edge lined up with the button's.
void popupUnder(QMenu *menu, QWidget *button);

} // namespace VFormFields
