#pragma once

#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class VText;

// The body the return form's pickers share, shown in a draggable sheet: an optional title, an
// optional search field that reports every change at once, the list, and a centred text in its
// place when nothing is listed. The picker keeps its rows; the frame's model only knows how many
// are listed and which of them may be chosen, and the picker's delegate paints them.
class ReturnPickerFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sideMargin = 16;

    // An empty title shows none; `searchable` adds the search field.
    ReturnPickerFrame(const QString &title, bool searchable, const QString &emptyText, QWidget *parent = nullptr);
    ~ReturnPickerFrame() override;

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    VText *titleText() const { return m_title; }
    // The empty text is shown, not the list.
    bool showsEmpty() const;

    int rowCount() const;
    bool isRowEnabled(int row) const;
    // Chooses the listed row as a tap on it does; a row that may not be chosen is ignored.
    void pickRow(int row);

signals:
    void searchChanged(const QString &text);

protected:
    void setRowDelegate(QAbstractItemDelegate *delegate);
    // Lists `count` rows, each enabled when `enabled` says so (all when it is empty).
    void setRows(int count, std::function<bool(int)> enabled = {});
    // A listed row was chosen: the picker keeps it and the frame closes its sheet.
    virtual void choose(int row) = 0;
    void showEvent(QShowEvent *event) override;

private:
    class Model;

    VText *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_pages;
    QListView *m_list;
    QLabel *m_empty;
    Model *m_model;
    bool m_chosen = false;
};
