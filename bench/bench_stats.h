#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <vector>

// QCoro's waitFor never returns from a task that throws: a failure ends the bench with its text.
template <class T> QCoro::Task<T> orFatal(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        qFatal("the bench failed: %s", e.what());
    }
}

template <class T> T must(QCoro::Task<T> task)
{
    return QCoro::waitFor(orFatal(std::move(task)));
}

// The middle sample, or the mean of the two middle ones of an even count.
template <class T> double median(std::vector<T> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? double(samples[mid]) : (double(samples[mid - 1]) + double(samples[mid])) / 2.0;
}

// Times a and b in turn: `warmUp` unrecorded rounds, then `rounds` recorded ones, each of which
// changes which of the two goes first, so drift on a shared machine falls on both alike.
template <class A, class B>
void alternate(int warmUp, int rounds, A &&timeA, B &&timeB, std::vector<qint64> &a, std::vector<qint64> &b)
{
    for (int i = 0; i < warmUp; ++i) {
        timeA();
        timeB();
    }
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) {
            a.push_back(timeA());
            b.push_back(timeB());
        } else {
            b.push_back(timeB());
            a.push_back(timeA());
        }
    }
}
