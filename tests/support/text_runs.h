#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <algorithm>
#include <optional>

// A paint device that keeps, instead of pixels, every run of text painted on it: its characters
// in logical order, where it starts on the device and whether it was laid right to left. Tests
// read from it the order in which a reader sees the words of a painted text.
class TextRunRecorder : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QPointF at;
        qreal width;
        bool rightToLeft;
    };

    explicit TextRunRecorder(QSize size = {1280, 800}) : m_size(size) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Run> &runs() const { return m_engine.runs; }

    // What a reader sees, line by line from the top and each line from the left: the runs of a
    // line in the order they stand, a right-to-left run's characters turned to the order they show
    // in, runs that touch joined and runs apart split by " | ".
    QString visual() const
    {
        QList<Run> sorted = runs();
        std::sort(sorted.begin(), sorted.end(), [](const Run &a, const Run &b) {
            return qRound(a.at.y()) != qRound(b.at.y()) ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        QString shown;
        std::optional<Run> last;
        for (const Run &run : sorted) {
            if (last) {
                if (qRound(last->at.y()) != qRound(run.at.y()))
                    shown += u'\n';
                else if (run.at.x() - (last->at.x() + last->width) > 1.0)
                    shown += QStringLiteral(" | ");
            }
            QString text = run.text;
            if (run.rightToLeft)
                std::reverse(text.begin(), text.end());
            shown += text;
            last = run;
        }
        return shown;
    }

    // The characters of `logical` in the order a right-to-left run shows them.
    static QString mirrored(QString logical)
    {
        std::reverse(logical.begin(), logical.end());
        return logical;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            runs.push_back({item.text(), m_transform.map(p), item.width() * m_transform.m11(),
                            bool(item.renderFlags() & QTextItem::RightToLeft)});
        }
        Type type() const override { return User; }

        QList<Run> runs;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};
