#pragma once
// The external services the game calls, behind their interfaces. Each starts as its offline
// stand-in, which works without a network and records what it was asked in the event log; a
// platform installs its own implementation at start-up.
//
//   Services::haptics().medium();
//   Services::analytics().design_event("Game Completed");
//
// Answers that arrive later (remote configuration, bridge messages) are handed over at the start
// of a frame of the current world, which the services follow from their first use in it. Game
// thread only; an SDK thread hands messages over with PublisherBridge::post_message.
#include <cstdint>
#include <memory>

namespace engine {

class Analytics;
class EventLog;
class Haptics;
class PublisherBridge;
class World;

namespace Services {

Haptics& haptics();
Analytics& analytics();
PublisherBridge& bridge();
EventLog& events();

// Null puts the offline stand-in back.
void install(std::unique_ptr<Haptics> haptics);
void install(std::unique_ptr<Analytics> analytics);
void install(std::unique_ptr<PublisherBridge> bridge);

// Makes the world's frames drive the services (done on first use; harmless to repeat).
void attach(World& world);

// Fresh offline stand-ins and an empty event log in memory, for tests.
void reset();

}  // namespace Services

}  // namespace engine
