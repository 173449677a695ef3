#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class VText;

// The body every picker shows in a draggable sheet: an optional title, an optional search field
// that reports every change at once, the list, a centred text in its place when nothing is
// listed, and a progress bar while the rows are still being read. Either the picker keeps its
// rows and the frame's own model only knows how many are listed and which of them may be chosen
// (the picker's delegate paints them), or the picker lists a model of its own. A chosen row is
// handed to the picker once and the sheet closes.
class VPickerFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sideMargin = 16;

    struct Options
    {
        // The children are named after it: "<prefix>Title", "<prefix>Search", "<prefix>List",
        // "<prefix>Empty" and "<prefix>Loading".
        QString namePrefix{};
        // An empty title shows none.
        QString title{};
        int titleWeight = 700;
        bool searchable = false;
        // "Search" in the interface language when empty.
        QString searchHint{};
        QString emptyText{};
        // Between the title, the search field and the list.
        int spacing = 12;
    };

    explicit VPickerFrame(const Options &options, QWidget *parent = nullptr);
    ~VPickerFrame() override;

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    VText *titleText() const { return m_title; }
    // The empty text (or the page given in its place) is shown, not the list.
    bool showsEmpty() const;
    // The progress bar is shown: the rows are still being read.
    bool isLoading() const;

    int rowCount() const;
    bool isRowEnabled(int row) const;
    // Chooses the listed row as a tap on it does; a row that may not be chosen is ignored, and
    // so is every row after the first choice.
    void pickRow(int row);

signals:
    void searchChanged(const QString &text);

protected:
    void setRowDelegate(QAbstractItemDelegate *delegate);
    // Lists `count` rows, each enabled when `enabled` says so (all when it is empty).
    void setRows(int count, std::function<bool(int)> enabled = {});
    // Lists the rows of `model` instead (those it holds now at once), enabled as its flags say;
    // the frame follows its resets.
    void setRowModel(QAbstractItemModel *model);
    // Shows the progress bar in place of the list until the rows are set again.
    void setLoading();
    void setEmptyText(const QString &text);
    // Shows `widget`, centred, where the empty text would be.
    void setEmptyWidget(QWidget *widget);
    // Adds `widget` between the search field and the list.
    void addAboveList(QWidget *widget);
    // A listed row was chosen: the picker keeps it and the frame closes its sheet.
    virtual void choose(int row) = 0;
    void showEvent(QShowEvent *event) override;

private:
    class Model;
    void showRows();

    QVBoxLayout *m_column;
    VText *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_pages;
    QWidget *m_loading;
    QListView *m_list;
    QWidget *m_emptyPage;
    QLabel *m_empty;
    Model *m_model;
    bool m_chosen = false;
};
