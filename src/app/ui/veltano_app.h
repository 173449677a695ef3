#pragma once

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class AppScope;
class MainShell;
class Router;
class ThemeModeNotifier;

// The root window. It holds the router, follows the scope's theme mode, puts the theme and the interface
// language on the whole application (the language also sets the layout direction, so a switch
// re-lays the open window out in place), shows the router's view, and once per process
// installs the listeners that run beside the screens.
class VeltanoApp : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *title = "veltano";
    // How long after start the background full sync is asked for.
    static constexpr std::chrono::milliseconds backgroundSyncDelay{2000};

    explicit VeltanoApp(AppScope &scope, QWidget *parent = nullptr);
    ~VeltanoApp() override;

    Router &router() { return *m_router; }
    ThemeModeNotifier &themeMode() { return m_themeMode; }
    // The language the window shows now ("ar" or "en").
    const QString &language() const { return m_language; }

    // A back action (the back key or the mouse's back button): closes a pushed page, else goes
    // to the page's parent, else lets the shell decide.
    void back();
    // Escape that no widget of the page took: the back action, short of closing the application.
    void escape();
    // Takes effect when set before the first pass of the event loop.
    void setBackgroundSyncDelay(std::chrono::milliseconds delay) { m_backgroundSyncDelay = delay; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyLanguage();
    void applyTheme();
    void startListeners();
    MainShell *visibleShell() const;

    AppScope &m_scope;
    // The scope's, shared with the settings page.
    ThemeModeNotifier &m_themeMode;
    std::unique_ptr<Router> m_router;
    QString m_language;
    std::optional<int> m_appliedThemeMode;
    std::optional<QString> m_tracedTenant;
    std::chrono::milliseconds m_backgroundSyncDelay = backgroundSyncDelay;
};
