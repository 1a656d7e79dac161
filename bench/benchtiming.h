#pragma once

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <functional>

// The timing helpers the growth benchmarks share.
namespace Bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline double timedMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace Bench
