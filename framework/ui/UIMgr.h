// The panel manager: loads panels by resource path, stacks them in layers by kind under the UI root,
// gives each open panel an identifier, finds open panels by path, and closes them by destroying or
// hiding them for reuse. Start here for panels.
//
//     TavoBasic::UI::UIMgr ui(&assets);                     // needs the scene object "Canvas"/"Main"
//     ui.CreateUIByPath("Assets/Resources/UI/UIHall.prefab");
//     auto* hall = ui.CreateUIByPath<UIHall>("Assets/Resources/UI/UIHall.prefab");  // same panel
//     ui.CloseAll();
//
// Main thread only. One manager per run (the service registry makes it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/UIBase.h"
#include "framework/ui/UIType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace platform {
class AssetHandle;
class AssetLoader;
class Camera;
class Canvas;
class RectTransform;
class Transform;
}  // namespace platform

namespace TavoBasic::UI {

class UIMgr {
public:
    using LoadCallback = std::function<void(platform::GameObject*)>;

    // Finds the UI root (the scene object "Canvas") and builds the kind layers under its child
    // "Main". Without a root the error "UIRoot not found" is logged (channel 1) and panels open
    // without a layer.
    explicit UIMgr(platform::AssetLoader* assets);
    ~UIMgr();
    UIMgr(const UIMgr&) = delete;
    UIMgr& operator=(const UIMgr&) = delete;

    platform::Ref<platform::Camera> UICamera;
    platform::Ref<platform::RectTransform> CanvasTrans;
    platform::Ref<platform::Canvas> Canvas;

    void InitUIType();
    // The layer of a kind, or nullptr.
    platform::Transform* GetUIParent(TavoBasic::UI::UIType type) const;
    // 1, 2, 3, ...; after the largest 64-bit value - 1 comes 0.
    int64_t GetNextGUID();

    // The panel's object, or nullptr when the resource does not exist. With onlyOne an open panel of
    // the path is returned (and reactivated) instead of a new one.
    platform::GameObject* CreateUIByPath(const std::string& uiPath, bool onlyOne = true);
    // The panel component as T, or nullptr when nothing was created or it is no T.
    template <class T>
    T* CreateUIByPath(const std::string& uiPath, bool onlyOne = true) {
        platform::GameObject* object = CreateUIByPath(uiPath, onlyOne);
        return object ? dynamic_cast<T*>(object->GetComponent<UIBase>()) : nullptr;
    }

    // Asynchronous opens. Requests for a path whose load is in flight ride on that load (one
    // instance, every callback gets it). A path with no resource calls back with nullptr.
    void CreateUIByPathAsync(const std::string& uiPath, LoadCallback act, bool onlyOne = true);
    template <class T>
    void CreateUIByPathAsync(const std::string& uiPath, std::function<void(T*)> act = nullptr, bool onlyOne = true) {
        auto once = std::make_shared<std::function<void(T*)>>(std::move(act));
        CreateUIByPathAsyncEx(
            uiPath,
            [once](platform::GameObject* object) {
                if (!*once) return;
                auto callback = std::move(*once);
                *once = nullptr;
                callback(object ? dynamic_cast<T*>(object->GetComponent<UIBase>()) : nullptr);
            },
            onlyOne);
    }
    void CreateUIByPathAsyncEx(const std::string& uiPath, LoadCallback act, bool onlyOne = true);

    void __AddloadAction(const std::string& path, LoadCallback callback);
    bool __JudgeCacheAndShow(const std::string& uiPath, bool onlyOne, UIBase*& ui);

    UIBase* GetUIByPath(const std::string& uiPath) const;
    std::vector<UIBase*> GetUIListByPath(const std::string& uiPath) const;

    // Closing an unknown identifier does nothing.
    void Close(int64_t uiGUID, bool force = false);
    void CloseAll(bool force = false);

    // Registers a freshly made or reused panel: releases `handle` with it, parents it under its
    // layer, gives it the next identifier.
    UIBase* HandleUI(platform::GameObject* obj, const std::shared_ptr<platform::AssetHandle>& handle);
    void SetUIParent(platform::RectTransform* rect, platform::Transform* parent, bool matchParent = true);

    // For inspection (tests, debug panels).
    const std::map<int64_t, platform::Ref<UIBase>>& opening() const { return m_UIOpening; }
    size_t HiddenCount(const std::string& uiPath) const;
    bool IsLoading(const std::string& uiPath) const { return __loadStateDic.count(uiPath) != 0; }

private:
    platform::GameObject* Instantiate(const std::shared_ptr<platform::AssetHandle>& handle, const std::string& uiPath);
    void OnAsyncLoaded(const std::string& uiPath, const std::shared_ptr<platform::AssetHandle>& handle);

    std::map<TavoBasic::UI::UIType, platform::Ref<platform::GameObject>> m_UIParentCache;
    // Ordered by identifier, which is the order panels were opened in.
    std::map<int64_t, platform::Ref<UIBase>> m_UIOpening;
    std::map<std::string, std::vector<platform::Ref<UIBase>>> m_UIClose;
    int64_t m_nextGUID = 0;
    platform::AssetLoader* assets = nullptr;
    std::map<std::string, LoadCallback> __loadActionDic;
    std::map<std::string, bool> __loadStateDic;
    // Completion listeners of loads outlive nothing: they check this before touching the manager.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

}  // namespace TavoBasic::UI
