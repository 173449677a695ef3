#pragma once

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class VText;

// "/hr": the human resources hub, the doors to the salaries, attendance and payroll screens,
// each opening its route by name. It holds no data and runs no query.
class HrScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HrScreen(QWidget *parent = nullptr);

    // The door that opens the route of that name ("hr-attendance", ...); null for another name.
    QAbstractButton *entry(const QString &routeName) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The title and the doors in the language the layout direction tells.
    void fill();

    VText *m_title = nullptr;
    QVBoxLayout *m_cards = nullptr;
};
