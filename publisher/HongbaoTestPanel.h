#pragma once
// The developer panel that exercises the red-packet feature (content/scenes/hongbao-test.json,
// outside the build list).
#include "engine/reflect/Reflect.h"

namespace zelk::HongbaoStarter {

class Test : public engine::Behaviour {
public:
    ZELK_COMPONENT(Test)

    void OnClickButtonReset();
    void OnClickButtonCheck();
    void OnClickButtonTixian();
    void OnClickButtonTip();

protected:
    void start() override;

private:
    int tip = 0;
};

}  // namespace zelk::HongbaoStarter
