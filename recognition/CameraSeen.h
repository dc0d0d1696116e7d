#pragma once
// The symbols a camera has seen in the last few seconds: a text shown again
// while it is still in view (or came back within the window) is not new.

#include <QHash>
#include <QString>

class RecentTexts {
  public:
    // window: how long, in milliseconds, a text stays known after it was last seen.
    explicit RecentTexts(qint64 windowMs = 3000) : windowMs_(windowMs) {}

    // Notes that text was seen at nowMs (a steady clock); true when it was not
    // seen within the window before, i.e. it is read for the first time.
    bool sighted(const QString& text, qint64 nowMs);

    // Forgets every text (a new reading session).
    void clear() { lastSeen_.clear(); }

  private:
    qint64 windowMs_;
    QHash<QString, qint64> lastSeen_;
};
