#pragma once

#include "core/db/date_time.h"
#include "shared/widgets/v_sheet.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersList;

// The sheet listing a screen's presets for editing, pinning and deleting. It follows the
// screen's live list, so it refreshes after every change, and stays open after each action.
class ManageSavedFiltersSheet : public QWidget
{
    Q_OBJECT
public:
    // The shares of the window the sheet is dragged between, and the one it opens at.
    static constexpr VSheet::DragRange heights{0.4, 0.7, 0.95};

    ManageSavedFiltersSheet(SavedFiltersController &controller, const QString &screenKey,
                            std::function<DateTime()> clock = &DateTime::now, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`.
    static ManageSavedFiltersSheet *open(QWidget *context, SavedFiltersController &controller, const QString &screenKey,
                                         std::function<DateTime()> clock = &DateTime::now);

    // When a preset was last used, as its row says it.
    static QString subtitle(const SavedFilter &filter, bool rightToLeft, const DateTime &now);

    // Runs one menu entry of a preset's row: "edit", "pin", "unpin" or "delete".
    QCoro::Task<void> handle(QString filterId, QString action);

private:
    void rebuild();
    QWidget *presetRow(const SavedFilter &filter);

    SavedFiltersController &m_controller;
    SavedFiltersList &m_list;
    std::function<DateTime()> m_clock;
    QVBoxLayout *m_body;
};
