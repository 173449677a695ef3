#pragma once

#include <QWidget>

#include <functional>

class VTextController;
class VTextField;

// The from and to fields of an amount range over controllers the caller owns. The fields take
// digits and points only; the screen parses and trims them when it commits.
class FilterRangeBody : public QWidget
{
    Q_OBJECT
public:
    FilterRangeBody(VTextController *minController, VTextController *maxController, std::function<void()> onChanged,
                    QWidget *parent = nullptr);

    VTextField *minField() const { return m_min; }
    VTextField *maxField() const { return m_max; }

private:
    VTextField *m_min;
    VTextField *m_max;
};
