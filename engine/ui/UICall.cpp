/*
 * One private check finds what is wrong with a call, and both the click path and the content check
 * use it, so they agree on what is valid. invoke runs the action once that check passes;
 * check_calls collects problems and runs nothing.
 */
#include "engine/ui/UICall.h"

#include "engine/services/Log.h"

namespace engine {

void UICall::reflect(Fields<UICall>& f) {
    f.field("target", &UICall::target).field("method", &UICall::method).field("argument", &UICall::argument);
}

namespace {

// What is wrong with the call, or empty.
std::string fault(const UICall& call, const ActionInfo** found) {
    Component* target = call.target.get();
    if (!target) return "no target";
    const RecordInfo* info = registry::of(*target);
    const ActionInfo* action = info ? info->find_action(call.method) : nullptr;
    if (!action) return target->type_name() + " has no action \"" + call.method + "\"";
    // These receive the parsed value just to test that the text fits; they are then dropped, and
    // invoke hands the action the text itself.
    int i;
    float f;
    bool b;
    if (!parse_action_argument(action->arg, call.argument, &i, &f, &b))
        return "\"" + call.method + "\" takes " + std::string(to_string(action->arg)) + ", not \"" + call.argument + "\"";
    *found = action;
    return {};
}

}  // namespace

bool UICall::invoke(const Component& from) const {
    const ActionInfo* action = nullptr;
    std::string why = fault(*this, &action);
    if (!why.empty()) {
        Log::error(from.to_string(), ": cannot call ", method, ": ", why);
        return false;
    }
    return action->invoke(*target, argument);
}

void check_calls(const std::vector<UICall>& calls, const std::string& field, std::vector<CheckProblem>& problems) {
    for (size_t k = 0; k < calls.size(); ++k) {
        const ActionInfo* action = nullptr;
        std::string why = fault(calls[k], &action);
        if (why.empty()) continue;
        const char* part = !calls[k].target ? ".target" : action ? ".argument" : ".method";
        // The word "takes" in the message marks an argument problem, so rewording that message in
        // fault() changes the path reported here.
        if (calls[k].target && why.find(" takes ") != std::string::npos) part = ".argument";
        problems.push_back({field + "[" + std::to_string(k) + "]" + part, why});
    }
}

}  // namespace engine
