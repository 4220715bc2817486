#pragma once
// The red-packet windows' canvas: above every other interface, it opens and closes its windows by
// type. Spawned on first use from the template "hongbao/HongbaoStarterCanvas".
#include <functional>
#include <string_view>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace engine {
class Canvas;
}

namespace zelk::HongbaoStarter {

using Action = std::function<void()>;

// The base of every red-packet window; shown by activating its object.
class HongbaoUI : public engine::Behaviour {
public:
    ZELK_COMPONENT(HongbaoUI)

    virtual void Show(Action handlerBack, int t);
    virtual void Hide(bool invokeHandlerBack);

protected:
    Action handlerBack;  // called when the window closes, then forgotten
};

class HongbaoUIs : public engine::Behaviour {
public:
    ZELK_COMPONENT(HongbaoUIs)

    static constexpr int MAX_CANVAS_SORT_ORDER = 10000;
    static constexpr int MAX_CANVAS_SORT_ORDER_tips = 99999;
    static constexpr std::string_view TEMPLATE = "hongbao/HongbaoStarterCanvas";

    static engine::Ref<HongbaoUIs> __inst;
    static Action onHongbaoUIShow;
    static Action onHongbaoUIHide;

    std::vector<engine::Ref<HongbaoUI>> uis;
    engine::Ref<engine::Canvas> canvas;
    bool inited = false;

    // The manager, spawned when there is none; null (reported once) when the template is missing.
    static HongbaoUIs* inst();
    int sortingOrder() const { return 1000; }
    // The highest sort order of the world's canvases, at least 1000.
    static int HighestSortOrder(engine::World& world);

    template <class T>
    void Show(Action handlerBack, int t) {
        ShowWindow(first([](HongbaoUI* u) { return dynamic_cast<T*>(u) != nullptr; }), std::move(handlerBack), t);
    }
    template <class T>
    void Hide() {
        Hide(first([](HongbaoUI* u) { return dynamic_cast<T*>(u) != nullptr; }));
    }
    void Hide(HongbaoUI* ui);
    void HideAll();
    template <class T>
    bool isShowing() {
        HongbaoUI* u = first([](HongbaoUI* w) { return dynamic_cast<T*>(w) != nullptr; });
        return u && showing(*u);
    }
    bool isShowingAny();
    void SetVisible(bool vis);

protected:
    void awake() override;
    void start() override;
    void on_destroy() override;

private:
    void init();
    HongbaoUI* first(bool (*is)(HongbaoUI*));
    void ShowWindow(HongbaoUI* ui, Action handlerBack, int t);
    static bool showing(const HongbaoUI& ui);
};

}  // namespace zelk::HongbaoStarter
