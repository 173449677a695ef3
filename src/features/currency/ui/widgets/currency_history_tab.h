#pragma once

#include <QWidget>

class CurrencyChoices;
class CurrencyRepository;
class QComboBox;
class QScrollArea;
class QVBoxLayout;
class VEmptyState;

// The rates one currency had, newest first, the current one marked. The choices are the active
// currencies but the base; while none listed is chosen the first is taken.
class CurrencyHistoryTab : public QWidget
{
    Q_OBJECT

public:
    CurrencyHistoryTab(CurrencyRepository &currencies, CurrencyChoices &choices, QWidget *parent = nullptr);

    QComboBox *currencyBox() const { return m_box; }
    VEmptyState *emptyState() const { return m_empty; }
    // The rows of the history shown, newest first.
    QList<QWidget *> entryRows() const { return m_rows; }

private:
    void render();

    CurrencyRepository &m_currencies;
    CurrencyChoices &m_choices;
    QComboBox *m_box;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    VEmptyState *m_empty;
    QList<QWidget *> m_rows;
    bool m_rendering = false;
};
