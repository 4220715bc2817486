#pragma once
// The red-packet controller. Until the red packets exist, the main interface's call does nothing.
#include <functional>

namespace zelk {

struct HongbaoCtrl {
    static void CheckShowHongbao(std::function<void()> callback = {});
};

}  // namespace zelk
