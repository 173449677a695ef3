#pragma once

#include <QString>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class VButton;
class VIconButton;
class VText;

// The row at the top of a screen: a back button that leaves the route (Router::back), then the
// title taking the free width. The back button shows each time the screen is shown with somewhere
// to go back to. Actions go after the title.
struct VScreenBar
{
    QHBoxLayout *row = nullptr;
    VIconButton *back = nullptr;
    VText *title = nullptr;
};
VScreenBar buildScreenBar(QWidget *screen, const QString &title, const QString &backName, const QString &titleName);

// The bar's primary "Save" button with the check mark.
VButton *buildSaveButton(QWidget *screen, const QString &objectName, std::function<void()> onSave);

// A vertical scroll page holding one form column, centred and never wider than maxWidth.
struct VFormColumn
{
    QScrollArea *scroll = nullptr;
    QWidget *form = nullptr;
    QVBoxLayout *fields = nullptr;
};
VFormColumn buildFormColumn(QWidget *scrollParent, const QString &scrollName, const QString &formName, int maxWidth,
                            int spacing);
