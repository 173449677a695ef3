#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// A helper program the test starts, lets run against this process's loopback server, and kills
// (SIGKILL: no handler, no clean-up) or lets finish.
class ChildProgram
{
public:
    ChildProgram(const QString &program, const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // A killed run cannot report; the leak report of coroutine frames still awaiting at exit
        // is kept out of a finished run's exit code, which is what the tests read.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        m_process.setProcessEnvironment(env);
        m_process.start(program, args);
    }
    ~ChildProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // Runs this process's event loop (the server lives in it) until condition holds, for at most
    // a minute.
    bool waitUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // Runs the event loop until the program prints line (or ends).
    bool waitForLine(const QByteArray &line)
    {
        bool seen = false;
        const auto read = [&] {
            while (m_process.canReadLine())
                if (m_process.readLine().trimmed() == line)
                    seen = true;
        };
        waitUntil([&] {
            read();
            return seen || m_process.state() == QProcess::NotRunning;
        });
        read();
        return seen;
    }
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::CrashExit;
    }
    // It ended by itself with exit code 0.
    bool finished()
    {
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }) && m_process.exitCode() == 0;
    }
    QString diagnostics() { return QString::fromLocal8Bit(m_process.readAllStandardError()).right(4000); }

private:
    QProcess m_process;
};
