#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QProgressBar;
class VText;

// One choice of the product form: a caption over a drop-down whose first entry means none. The
// chosen value is kept apart from the entries, so a stored value that is not (or not yet) among
// them shows no selection and comes back unchanged until the user picks an entry. While its
// entries are read a thin progress bar stands in for the drop-down; a choice whose entries could
// not be read is left out.
class ProductFormChoice : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        QString text;
        QString value;
    };

    // Without a none text the choice has no none entry.
    ProductFormChoice(const QString &label, std::optional<QString> noneText, QWidget *parent = nullptr);

    QComboBox *box() const { return m_box; }
    bool isReading() const;

    void setReading();
    void setFailed();
    void setEntries(const std::vector<Entry> &entries);

    std::optional<QString> value() const { return m_value; }
    void setValue(const std::optional<QString> &value);

signals:
    void picked(const std::optional<QString> &value);

private:
    void showValue();

    std::optional<QString> m_noneText;
    std::vector<Entry> m_entries;
    std::optional<QString> m_value;
    VText *m_label;
    QComboBox *m_box;
    QProgressBar *m_progress;
};
