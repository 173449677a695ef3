#pragma once

#include <QWidget>

#include <memory>

class AppScope;
class QHBoxLayout;
class QueryWatch;
class SearchableListPage;
class SearchText;
class VIconButton;
class VText;

// The frame of a catalogue list that follows one watched query: a title, the searchable list
// page and a floating add button at the bottom end. The search text lives in the feature's
// SearchText service, so the bar shows it again when the screen comes back; a new text, or a
// refresh, starts the watch anew.
class CatalogueListScreen : public QWidget
{
    Q_OBJECT

public:
    SearchableListPage *page() const { return m_page; }
    VIconButton *addButton() const { return m_add; }
    VText *title() const { return m_title; }

protected:
    CatalogueListScreen(AppScope &scope, const QString &screenKey, const QString &title, SearchText &search,
                        QWidget *parent);
    ~CatalogueListScreen() override;

    // The watch of the rows for a search text; it reports through showRows and showError.
    virtual std::unique_ptr<QueryWatch> watch(const QString &search) = 0;
    // The view of one row, built as the user scrolls; none for a screen that paints its rows in
    // a view of its own (SearchableListPage::setRowsView).
    virtual QWidget *buildRow(int index, QWidget *parent);
    // Shows the loading state and watches again; subclasses call it once they are made.
    void restart();
    // Rows on screen stay there while a new search or refresh reads, instead of the skeleton,
    // for a list whose model keeps its rows until the new ones arrive.
    void setKeepsRowsWhileLoading(bool keep) { m_keepRows = keep; }
    // The rows the watch gave: count of them, or its error's text.
    void showRows(int count);
    void showError(const QString &message);
    SearchText &search() const { return m_search; }
    // An action after the title, at the bar's end.
    void addBarAction(QWidget *action);
    // A block between the bar and the search, such as the list's totals.
    void setHeader(QWidget *header);

private:
    SearchText &m_search;
    VText *m_title;
    QHBoxLayout *m_bar;
    SearchableListPage *m_page;
    VIconButton *m_add;
    std::unique_ptr<QueryWatch> m_watch;
    bool m_keepRows = false;
};
