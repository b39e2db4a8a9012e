#pragma once
#include <QString>

#include <functional>

#include "feed/feed_settings.h"

class FeedPublisher;
class HeadlessLogger;

// The row feed of halyard-log. Its options (--mqtt-host, --mqtt-port, --mqtt-prefix, --station,
// --mqtt-user, --mqtt-password-file, --mqtt-ca, --mqtt-cert, --mqtt-key, --queue) are rows of
// the logger's option table and fill LoggerOptions::Feed.

// The --help lines of these options.
QString FeedOptionsUsage();

// Starts the feed, owned by the logger's station, and hands it the logger's rows and link
// status lines; none when the settings leave the feed off. `refused` is told when the broker
// refuses the login or TLS.
FeedPublisher* AttachFeed(HeadlessLogger& logger, const FeedSettings& settings, std::function<void(const QString&)> refused);
