#pragma once

#include "core/sync/web_socket_timing.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

class AppScope;
class QTimer;
class QWebSocket;

// The tenant's real-time channel: a web socket to the tenant's host speaking the Pusher
// Channels protocol (version 7), subscribed to the tenant's private channel. Changed entities
// it announces are pulled alone, deletions are applied at once, and a supplier's balance is
// refreshed when the server says it moved. While the subscription holds the change poll rests;
// when it fails or the channel drops, the poll starts again and the channel tries again with
// growing delays.
class WebSocketService : public QObject
{
    Q_OBJECT

public:
    using Timing = WebSocketTiming;

    static constexpr int maxReconnectAttempts = 10;
    // Limits on what the server may send: a single frame, and a message put together from
    // fragments (kept only up to this while it is unfinished). Channel events are small; these
    // leave room for any real one and keep a hostile server from filling memory.
    static constexpr qint64 maxFrameBytes = 1 << 20;
    static constexpr qint64 maxMessageBytes = 4 << 20;
    // Event sequences are counters of the server's change log; one past what a JSON number
    // carries exactly is no counter.
    static constexpr qint64 maxEventSequence = (qint64(1) << 53) - 1;
    // A live event may move the sequence kept at most this far ahead: a larger jump is no
    // change the channel could have missed while it was open, and taking it would make the
    // next catch-up ask for events that never come.
    static constexpr qint64 maxSequenceStep = 1000000;

    explicit WebSocketService(AppScope &scope, Timing timing = {}, QObject *parent = nullptr);
    ~WebSocketService() override;

    // Whether the tenant has the channel; asks the server at most once per tenant domain.
    QCoro::Task<bool> checkFeatureFlag(QString tenantDomain);
    void resetFeatureCache();
    // Opens the channel unless it is connected or the feature reply gave no key or host. An open
    // channel whose subscription ran out of tries is given a fresh set of them instead.
    void connect(const QString &tenantDomain, const QString &tenantName);
    // Closes the channel for good (sign-out, another tenant): no reconnect, no poll restart,
    // the tenant forgotten. The next connect() starts afresh.
    void close();

    bool isConnected() const;
    // The private channel confirmed our subscription.
    bool isSubscribed() const;
    qint64 lastEventSequence() const;
    int reconnectAttempts() const;
    // "private-tenant." + the tenant name; empty before the first connect().
    QString channelName() const;

private:
    using json = nlohmann::ordered_json;

    // Where an opening socket is, for the time-out that watches it.
    enum class Opening {
        None,
        Connecting,
        Handshaking,
        AwaitingGreeting,
    };

    void openConnection();
    void enterOpening(Opening step);
    void onOpeningTimedOut();
    // Detaches the channel's socket from the service and lets it go; no disconnect steps.
    void dropSocket();
    void onSocketGone(QWebSocket *socket, const QString &why, std::optional<int> closeCode = std::nullopt);
    void onDisconnected(std::optional<int> closeCode = std::nullopt);
    void onSubscriptionFailed(const QString &why);
    void onPongMissed();
    // The poll rests only while the subscription holds; these keep the engine's poll and our
    // note of having stopped it in step.
    void restPoll();
    void resumePoll();
    void onMessage(const QString &frame);
    void onConnectionEstablished(const json &data);
    void onSubscriptionSucceeded(const json &frame);
    void sendPing();
    void send(const json &frame);
    // Whether a frame names the channel we are subscribed to.
    bool onOurChannel(const json &frame) const;
    void handleEntityChanged(const json &data);
    void handleEntitiesRefreshed(const json &data);
    void handleContactBalanceChanged(const json &data);
    // Raises the sequence kept to one that lies past `seenUpTo` (the one kept for a live event,
    // the one asked from for a catch-up) by no more than a step; anything else is ignored.
    void takeSequence(qint64 sequence, qint64 seenUpTo);
    std::chrono::milliseconds reconnectDelay(int attempt) const;

    void subscribe();
    QCoro::Task<void> requestSubscription(QString socketId, quint64 connection);
    QCoro::Task<void> catchUpMissedEvents(quint64 session);
    // Each starts the work without waiting for it; their errors are logged.
    void startEntityPull(const QString &entity);
    void startLocalDelete(const QString &entityType, const QString &serverId);

    AppScope &m_scope;
    Timing m_timing;

    // The channel; a child of the service, null while there is none.
    QWebSocket *m_socket = nullptr;
    bool m_connected = false;
    bool m_subscribed = false;
    qint64 m_lastSequence = 0;
    std::optional<QString> m_domain;
    QString m_channel;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_resubscribeTimer = nullptr;
    QTimer *m_pongTimer = nullptr;
    QTimer *m_openingTimer = nullptr;
    Opening m_opening = Opening::None;
    // The id the current socket was greeted with; empty before its greeting.
    QString m_socketId;
    // We stopped the engine's poll and owe it a restart when the subscription goes.
    bool m_pollRested = false;
    int m_reconnectAttempts = 0;
    // Started at each handled disconnect, invalid while none is to be remembered.
    QElapsedTimer m_lastDisconnect;
    // Started at each reconnect made at once, when the server's close code asked for one.
    QElapsedTimer m_lastReconnectAtOnce;

    bool m_enabled = false;
    std::optional<QString> m_appKey;
    std::optional<QString> m_host;
    std::optional<QString> m_featureDomain;

    // One more for every socket opened: work for an older socket finds it gone.
    quint64 m_connection = 0;
    // One more for every close(): work started before it finds the tenant gone.
    quint64 m_session = 0;
};
