#include "CameraSeen.h"

bool RecentTexts::sighted(const QString& text, qint64 nowMs) {
    // Texts out of the window go, so a long session keeps only what is recent.
    for (auto it = lastSeen_.begin(); it != lastSeen_.end();)
        it = nowMs - it.value() > windowMs_ ? lastSeen_.erase(it) : std::next(it);
    const bool fresh = !lastSeen_.contains(text);
    lastSeen_.insert(text, nowMs);
    return fresh;
}
