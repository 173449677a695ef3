#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The wait before reconnect attempt n (counted from 1): 2^n units, at most maxUnits of them.
// The channel and the push that lost its connection both come back this way.
inline std::chrono::milliseconds reconnectDelay(std::chrono::milliseconds unit, int maxUnits, int attempt)
{
    const long long units = std::min<long long>(1LL << std::clamp(attempt, 0, 30), maxUnits);
    return unit * units;
}

// The delays the real-time channel waits; tests compress them.
struct WebSocketTiming
{
    std::chrono::milliseconds ping{25000};
    // After a ping, the longest wait for any frame before the socket counts as dropped: a
    // channel that went quiet without closing must not keep the poll resting for good.
    std::chrono::milliseconds pongTimeout{30000};
    // The three steps of opening a socket, each with its own limit: the connection itself, the
    // upgrade to a web socket, and the server's greeting on it.
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds handshakeTimeout{10000};
    std::chrono::milliseconds greetingTimeout{10000};
    // The unit of the reconnect delay: 2^attempt of these, at most maxReconnectUnits.
    std::chrono::milliseconds reconnectUnit{1000};
    int maxReconnectUnits = 30;
    // Disconnect reports closer than this to the last handled one are ignored.
    std::chrono::milliseconds disconnectDebounce{1500};
    // An "entity.changed" pull waits a random time below this.
    std::chrono::milliseconds pullJitter{500};
    // Picks that wait; empty means at random. Tests fix it to see a pull that is still due.
    std::function<std::chrono::milliseconds()> pickPullDelay;
};
