#pragma once

#include "shared/widgets/v_icons.h"

#include <QImage>
#include <QWidget>

#include <optional>

class ImageLoader;

// A record's picture in a rounded square, cropped to fill; its icon while there is none, while
// it loads and when it fails.
class ProductImage : public QWidget
{
    Q_OBJECT

public:
    ProductImage(ImageLoader &loader, const std::optional<QString> &address, int edge, qreal radius, VIconData fallback,
                 QWidget *parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> fetch(QString address);

    ImageLoader &m_loader;
    qreal m_radius;
    VIconData m_fallback;
    QImage m_picture;
};
