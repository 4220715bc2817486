#pragma once
// A call that content binds to a widget: a component, one of its actions by name, and the action's
// argument as text. Buttons make them on click, in list order.
//
//   {"type": "Button", "onClick": [{"target": "#Menu:UIControl", "method": "RatingButtons", "argument": "4"}]}
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace engine {

struct UICall {
    ZELK_RECORD(UICall)
    Ref<Component> target;
    std::string method;
    std::string argument;

    // Logs an error naming `from` when the target is gone, has no such action or the argument does
    // not fit; true when the call was made.
    bool invoke(const Component& from) const;
};

// Problems of a loaded list of calls, for the content check: "onClick[1].method: ...".
void check_calls(const std::vector<UICall>& calls, const std::string& field, std::vector<CheckProblem>& problems);

}  // namespace engine
