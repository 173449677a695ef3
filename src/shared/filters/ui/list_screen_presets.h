#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppScope;
class QWidget;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;

// The saved filters of one list screen: their store and controller, held for whoever is signed
// in, the strip that shows them under the screen's bar, and saving, applying and managing them.
// The screen says what its filter's text is now, what applying a preset's text does, and, if it
// has one, the name the save sheet suggests.
class ListScreenPresets : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<QString()> currentJson;
        std::function<void(const QString &json)> apply;
        std::function<std::optional<QString>()> suggestedName = {};
    };

    ListScreenPresets(AppScope &scope, QString screenKey, QWidget *screen, Actions actions);
    ~ListScreenPresets() override;

    SavedFiltersController &controller() const { return *m_controller; }
    // Made with the presets, in the screen; the screen places it.
    SavedFiltersStrip *strip() const { return m_strip; }
    // Shows which preset the filter is, and whether there is one to save.
    void setCurrent(const QString &json, bool active);

    // Applies the preset's filter, then marks it used.
    QCoro::Task<void> applyPreset(SavedFilter preset);
    // Asks for a name (and icon and colour) and stores the filter under it; "Filter saved" for
    // two seconds once it is stored.
    QCoro::Task<void> openSaveSheet();
    void openManageSheet();

private:
    QString m_screenKey;
    QWidget *m_screen;
    Actions m_actions;
    std::unique_ptr<SavedFiltersRepository> m_repository;
    SavedFiltersController *m_controller;
    SavedFiltersStrip *m_strip;
};
