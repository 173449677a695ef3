#pragma once

#include "contacts_table.h"
#include "core/theme/app_colors.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class ContactAvatar;
class VCard;
class VText;

// One contact of the register: avatar, name, phone, role badges and the stored balance, its
// colour telling the sign. A tap opens the contact. Dragging it from the end towards the start,
// past swipeThreshold, asks to delete it; the card itself only slides back, and goes when the
// register no longer holds the contact.
class ContactCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int swipeThreshold = 72;
    // The balance of a contact that owes the shop.
    static constexpr QColor positiveBalance = app_colors_detail::argb(0xFF388E3C);

    ContactCard(Contact contact, std::function<void(const Contact &)> onTap,
                std::function<void(const Contact &)> onDelete, QWidget *parent = nullptr);

    const Contact &contact() const { return m_contact; }
    VCard *surface() const { return m_card; }
    ContactAvatar *avatar() const { return m_avatar; }
    VText *nameText() const { return m_name; }
    // Null when the contact has no phone.
    VText *phoneText() const { return m_phone; }
    VText *balanceText() const { return m_balance; }
    // How far the card is slid towards the start now.
    int swipeOffset() const { return m_swipe; }

    // The colour of a balance: green above 0, the theme's error colour below, muted at 0.
    static QColor balanceColor(double balance, const QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void slideTo(int distance);

    Contact m_contact;
    std::function<void(const Contact &)> m_onTap;
    std::function<void(const Contact &)> m_onDelete;
    VCard *m_card;
    ContactAvatar *m_avatar = nullptr;
    VText *m_name = nullptr;
    VText *m_phone = nullptr;
    VText *m_balance = nullptr;
    bool m_rtl = false;
    std::optional<qreal> m_pressX;
    bool m_swiping = false;
    int m_swipe = 0;
};
