// Headless pictures and the step pictures.
#include "app/salon/Screenshot.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "game/config/GameConfig.h"
#include "game/config/GameEnums.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "platform/core/Engine.h"
#include "platform/gl/GL.h"

namespace fs = std::filesystem;

// Draws the current engine into an offscreen framebuffer and saves it as PNG, either on request or
// when the game enters a mode, exits one or ends. For those events, Note only queues a file name
// while the event is being posted; TakePending, run late in the render phase, then draws and saves
// one picture per queued name through PictureTaker::Save. Names stay queued until Attach has added
// that render system. StepPictures keeps a reference to its PictureTaker, so the taker must
// outlive it.
std::unique_ptr<PictureTaker> PictureTaker::Create(int width, int height, std::string* error) {
    std::string why;
    auto context = platform::EglContext::Create(&why);
    if (!context) {
        if (error) *error = "cannot draw pictures: " + why;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<PictureTaker> taker(new PictureTaker());
    taker->m_Context = std::move(context);
    taker->m_Renderer = std::make_unique<platform::GLRenderer>();
    taker->m_Picture = std::make_unique<platform::GLFramebuffer>(width, height);
    taker->m_Width = width;
    taker->m_Height = height;
    // On failure the half-built taker is destroyed on return, and its destructor still releases
    // the GL objects before the context.
    if (!taker->m_Picture->complete()) {
        if (error) *error = "cannot draw pictures: an offscreen picture of " + std::to_string(width) + "x" +
                            std::to_string(height) + " is not supported here";
        return nullptr;
    }
    return taker;
}

PictureTaker::~PictureTaker() {
    // GL objects go while their context is still current.
    m_Picture.reset();
    m_Renderer.reset();
    m_Context.reset();
}

bool PictureTaker::CompileShaders(std::string* error) { return m_Renderer->CompileShaders(error); }

bool PictureTaker::Save(const std::string& file, std::string* error) {
    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    // A bare file name has no parent, so no folder is made. The error code keeps a failed creation
    // from throwing; the result is not checked here.
    if (!parent.empty()) fs::create_directories(parent, ec);
    m_Picture->Bind();
    m_Renderer->Render(m_Width, m_Height);
    std::string why;
    if (!m_Picture->SavePng(file, &why)) {
        if (error) *error = "cannot write the picture " + file + ": " + why;
        return false;
    }
    return true;
}

// A negative step drops both the step and the mode: (12, 0, 3, "None", "exit") gives
// "012-level0-step3-None-exit.png", while (12, 0, -1, "", "end") gives "012-level0-end.png".
std::string StepPictureName(int sequence, int level, int step, std::string_view mode, std::string_view moment) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%03d-level%d", sequence, level);
    std::string name = prefix;
    if (step >= 0) name += "-step" + std::to_string(step) + "-" + std::string(mode);
    return name + "-" + std::string(moment) + ".png";
}

// The pair of this and a number identifies each listener, so the destructor can unregister with
// the same pairs and no callback. Change the numbers in both places together.
StepPictures::StepPictures(PictureTaker& taker, std::string folder) : m_Taker(taker), m_Folder(std::move(folder)) {
    EventManager::RegisterEvent(EventKey::EnterGameMode, EventListener::Keyed(this, 0, [this](EventMessageArgs*) { Note("enter"); }));
    EventManager::RegisterEvent(EventKey::ExitGameMode, EventListener::Keyed(this, 1, [this](EventMessageArgs*) { Note("exit"); }));
    EventManager::RegisterEvent(EventKey::GameOver, EventListener::Keyed(this, 2, [this](EventMessageArgs*) { Note("end"); }));
}

StepPictures::~StepPictures() {
    EventManager::UnregisterEvent(EventKey::EnterGameMode, EventListener::Keyed(this, 0, nullptr));
    EventManager::UnregisterEvent(EventKey::ExitGameMode, EventListener::Keyed(this, 1, nullptr));
    EventManager::UnregisterEvent(EventKey::GameOver, EventListener::Keyed(this, 2, nullptr));
    // The render system captures this, so it must go before the object does. Skipped when Attach
    // never ran.
    if (m_Engine && m_System) m_Engine->RemoveSystem(m_System);
}

bool StepPictures::Ready(std::string* error) {
    std::error_code ec;
    fs::create_directories(m_Folder, ec);
    // The folder itself is tested because create_directories also returns false when the folder
    // already exists.
    if (!fs::is_directory(m_Folder, ec)) {
        if (error) *error = "--screenshots: cannot make the folder " + m_Folder;
        return false;
    }
    return true;
}

void StepPictures::Attach(platform::Engine& engine) {
    m_Engine = &engine;
    // Last in the render phase: the picture shows the frame as it is drawn.
    m_System = engine.AddSystem(platform::SystemPhase::Render, [this] { TakePending(); }, 1000000);
}

// Level, step and mode are read while the event is being posted, since they may have changed by
// the time the picture is drawn. The level stays -1 without a manager or its config.
void StepPictures::Note(std::string_view moment) {
    int level = -1, step = -1;
    std::string mode;
    // Looked up, never made: a picture must not create the game's objects.
    platform::Engine& engine = platform::Engine::Current();
    if (GameManager* manager = engine.FindObjectOfType<GameManager>(); manager && manager->GameConfig)
        level = manager->GameConfig->CurrentIndex();
    // At the end panel the step stays -1, which leaves step and mode out of the name.
    if (moment != "end") {
        if (GameStateMgr* flow = engine.FindObjectOfType<GameStateMgr>()) {
            step = flow->ConfigIndex;
            mode = std::string(EnumName(flow->GameMode));
        }
        if (mode.empty()) mode = "None";
    }
    m_Pending.push_back(StepPictureName(++m_Sequence, level, step, mode, moment));
}

// Two events in one frame give two files, each drawn anew. A failed save is reported and
// remembered, the remaining names are still tried, and the failed one is not retried.
void StepPictures::TakePending() {
    for (const std::string& name : m_Pending) {
        const std::string file = (fs::path(m_Folder) / name).string();
        std::string error;
        if (m_Taker.Save(file, &error)) {
            m_Written.push_back(file);
        } else {
            std::cerr << "salon: " << error << "\n";
            m_Failed = true;
        }
    }
    m_Pending.clear();
}
