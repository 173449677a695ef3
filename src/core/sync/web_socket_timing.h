#pragma once

#include <chrono>
#include <functional>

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
