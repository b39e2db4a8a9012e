/*
 * Gives the --help lines of the feed options and starts the feed. AttachFeed builds a
 * FeedPublisher only when the settings enable it, connects its Refused signal to the caller's
 * callback, and hands ownership to the logger.
 */
#include "programs/halyard-log/logger_feed.h"

#include "feed/feed_publisher.h"
#include "programs/halyard-log/headless_logger.h"

QString FeedOptionsUsage()
{
    return QStringLiteral(
        "Row feed (off unless --mqtt-host is given):\n"
        "  --mqtt-host HOST          publish every row to this MQTT broker\n"
        "  --mqtt-port N             broker port (1883)\n"
        "  --mqtt-prefix P           topic prefix (halyard): P/STATION/bench<k>/row, .../status, P/STATION/state\n"
        "  --station NAME            station name (the host name)\n"
        "  --mqtt-user USER          log in as USER\n"
        "  --mqtt-password-file F    the password, first line of F\n"
        "  --mqtt-ca F, --mqtt-cert F, --mqtt-key F   TLS: CA file, client certificate and key\n"
        "  --queue N                 messages held while the broker is away (10000); the oldest go first\n");
}

FeedPublisher* AttachFeed(HeadlessLogger& logger, const FeedSettings& settings, std::function<void(const QString&)> refused)
{
    if (!settings.Enabled)
        return nullptr;
    auto feed = std::make_unique<FeedPublisher>(settings);
    // The publisher is also the connection's context, so the callback is dropped along with it.
    QObject::connect(feed.get(), &FeedPublisher::Refused, feed.get(), std::move(refused));
    logger.SetFeed(std::move(feed));
    // feed is empty after the move, so the pointer comes back from the logger.
    return logger.Feed();
}
