#pragma once

#include "features/pos/data/print_host.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoroTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// The system print dialog as a test plays it: it records each job's name, answers as the test
// set it, and when it prints it paints the job into a PDF the test can read.
class FakePrintHost : public PrintHost
{
public:
    enum class Answer { print, cancel, fail };

    Answer answer = Answer::print;
    // The text of the failure the dialog throws under Answer::fail.
    QString failure = QStringLiteral("The print dialog could not open");
    // While set, every job waits before it answers, so a test can see the busy state.
    bool hold = false;

    QStringList jobNames;
    // The PDF of the last job printed.
    QByteArray pdf;
    // Jobs that have reached the dialog and not answered yet.
    int waiting = 0;

    QCoro::Task<PrintOutcome> print(QString jobName, std::function<void(QPagedPaintDevice &)> paint) override
    {
        jobNames << jobName;
        ++waiting;
        while (hold) {
            auto paused = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await paused;
        }
        --waiting;
        if (answer == Answer::fail)
            throw std::runtime_error(failure.toStdString());
        if (answer == Answer::cancel)
            co_return PrintOutcome::cancelled;
        pdf = paintPdf(jobName, paint);
        co_return PrintOutcome::printed;
    }

    // The job painted as the system dialog's proposal holds it: A4 portrait, 2 cm margins.
    static QByteArray paintPdf(const QString &jobName, const std::function<void(QPagedPaintDevice &)> &paint)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle(jobName);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                             QPageLayout::Millimeter));
            paint(writer);
        }
        return bytes;
    }
};
