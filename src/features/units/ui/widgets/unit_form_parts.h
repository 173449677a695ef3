#pragma once

#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;
class VButton;
class VText;

// What the unit and conversion sheets share: a padded column, its title, its Save button, the
// required-field check and the error told when a write fails.
struct UnitFormParts
{
    // Gives `sheet` a padded column layout and returns it.
    static QVBoxLayout *column(QWidget *sheet);
    static VText *title(const QString &text, const QString &objectName, QWidget *sheet);
    // "Save" / "حفظ": primary, with a check, across the sheet.
    static VButton *saveButton(const QString &objectName, std::function<void()> onPressed, QWidget *sheet);
    // "This field is required" in the language of `sheet`.
    static QString requiredMessage(const QWidget *sheet);
    // The check of a field that must not be blank.
    static std::function<std::optional<QString>(const QString &)> required(const QWidget *sheet);
    // Closes the sheet that `content` sits in, if it still does.
    static void closeHost(QWidget *content);
    // "Error: " and the text, as a danger toast over the window of `context`.
    static void showError(QWidget *context, const QString &text);
};
