#pragma once

#include "stock_takes_table.h"

#include <QWidget>

#include <functional>

class StockTakeBadge;
class VIconButton;
class VText;

// One stock take in the list: its status square, reference, date, scope chip and notes, the
// delete button (absent once completed) and its status badge. The whole card is tappable.
class StockTakeCard : public QWidget
{
    Q_OBJECT

public:
    StockTakeCard(const StockTake &take, std::function<void()> onTap, std::function<void()> onDelete,
                  QWidget *parent = nullptr);

    const QString &stockTakeId() const { return m_id; }
    VIconButton *deleteButton() const { return m_delete; }
    StockTakeBadge *statusBadge() const { return m_status; }
    // Null for a full count.
    StockTakeBadge *scopeChip() const { return m_scope; }
    VText *reference() const { return m_reference; }
    VText *notes() const { return m_notes; }
    VText *dateText() const { return m_date; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_id;
    std::function<void()> m_onTap;
    VText *m_reference = nullptr;
    VText *m_date = nullptr;
    VText *m_notes = nullptr;
    StockTakeBadge *m_scope = nullptr;
    StockTakeBadge *m_status = nullptr;
    VIconButton *m_delete = nullptr;
};
