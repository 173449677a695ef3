#pragma once

#include <QString>

class AppLocalizations;
class QWidget;

// The message catalogue a till view speaks, for the views that choose their texts by it (the
// print dialog, the receipt's captions): the interface's active catalogue, or, before the shell
// has chosen one, the catalogue of the view's own direction.
class InterfaceMessages
{
public:
    static const AppLocalizations &of(const QWidget *widget);
    // The English text exactly when that catalogue is the English one.
    static QString pick(const QWidget *widget, const QString &english, const QString &arabic);
};
