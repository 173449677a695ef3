#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;
class VButton;
class VText;

// The parts the user and role sheets share: a form that scrolls inside the sheet, its title,
// its Save button, and closing the sheet that holds it.
struct SheetForm
{
    // Fills `sheet` with a scroll area around a new form (padded 24) and returns the form; its
    // layout is a column.
    static QWidget *makeScrolling(QWidget *sheet, int spacing);
    static QVBoxLayout *column(QWidget *form);
    static VText *title(const QString &text, const QString &objectName, QWidget *form);
    // "Save" / "حفظ": primary, with a check, across the form.
    static VButton *saveButton(const QString &objectName, std::function<void()> onPressed, QWidget *form);
    // Closes the sheet that `content` sits in, if it still does.
    static void closeHost(QWidget *content);

    // The check of a field that must not be blank: "This field is required" in the language of
    // `form`.
    static std::function<std::optional<QString>(const QString &)> required(const QWidget *form);
    // A role write that failed after its sheet had closed: logged, and told over `context` as
    // "Error: " and the exception's text, so it does not pass for saved.
    static void reportWriteFailure(QWidget *context, const std::exception &error);
};
