#pragma once

#include <QString>

class QWidget;

// The dashboard's cards speak English while the English catalogue is active and Arabic
// otherwise; before a catalogue is chosen (a card on its own in a test) the layout direction
// decides.
namespace DashboardLanguage {
bool english(const QWidget *widget);
QString pick(const QWidget *widget, const QString &english, const QString &arabic);
} // namespace DashboardLanguage
