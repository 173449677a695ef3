#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppScope;
class Preferences;

// The order list's own layouts, apart from the shared ListViewMode: remembered under
// "orders.view_mode".
enum class OrdersViewMode { list, grid2, grid3, kanban, compact };

struct OrdersViewModeInfo
{
    OrdersViewMode mode;
    const char *storageKey;
    // The glyph of the Material Icons font for the menu; compact's is mirrored right to left.
    const char *iconGlyph;
    QString labelAr;
    QString labelEn;

    QString label(bool rightToLeft) const { return rightToLeft ? labelAr : labelEn; }

    static const QList<OrdersViewModeInfo> &all();
    static const OrdersViewModeInfo &of(OrdersViewMode mode);
    // The first mode whose storage key equals the text; list when none does (null included).
    static OrdersViewMode fromStorageKey(const std::optional<QString> &text);
};

// The current layout of the order list, kept for the process (a scope service): list until
// the preference has been read, then the stored mode.
class OrdersViewModeController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *prefsKey = "orders.view_mode";

    explicit OrdersViewModeController(Preferences &preferences, QObject *parent = nullptr);
    explicit OrdersViewModeController(AppScope &scope);

    OrdersViewMode mode() const { return m_mode; }
    // Takes effect at once, then is stored; a failed write keeps it for this run.
    void setMode(OrdersViewMode mode);

signals:
    void changed(OrdersViewMode mode);

private:
    Preferences &m_preferences;
    OrdersViewMode m_mode = OrdersViewMode::list;
};
