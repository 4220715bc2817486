/*
 * Starts the analytics service and reports logged errors and exceptions to it as design events.
 * The subscription id and the subscriber pointer are shared by all copies: the first to start owns
 * the listener, later ones find the id set and add none.
 */
#include "publisher/GAManager.h"

#include "engine/external/Analytics.h"
#include "engine/external/Services.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

namespace {

Log::ListenerId subscription = 0;
const GAManager* subscriber = nullptr;
bool sending = false;

void TrackExceptionEvent(LogLevel level, std::string_view) {
    // Only the level matters; the message text is not sent.
    if (level != LogLevel::Error && level != LogLevel::Exception) return;
    if (sending) return;  // an error logged while sending is not counted again
    sending = true;
    Services::analytics().design_event("Exception");
    sending = false;
}

}  // namespace

void GAManager::reflect(Fields<GAManager>&) {}
ZELK_REGISTER(GAManager)

bool GAManager::Subscribed() { return subscription != 0; }

void GAManager::start() {
    Services::analytics().initialize();
    if (subscription) return;
    subscription = Log::add_listener(TrackExceptionEvent);
    subscriber = this;
}

void GAManager::on_destroy() {
    // A copy that does not own the listener leaves it in place when destroyed.
    if (subscriber != this) return;
    Log::remove_listener(subscription);
    subscription = 0;
    subscriber = nullptr;
}

}  // namespace zelk
