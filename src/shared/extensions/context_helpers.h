#pragma once

#include <QString>

#include <exception>

class AppLocalizations;
class QWidget;

// The questions nearly every view asks about where it is shown: which messages, which text
// direction, whether the window is wide, and how much page margin to leave. Computed on each
// call, so a view that asks again after a resize or a language change gets the new answer.
class ResponsiveContext
{
public:
    // Windows at least this wide (logical pixels) get the tablet and desktop layouts.
    static constexpr double tabletMinWidth = 600.0;
    static constexpr double tabletContentPadding = 24.0;
    static constexpr double phoneContentPadding = 16.0;

    // The messages of the interface language. Asking before the shell has chosen a language is a
    // programming error and throws std::logic_error.
    static const AppLocalizations &l10n();

    // The widget is laid out right to left (the Arabic interface); with no widget, the
    // application's direction.
    static bool isRtl(const QWidget *widget);
    // The Arabic text in a right-to-left layout, the English one otherwise: how a screen picks
    // between the two texts of a pair it carries itself.
    static QString localized(const QWidget *widget, const QString &english, const QString &arabic);
    // What a user reads of a refusal or failure, in the widget's language: the message without
    // the failure's class name, in Arabic where the domain messages know it (DomainMessages).
    static QString failureText(const QWidget *widget, const QString &message);
    static QString failureText(const QWidget *widget, const std::exception &failure);
    // The same for the failure being handled; call it only inside a catch block.
    static QString currentFailure(const QWidget *widget);

    // The widget's window is tablet wide.
    static bool isTablet(const QWidget *widget);
    static bool isTabletWidth(double windowWidth) { return windowWidth >= tabletMinWidth; }
    // The page margin screens leave around their content.
    static double contentPadding(const QWidget *widget);
    static double contentPaddingFor(double windowWidth)
    {
        return isTabletWidth(windowWidth) ? tabletContentPadding : phoneContentPadding;
    }

private:
    static double windowWidth(const QWidget *widget);
};
