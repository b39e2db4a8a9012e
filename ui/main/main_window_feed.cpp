// The row feed beside the main window: its settings, its one status label and
// the hooks that hand it rows and link status lines.
#include "ui/main/main_window.h"

#include "ui/main/feed_dialog.h"
#include "feed/feed_publisher.h"
#include "programs/common/information_box.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

// StartFeed reads the feed settings at startup and applies them without saving, but only when
// reading reported no problems; otherwise the problems are shown and no feed is started.
// ApplyFeedSettings rejects settings whose own check finds problems, saves them when asked, and
// then drops the current publisher before deciding anything else. This means turning the feed off,
// or replacing it, always ends the old one first. The status label and its half-second refresh
// timer are created with the first enabled feed. ShowFeedState shows the publisher's state text,
// or "Feed: off" when there is no publisher. FeedSettingsClick reopens the dialog until the
// settings apply or the user cancels.
void MainWindow::StartFeed()
{
    QStringList problems;
    const FeedSettings s = LoadFeedSettings(FeedSettingsPath(), &problems);
    if (!problems.isEmpty())
        ShowInformation(*messages_, problems.join(QLatin1Char('\n')));
    if (problems.isEmpty())
        ApplyFeedSettings(s, false);
}

bool MainWindow::ApplyFeedSettings(const FeedSettings& s, bool save)
{
    const QStringList problems = s.Problems();
    if (!problems.isEmpty()) {
        ShowInformation(*messages_, problems.join(QLatin1Char('\n')));
        return false;
    }
    // A failed save is only reported; the settings are still applied for this session.
    if (save) {
        QString error;
        if (!SaveFeedSettings(s, FeedSettingsPath(), &error))
            ShowInformation(*messages_, error);
    }
    station_.SetFeed(nullptr);
    if (!s.Enabled) {
        if (FeedLabel)
            FeedLabel->setText(QStringLiteral("Feed: off"));
        return true;
    }
    auto feed = std::make_unique<FeedPublisher>(s);
    // The publisher reads time from the station's clock function, so its timestamps match the rows
    // it is handed.
    feed->NowSeconds = station_.Clock().NowSeconds;
    connect(feed.get(), &FeedPublisher::Refused, this, [this](const QString& text) {
        messages_->Show(QStringLiteral("Warning"), text, IMessageSink::Icon::Warning);
    });
    station_.SetFeed(std::move(feed));
    if (!FeedLabel) {
        // Made with the first feed, so a program without one keeps its window as it was.
        FeedLabel = new QLabel(this);
        FeedLabel->setObjectName(QStringLiteral("FeedLabel"));
        statusBar()->addWidget(FeedLabel);
        feedTimer_ = new QTimer(this);
        feedTimer_->setInterval(500);
        connect(feedTimer_, &QTimer::timeout, this, &MainWindow::ShowFeedState);
        feedTimer_->start();
    }
    ShowFeedState();
    return true;
}

void MainWindow::ShowFeedState()
{
    if (FeedLabel)
        FeedLabel->setText(Feed() ? Feed()->StateText() : QStringLiteral("Feed: off"));
}

void MainWindow::FeedSettingsClick()
{
    FeedDialog dialog(this);
    QStringList problems;
    // Problems found while loading are not shown here; the dialog simply starts from whatever
    // values were read.
    dialog.SetValues(LoadFeedSettings(FeedSettingsPath(), &problems));
    // Settings that fail their check show their problems and the dialog opens again; only Cancel
    // or a successful apply ends the loop.
    while (dialog.exec() == QDialog::Accepted) {
        if (ApplyFeedSettings(dialog.Values(), true))
            return;
    }
}
