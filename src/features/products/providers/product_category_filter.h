#pragma once

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// The one category a product picker is narrowed to, or none; kept for the process.
class ProductCategoryFilter : public QObject
{
    Q_OBJECT

public:
    explicit ProductCategoryFilter(AppScope &) {}

    const std::optional<QString> &categoryId() const { return m_id; }
    void setCategoryId(std::optional<QString> id)
    {
        if (id == m_id)
            return;
        m_id = std::move(id);
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<QString> m_id;
};
