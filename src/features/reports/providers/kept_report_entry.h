#pragma once

#include <QObject>

// Something a report keeps between visits of its screen (a filter, figures, a fetched report),
// held by ReportState and given back to its first value when the sign-in it belongs to ends.
class KeptReportEntry : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Back to the first value, as if never used; tells changed().
    virtual void drop() = 0;

signals:
    void changed();
};
