#pragma once

#include <QString>
#include <QStringView>

// The document-number pattern a range carries: "{n}", "{year}" and "{type}", each with an
// optional width ("{n:05d}"). The pattern comes from the server, so it is only ever scanned for
// these placeholders; it never reaches a printf-style or QString::arg formatter, and every other
// character (other braces, "%d", "%1") is copied as it stands.
class NumberFormat
{
public:
    // A wider pad than this is taken as this: a pattern must not make the device build
    // arbitrarily long texts.
    static constexpr int maxWidth = 12;

    // number padded on the left with zeros to the placeholder's width (a longer number is kept
    // whole); year in decimal; type as nothing. Widths on year and type are ignored.
    static QString apply(QStringView pattern, qint64 number, int year);
};
