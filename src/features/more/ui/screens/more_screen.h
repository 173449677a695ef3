#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class AppScope;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VButton;
struct AppModule;
struct CurrentUserProfile;

// "All Modules": a grid of cards, one per module the user's role permits that the bottom bar
// does not already offer, and a logout button fixed under it. The grid follows the profile:
// a change of permissions shows at once.
class MoreScreen : public QWidget
{
    Q_OBJECT

public:
    // Cells are at most this wide, this far apart, and the grid keeps this margin around it.
    static constexpr int maxCellWidth = 160;
    static constexpr int cellSpacing = 12;
    static constexpr int gridMargin = 16;

    explicit MoreScreen(AppScope &scope, QWidget *parent = nullptr);
    ~MoreScreen() override;

    // The modules of the screen that this profile may open, in the screen's order.
    static std::vector<const AppModule *> visibleModules(const CurrentUserProfile &profile);
    // Columns for a grid this wide inside its margins, and the width (and height) of a cell.
    static int columnsFor(int innerWidth);
    static int cellWidthFor(int innerWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutCards();
    void leaveRoomForThePosButton();

    AppScope &m_scope;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    VButton *m_logout;
    QVBoxLayout *m_bottom;
};
