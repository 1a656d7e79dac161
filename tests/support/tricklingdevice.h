#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <utility>

// A pipe that never hands over more than a few bytes per read, as a slow
// writer on the other end would.
class TricklingDevice : public QIODevice
{
public:
    TricklingDevice(QByteArray data, qint64 bytesPerRead) : data_(std::move(data)), bytesPerRead_(bytesPerRead)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 maxSize) override
    {
        const qint64 count = std::min({maxSize, bytesPerRead_, qint64(data_.size()) - position_});
        if (count <= 0)
            return -1;
        std::copy_n(data_.constData() + position_, count, out);
        position_ += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 bytesPerRead_;
    qint64 position_ = 0;
};
