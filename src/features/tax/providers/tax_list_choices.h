#pragma once

#include <QObject>

class AppScope;

// Whether the tax list shows the configurations switched off; kept for the process.
class TaxListChoices : public QObject
{
    Q_OBJECT

public:
    explicit TaxListChoices(AppScope &) {}
    TaxListChoices() = default;

    bool showInactive() const { return m_showInactive; }
    void setShowInactive(bool show)
    {
        if (show == m_showInactive)
            return;
        m_showInactive = show;
        emit changed();
    }

signals:
    void changed();

private:
    bool m_showInactive = false;
};
