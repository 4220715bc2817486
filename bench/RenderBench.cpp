// Drawing on this machine's software OpenGL (offscreen): 200 characters with an outside and an
// inside body each, the scanner rectangle on, and an interface, at 540x1200.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/gl/Renderer.h"

namespace {

using namespace engine;

std::shared_ptr<Material> scanner_material(Color color, float inside) {
    auto m = std::make_shared<Material>();
    m->set_color("_Color", color);
    m->set_float("Boolean_75dcc94078014cfa9d9ac85bcabcd4db", inside);
    m->set_float("Boolean_7d29c34adc67484297a8586a55ee6fb3", 1);
    m->set_vector("Vector4_2ba1a6ab5c8f4f38a24027a4e875b827", Vec4{0.3f, 0.35f, 0.7f, 0.6f});
    return m;
}

void Draw200CharactersWithScannerAndInterface(benchmark::State& state) {
    Log::set_console_enabled(false);
    std::string error;
    auto context = zelk::gl::OffscreenContext::create(540, 1200, &error);
    if (!context) return state.SkipWithError(error.c_str());
    context->make_current();
    Screen::set_size(540, 1200);
    World world;
    Camera& cam = world.create("Camera").add_component<Camera>();
    cam.isMain = true;
    cam.transform().set_position({0, 6, -22});
    cam.transform().set_rotation(Quat::euler(12, 0, 0));
    world.create("Sun").add_component<Light>().transform().set_rotation(Quat::euler(50, -30, 0));
    auto outside = scanner_material({0.9f, 0.35f, 0.3f, 1}, 0);
    auto inside = scanner_material({0.95f, 0.95f, 0.9f, 1}, 1);
    AssetRef<Mesh> capsule = Assets::load<Mesh>("capsule"), sphere = Assets::load<Mesh>("sphere");
    for (int i = 0; i < 200; ++i) {
        SceneObject& c = world.create("Character");
        c.transform().set_position({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) * 2});
        auto& body = world.create("Outside", &c).add_component<MeshRenderer>();
        body.mesh = capsule;
        body.set_shared_material(0, AssetRef<Material>(outside));
        auto& bones = world.create("Inside", &c).add_component<MeshRenderer>();
        bones.mesh = sphere;
        bones.set_shared_material(0, AssetRef<Material>(inside));
    }
    SceneObject& ui = world.create("UI");
    ui.add_component<Canvas>();
    ui.add_component<UIRect>();
    for (int i = 0; i < 12; ++i) {
        SceneObject& panel = world.create("Panel", &ui);
        auto& r = panel.add_component<UIRect>();
        r.anchoredPosition = {0, -1000 + 170.0f * static_cast<float>(i)};
        r.sizeDelta = {900, 120};
        panel.add_component<Image>().color = {0.1f, 0.2f, 0.3f, 0.8f};
        SceneObject& label = world.create("Label", &panel);
        label.add_component<UIRect>().sizeDelta = {900, 120};
        label.add_component<Text>().text = "关卡 12  金币 340";
    }
    world.step(1.0 / 60);
    auto renderer = zelk::gl::Renderer::create(&error);
    if (!renderer) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        renderer->render(world, 540, 1200);
        glFinish();  // the software rasteriser's work, not only the submission
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    state.SetLabel("goal: >= 60 frames per second");
    renderer.reset();
}
BENCHMARK(Draw200CharactersWithScannerAndInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
