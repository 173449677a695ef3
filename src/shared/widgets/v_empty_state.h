#pragma once

#include "shared/widgets/v_icon_source.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QSpacerItem;
class QVBoxLayout;
class VButton;
class VCard;
class VText;

// The colour sets of the empty state's tile.
enum class VEmptyTone { neutral, accent, warn, danger };

// What a list shows when it has nothing to show: on a dashed card at most 360 wide, centred in
// the space it is given, a 64 by 64 tile with an icon, a title, an optional message and an
// optional primary button. The button is there only when it has both a label and an action.
// The tile keeps its light colours in dark mode; only the title follows the mode. Texts are
// shown as plain text.
class VEmptyState : public QWidget
{
    Q_OBJECT

public:
    struct ToneColors
    {
        QColor tile;
        QColor icon;
        bool operator==(const ToneColors &) const = default;
    };

    static constexpr int maxCardWidth = 360;
    static constexpr int tileEdge = 64;
    static constexpr int iconEdge = 28;

    explicit VEmptyState(const QString &title, QWidget *parent = nullptr);

    static ToneColors colorsOf(VEmptyTone tone);
    // "VEmptyTone.neutral".
    static QString toneName(VEmptyTone tone);

    QString title() const;
    void setTitle(const QString &title);
    std::optional<QString> message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    void setIcon(const QIcon &icon);
    void setDsIcon(const std::optional<VIconData> &icon);
    VIconSource iconSource() const { return m_icon; }
    std::optional<QString> actionLabel() const { return m_actionLabel; }
    void setActionLabel(const std::optional<QString> &label);
    void setOnAction(std::function<void()> onAction);
    VEmptyTone tone() const { return m_tone; }
    void setTone(VEmptyTone tone);
    bool isCompact() const { return m_compact; }
    // Less room above and below, for empty states inside a panel rather than a whole page.
    void setCompact(bool compact);

    // The action button, or nullptr while there is none.
    VButton *actionButton() const { return m_button; }
    VCard *card() const { return m_card; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Tile;

    QMargins outerMargins() const;
    int cardWidthFor(int width) const;
    int cardHeightFor(int cardWidth) const;
    void refreshButton();
    void refreshPadding();
    void placeCard();

    VCard *m_card;
    QVBoxLayout *m_column;
    Tile *m_tile;
    VText *m_title;
    VText *m_messageLabel;
    QSpacerItem *m_messageGap;
    QSpacerItem *m_buttonGap;
    VButton *m_button = nullptr;
    VIconSource m_icon;
    std::optional<QString> m_message;
    std::optional<QString> m_actionLabel;
    std::function<void()> m_onAction;
    VEmptyTone m_tone = VEmptyTone::neutral;
    bool m_compact = false;
};
