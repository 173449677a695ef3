/*
 * Shows the modules the current profile may see as a scrolling grid of square cards, with a logout
 * button fixed below. rebuild() replaces all cards when the profile or the layout direction
 * changes, then calls layoutCards(), which places them by hand from the viewport's width; a resize
 * of the viewport repeats only the placing. Each card paints its own frame and label and positions
 * a child icon tile, so its paint and resize handlers must agree on the same measurements. A click
 * goes to the module's path through the Router.
 */
#include "features/more/ui/screens/more_screen.h"

#include "core/app_scope.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/layouts/app_modules.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_tile.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {
// One module: a bordered card with the module's icon tile and its label under it.
class ModuleCard : public QAbstractButton
{
public:
    static constexpr int tileEdge = 44;
    static constexpr int tileGap = 10;

    ModuleCard(const AppModule &module, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_tile(new VIconTile(tileEdge, 22, module.tone, this))
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves, which the hover fill in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        m_tile->setDsIcon(module.icon);
        // Lets presses on the tile reach the card beneath it; otherwise the tile would stand in
        // the way of the click.
        m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        p.setPen(QPen(theme.mode.border, AppStroke::hairline));
        p.setBrush(underMouse() ? theme.mode.sunken : theme.mode.card);
        // Half a pixel inwards on each side puts the line's centre inside the edge pixels, so the
        // widget's border does not clip it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::card, AppRadius::card);

        const QFont font = labelFont();
        const QFontMetrics fm(font);
        const int lineHeight = fm.height();
        // The 16 is the 8 pixels of margin on each side used in drawText below. resizeEvent wraps
        // with the same font and width; if the two differed, the line counts could differ and the
        // tile would no longer sit right above the label.
        const QStringList lines = wrapped(font, width() - 16);
        int y = contentTop(int(lines.size())) + tileEdge + tileGap;
        p.setPen(theme.mode.text);
        p.setFont(font);
        for (const QString &line : lines) {
            p.drawText(QRect(8, y, width() - 16, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            y += lineHeight;
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        const int lines = int(wrapped(labelFont(), width() - 16).size());
        m_tile->move((width() - tileEdge) / 2, contentTop(lines));
    }

private:
    static QFont labelFont() { return AppTextStyle::sans(12.5, 600).font(); }
    // The tile and the label are centred together.
    int contentTop(int lines) const
    {
        // For a height of 120 and two lines of 16 the block is 44 + 10 + 32 = 86, so the tile
        // starts at 17 and the label at 71.
        return (height() - (tileEdge + tileGap + lines * QFontMetrics(labelFont()).height())) / 2;
    }

    // At most two lines; the second cut with an ellipsis when the label runs on.
    QStringList wrapped(const QFont &font, int width) const
    {
        const QFontMetrics fm(font);
        QTextLayout layout(text(), font);
        layout.beginLayout();
        QStringList lines;
        while (lines.size() < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line is broken when it gets its width, so textLength() below means something
            // only after this call.
            line.setLineWidth(width);
            if (lines.size() == 1) {
                // Takes all the remaining text, not just what fits this line, so that elidedText
                // can see the overrun and add the ellipsis.
                lines << fm.elidedText(text().mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    VIconTile *m_tile;
};

QString tr2(const QWidget *w, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(w, english, arabic);
}
} // namespace

MoreScreen::MoreScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_title(new QLabel(this)), m_scroll(new QScrollArea(this)), m_grid(new QWidget),
      m_logout(new VButton(QString(), VButtonVariant::outlined, VButtonSize::lg, this)), m_bottom(new QVBoxLayout)
{
    setObjectName(QStringLiteral("moreScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title->setObjectName(QStringLiteral("moreTitle"));
    m_title->setFont(AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).font());
    m_title->setContentsMargins(gridMargin, AppSpacing::s14, gridMargin, AppSpacing::s14);
    layout->addWidget(m_title);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutCards() sets the grid's size itself, so the scroll area must not stretch it. The grid
    // is made without a parent and passes to the scroll area in setWidget.
    m_scroll->setWidgetResizable(false);
    m_grid->setObjectName(QStringLiteral("moreGrid"));
    m_scroll->setWidget(m_grid);
    // The cells follow the width the grid really gets, which is known once the viewport is sized.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    leaveRoomForThePosButton();
    m_logout->setObjectName(QStringLiteral("moreLogoutButton"));
    m_logout->setDsIcon(VIcons::logout);
    m_logout->setColor(AppColors::danger);
    m_logout->setFullWidth(true);
    m_logout->setOnPressed([this] {
        if (Router *router = Router::of(this))
            MainShell::confirmLogout(this, m_scope, *router);
    });
    m_bottom->addWidget(m_logout);
    layout->addLayout(m_bottom);

    // Profile changes arrive here later; the direct call after it fills the screen for the profile
    // already there.
    connect(&m_scope.currentUserProfile(), &CurrentUserProfileNotifier::changed, this, &MoreScreen::rebuild);
    rebuild();
}

MoreScreen::~MoreScreen() = default;

// Keeps the order of morePaths() and skips a path that has no module or one the profile may not
// see.
std::vector<const AppModule *> MoreScreen::visibleModules(const CurrentUserProfile &profile)
{
    std::vector<const AppModule *> out;
    for (const QString &path : AppModules::morePaths())
        if (const AppModule *m = AppModules::module(path); m && AppModules::isVisible(*m, profile))
            out.push_back(m);
    return out;
}

int MoreScreen::columnsFor(int innerWidth)
{
    // Rounds up, counting one spacing with each cell. If the limit were 120 and the spacing 12, a
    // width of 400 would give 400 / 132, so 4 columns. The lower bound of 1 keeps layoutCards from
    // dividing by zero before the viewport has a usable width.
    const int columns = int(std::ceil(double(innerWidth) / (maxCellWidth + cellSpacing)));
    return std::max(1, columns);
}

int MoreScreen::cellWidthFor(int innerWidth)
{
    const int columns = columnsFor(innerWidth);
    // The gaps lie between columns, one fewer than the columns: in the same example (400 - 36) / 4
    // = 91. A negative width gives 0.
    return std::max(0, (innerWidth - (columns - 1) * cellSpacing) / columns);
}

void MoreScreen::rebuild()
{
    m_title->setText(tr2(this, QStringLiteral("All Modules"), QStringLiteral("جميع الأقسام")));
    m_logout->setLabel(tr2(this, QStringLiteral("Logout"), QStringLiteral("تسجيل الخروج")));
    for (QAbstractButton *old : m_grid->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater leaves the old cards among the grid's children until the event loop runs.
        // Hiding them makes layoutCards skip them, and clearing the name keeps a lookup from
        // finding an old card in place of its successor.
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (const AppModule *module : visibleModules(m_scope.currentUserProfile().state())) {
        auto *card = new ModuleCard(*module, tr2(this, module->english, module->arabic), m_grid);
        card->setObjectName(QStringLiteral("moreCard:") + module->path);
        card->setProperty("navPath", module->path);
        const QString path = module->path;
        connect(card, &QAbstractButton::clicked, this, [this, path] {
            if (Router *router = Router::of(this))
                router->go(path);
        });
        // Needed even while the screen itself is not shown: a new widget counts as hidden until
        // show(), and layoutCards passes over hidden ones.
        card->show();
    }
    layoutCards();
}

void MoreScreen::layoutCards()
{
    const int inner = m_scroll->viewport()->width() - 2 * gridMargin;
    const int columns = columnsFor(inner);
    const int cell = cellWidthFor(inner);
    int index = 0;
    for (QAbstractButton *card : m_grid->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (card->isHidden())
            continue;
        const int row = index / columns;
        int column = index % columns;
        // The cards are placed by hand, so mirroring is done here too: with 3 columns the first
        // card goes to column 2 in Arabic.
        if (layoutDirection() == Qt::RightToLeft)
            column = columns - 1 - column;
        card->setGeometry(gridMargin + column * (cell + cellSpacing), gridMargin + row * (cell + cellSpacing), cell,
                          cell);
        ++index;
    }
    // Rounded up, so 7 cards in 3 columns take 9 / 3 = 3 rows. Without cards there are 0 rows, and
    // the max below stops the gaps from going negative.
    const int rows = (index + columns - 1) / columns;
    m_grid->resize(m_scroll->viewport()->width(), 2 * gridMargin + rows * cell + std::max(0, rows - 1) * cellSpacing);
}

bool MoreScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still reaches the viewport. A vertical scroll bar that takes
    // up width also resizes the viewport, so the cells are fitted again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

void MoreScreen::leaveRoomForThePosButton()
{
    // On a narrow window the shell's round point-of-sale button stands half above the bottom
    // bar, over the foot of the page, where the logout button would sit under it.
    const int overhang = ResponsiveContext::isTablet(this) ? 0 : MainShell::posButtonSize / 2 + AppSpacing::s8;
    m_bottom->setContentsMargins(gridMargin, 0, gridMargin, gridMargin + overhang);
}

void MoreScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Repeated on each resize because the window may have crossed the tablet limit, which decides
    // whether the extra room is needed.
    leaveRoomForThePosButton();
}

void MoreScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts follow the layout direction, which every language switch changes.
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}
