#pragma once

#include "contacts_table.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class CheckoutSelections;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QueryWatch;
class VIcon;

// The customer section of checkout: a header saying who the sale is for, and under it, while
// open, a search field, the walk-in row and the customers the search finds. Choosing writes the
// sale's customer id and name together; the choice lives in the checkout selections, so it
// outlasts the list's closing and the picker itself.
class CustomerPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerPicker(AppScope &scope, QWidget *parent = nullptr);
    ~CustomerPicker() override;

    bool isOpen() const { return m_open; }
    const QString &searchText() const { return m_search; }
    // The contacts listed now, in the order shown.
    const std::vector<Contact> &listed() const;
    // Where a row is drawn in the list, for a tap on it.
    QRect rowRect(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Model;
    class Tile;
    void toggle();
    void setOpen(bool open);
    void watch();
    void showRows(const std::vector<Contact> &rows);
    void showFailure();
    // Writes the customer; closeList for a choice made in the list.
    void choose(std::optional<Contact> contact, bool closeList);
    void showSelection();

    AppScope &m_scope;
    CheckoutSelections &m_selections;
    bool m_open = false;
    QString m_search;
    QWidget *m_header;
    QLabel *m_name;
    VIcon *m_arrow;
    QToolButton *m_clear;
    QWidget *m_body;
    QLineEdit *m_searchField;
    Tile *m_walkIn;
    QStackedWidget *m_pages;
    QProgressBar *m_loading;
    QLabel *m_error;
    QLabel *m_empty;
    QListView *m_list;
    Model *m_model;
    std::unique_ptr<QueryWatch> m_watch;
};
