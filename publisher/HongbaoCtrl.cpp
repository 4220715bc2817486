#include "publisher/HongbaoCtrl.h"

namespace zelk {

// The red-packet windows will fill this in.
void HongbaoCtrl::CheckShowHongbao(std::function<void()>) {}

}  // namespace zelk
