#pragma once

#include "core/l10n/app_localizations.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

// The root window puts its theme and language on the whole application; a test that opens it
// gives the next test the application as it found it.
class AppLookGuard
{
public:
    AppLookGuard() : m_palette(QApplication::palette()), m_font(QApplication::font()), m_sheet(qApp->styleSheet()) {}
    ~AppLookGuard()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        qApp->setProperty("appIconColor", QVariant());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppLocalizations::clearActive();
    }

private:
    QPalette m_palette;
    QFont m_font;
    QString m_sheet;
};
