#pragma once
// Starts the analytics service and turns every error and exception log line into the design
// event "Exception". One subscription serves the whole run, however many copies wake.
#include "engine/reflect/Reflect.h"

namespace zelk {

class GAManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(GAManager)

    // Whether some GAManager follows the log now.
    static bool Subscribed();

protected:
    void start() override;
    void on_destroy() override;
};

}  // namespace zelk
