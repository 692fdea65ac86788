// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QSemaphore>
#include <QString>

// Holds a reading worker in the model's step before reading, at the nth read
// of one file, until released. A hold never outlasts a minute, so a test
// that fails does not hang; the worker shares its state, so the hold and
// the model may go before it lets go.
class ReadHold
{
public:
    explicit ReadHold(QString path, int nth = 1) : m_state(std::make_shared<State>())
    {
        m_state->path = std::move(path);
        m_state->nth = nth;
    }
    ~ReadHold() { release(); }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

    // For CropModel::setBeforeReading.
    std::function<void(const QString&)> step() const
    {
        return [state = m_state](const QString& path) {
            if (path != state->path || ++state->reads != state->nth)
                return;
            state->entered = true;
            state->go.tryAcquire(1, 60000);
            state->left = true;
        };
    }

    bool entered() const { return m_state->entered; }
    bool left() const { return m_state->left; }
    void release() { m_state->go.release(); }

private:
    struct State
    {
        QString path;
        int nth = 1;
        QSemaphore go;
        std::atomic<int> reads{0};
        std::atomic<bool> entered{false};
        std::atomic<bool> left{false};
    };
    std::shared_ptr<State> m_state;
};
