#pragma once

#include <QString>

#include <functional>

class QProgressBar;
class QWidget;
class VIconButton;
class VText;

// The pieces every category row and the form are made of, so they look and behave alike.
struct CategoryRowParts
{
    // "Edit" / "تعديل" and "Delete" / "حذف" (in the danger colour), quiet icon buttons.
    static VIconButton *editButton(QWidget *parent, std::function<void()> onPressed);
    static VIconButton *deleteButton(QWidget *parent, std::function<void()> onPressed);
    // A category's name on one line, cut with an ellipsis; taps go through to the row.
    static VText *name(const QString &text, bool prominent, QWidget *parent);
    // The thin running bar shown while a list is read.
    static QProgressBar *loadingBar(const QString &objectName, QWidget *parent);
};
