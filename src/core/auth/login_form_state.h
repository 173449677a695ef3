#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the sign-in screen shows besides its fields: the error of the last attempt and whether
// one is running. Kept for the life of the process, so an error stays on the screen after the
// user leaves it and comes back, until the next attempt clears it.
class LoginFormState : public QObject
{
    Q_OBJECT

public:
    explicit LoginFormState(QObject *parent = nullptr);

    const std::optional<QString> &error() const { return m_error; }
    bool loading() const { return m_loading; }

    void setError(std::optional<QString> error);
    void setLoading(bool loading);

signals:
    void changed();

private:
    std::optional<QString> m_error;
    bool m_loading = false;
};
