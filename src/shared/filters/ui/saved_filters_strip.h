#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class SavedFilter;
class SavedFiltersList;

// The bar of saved-filter chips above a list: save this filter (when there is something to
// save), one chip per preset, and manage (when there are presets). A preset's chip is active
// while the screen's filter JSON equals the stored text exactly. With nothing to save and no
// presets the strip takes no space.
class SavedFiltersStrip : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const SavedFilter &)> onApply;
        std::function<void()> onSave;
        std::function<void()> onManage;
    };

    SavedFiltersStrip(SavedFiltersList &list, Actions actions, QWidget *parent = nullptr);

    // The screen's current filter as JSON text and whether it holds anything worth saving.
    void setCurrent(const QString &currentJson, bool canSave);
    // The preset chips, in the list's order.
    QList<QAbstractButton *> presetChips() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    SavedFiltersList &m_list;
    Actions m_actions;
    QString m_currentJson;
    bool m_canSave = false;
    QHBoxLayout *m_row;
};
