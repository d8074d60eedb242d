// Panel manager: layers, opening (synchronous and asynchronous), reuse and closing.
#include "framework/ui/UIMgr.h"

#include <limits>

#include "logging/XDebug.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/resources/AssetLoader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"

namespace TavoBasic::UI {

namespace {

// Opens panels from resource paths, keeps them in a table of open panels keyed by identifier, and
// on closing destroys them or hides them for reuse. An open request first looks for an open or
// hidden panel and only then loads; sync and async loads both end in Instantiate, which registers
// the new object through HandleUI. Requests for a path that is already loading share one load and
// one chained callback. The layers must exist before panels open, so the constructor builds them.
constexpr uint32_t kUILogKey = 1;
constexpr int kUILayer = 5;
constexpr float kWideScreenRatio = 1.7777778f;

}  // namespace

UIMgr::UIMgr(platform::AssetLoader* loader) : assets(loader) {
    platform::GameObject* root = platform::Engine::Current().Find("Canvas");
    if (!root) {
        XDebug::LogError("UIRoot not found", kUILogKey);
    } else {
        CanvasTrans = platform::Ref<platform::RectTransform>(platform::RectTransform::Ensure(*root));
        Canvas = platform::Ref<platform::Canvas>(root->GetComponent<platform::Canvas>());
    }
    UICamera = platform::Ref<platform::Camera>(platform::Camera::main());
    // Screens wider than 16:9 scale by height alone: 2400x1080 gives about 2.22 and switches,
    // while 1920x1080 does not exceed the limit and keeps the scaler's own setting.
    float ratio = static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
    if (ratio > kWideScreenRatio && root)
        if (auto* scaler = root->GetComponent<platform::CanvasScaler>()) scaler->matchWidthOrHeight = 1.0f;
    InitUIType();
}

// Load listeners hold a weak pointer to this flag and give up once it is false or gone.
UIMgr::~UIMgr() { *m_Alive = false; }

void UIMgr::InitUIType() {
    platform::RectTransform* root = CanvasTrans.Get();
    if (!root) return;
    platform::Transform* main = root->transform().Find("Main");
    if (!main) {
        // A root without "Main" still gets its layers, directly under the root.
        XDebug::LogError("UIRoot has no child Main", kUILogKey);
        main = &root->transform();
    }
    int i = 0;
    // The order of kAllUITypes decides both the sibling order and the depth of the layers.
    for (TavoBasic::UI::UIType type : kAllUITypes) {
        platform::GameObject* layer = platform::GameObject::Create(UITypeName(type));
        platform::RectTransform* rt = platform::RectTransform::Ensure(*layer);
        layer->SetLayer(kUILayer);
        layer->transform().SetParent(main, false);
        m_UIParentCache[type] = platform::Ref<platform::GameObject>(layer);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({0, 0});
        layer->transform().SetLocalScale(glm::vec3(1.0f));
        // Each layer sits 100 units in front of the one before: z is 200, 100, 0, -100 and so on.
        rt->SetAnchoredPosition3D({0, 0, 200.0f - 100.0f * static_cast<float>(i)});
        int value = static_cast<int>(type);
        // Kinds with a value below 2 get no canvas of their own. The others get one sorted by
        // their numeric value, except SceneUI, which is put at 0.
        if (value >= 2) {
            auto* canvas = layer->AddComponent<platform::Canvas>();
            canvas->SetOverrideSorting(true);
            canvas->SetSortingOrder(type == UIType::SceneUI ? 0 : value);
            layer->AddComponent<platform::GraphicRaycaster>();
        }
        ++i;
    }
}

// An empty reference counts as no layer, and SetUIParent then leaves the panel's parent unchanged.
platform::Transform* UIMgr::GetUIParent(TavoBasic::UI::UIType type) const {
    auto it = m_UIParentCache.find(type);
    if (it == m_UIParentCache.end() || !it->second) return nullptr;
    return &it->second->transform();
}

int64_t UIMgr::GetNextGUID() {
    int64_t next = m_nextGUID + 1;
    // The largest value is never stored, so the addition above cannot overflow on the next call.
    if (next == std::numeric_limits<int64_t>::max()) next = 0;
    m_nextGUID = next;
    return next;
}

platform::GameObject* UIMgr::Instantiate(const std::shared_ptr<platform::AssetHandle>& handle,
                                         const std::string& uiPath) {
    auto prefab = handle ? handle->As<platform::Template>() : nullptr;
    if (!prefab) return nullptr;
    platform::GameObject* instance = prefab->Instantiate();
    if (!instance) return nullptr;
    // HandleUI guarantees a UIBase, so the result needs no check. The path is set here because
    // reuse and lookup compare against it.
    UIBase* ui = HandleUI(instance, handle);
    ui->UIPath = uiPath;
    return instance;
}

platform::GameObject* UIMgr::CreateUIByPath(const std::string& uiPath, bool onlyOne) {
    UIBase* ui = nullptr;
    if (__JudgeCacheAndShow(uiPath, onlyOne, ui)) return &ui->gameObject();
    if (!assets) return nullptr;
    std::shared_ptr<platform::AssetHandle> handle = assets->Load(uiPath);
    if (!handle || !handle->As<platform::Template>()) {
        // A resource that is not a template gets no panel to be released with, so it is unloaded
        // here.
        if (handle) assets->Unload(handle);
        return nullptr;
    }
    return Instantiate(handle, uiPath);
}

// True means a panel was shown again and `ui` points to it; false means the caller must load one.
// With onlyOne false, open panels are skipped but hidden ones are still reused.
bool UIMgr::__JudgeCacheAndShow(const std::string& uiPath, bool onlyOne, UIBase*& ui) {
    ui = nullptr;
    if (onlyOne) {
        if (UIBase* open = GetUIByPath(uiPath)) {
            ui = open;
            open->gameObject().SetActive(true);
            return true;
        }
    }
    auto it = m_UIClose.find(uiPath);
    if (it != m_UIClose.end()) {
        // Hidden panels destroyed elsewhere meanwhile are dropped, not revived.
        std::erase_if(it->second, [](const platform::Ref<UIBase>& r) { return !r || r->gameObject().IsDestroying(); });
        if (!it->second.empty()) {
            // The most recently hidden panel is taken first. It gets a new identifier, and no
            // handle is passed because the asset was already tied to the object when it was first
            // made.
            UIBase* hidden = it->second.back().Get();
            HandleUI(&hidden->gameObject(), nullptr);
            // Taken off the hidden list before activation, so code that runs on activation cannot
            // pick the same panel again.
            it->second.pop_back();
            hidden->gameObject().SetActive(true);
            ui = hidden;
            return true;
        }
    }
    return false;
}

UIBase* UIMgr::HandleUI(platform::GameObject* obj, const std::shared_ptr<platform::AssetHandle>& handle) {
    if (handle && assets) assets->ReleaseWith(handle, obj);
    UIBase* ui = obj->GetComponent<UIBase>();
    // An object without a panel component gets a plain UIBase, so it can still be tracked and
    // closed. This must come before parenting, which needs the kind to choose the layer.
    if (!ui) ui = obj->AddComponent<UIBase>();
    SetUIParent(platform::RectTransform::Ensure(*obj), GetUIParent(ui->UIType()), true);
    int64_t guid = GetNextGUID();
    ui->GUID = guid;
    m_UIOpening[guid] = platform::Ref<UIBase>(ui);
    ui->mgr = this;
    return ui;
}

// Local scale and position are reset after the parent changes, so nothing of the earlier placement
// remains. With matchParent the zero offsets make the rectangle fill its anchors.
void UIMgr::SetUIParent(platform::RectTransform* rect, platform::Transform* parent, bool matchParent) {
    if (!rect) return;
    if (parent) rect->transform().SetParent(parent, true);
    rect->transform().SetLocalScale(glm::vec3(1.0f));
    if (matchParent) {
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    rect->SetAnchoredPosition3D({0, 0, 0});
}

void UIMgr::CreateUIByPathAsync(const std::string& uiPath, LoadCallback act, bool onlyOne) {
    CreateUIByPathAsyncEx(uiPath, std::move(act), onlyOne);
}

void UIMgr::__AddloadAction(const std::string& path, LoadCallback callback) {
    if (!callback) return;
    auto it = __loadActionDic.find(path);
    if (it == __loadActionDic.end()) {
        __loadActionDic.emplace(path, std::move(callback));
        return;
    }
    // Each new callback wraps the stored one, so callbacks a, b and c become ((a, b), c) and run
    // in the order they were requested.
    LoadCallback first = std::move(it->second);
    it->second = [first = std::move(first), second = std::move(callback)](platform::GameObject* object) {
        first(object);
        second(object);
    };
}

void UIMgr::CreateUIByPathAsyncEx(const std::string& uiPath, LoadCallback act, bool onlyOne) {
    UIBase* ui = nullptr;
    // On a hit the callback runs before this call returns, so callers cannot count on it coming
    // later.
    if (__JudgeCacheAndShow(uiPath, onlyOne, ui)) {
        if (act) act(&ui->gameObject());
        return;
    }
    // Registered before the in-flight check, so a request that joins a running load is answered
    // too.
    __AddloadAction(uiPath, std::move(act));
    if (__loadStateDic.count(uiPath)) return;
    __loadStateDic[uiPath] = true;
    if (!assets) {
        OnAsyncLoaded(uiPath, nullptr);
        return;
    }
    std::shared_ptr<platform::AssetHandle> handle = assets->LoadAsync(uiPath);
    // The handle keeps this listener; capturing the handle strongly would make it own itself.
    std::weak_ptr<platform::AssetHandle> weak = handle;
    std::weak_ptr<bool> alive = m_Alive;
    handle->OnCompleted([this, alive, weak, uiPath](platform::AssetHandle&) {
        auto live = alive.lock();
        if (!live || !*live) return;
        OnAsyncLoaded(uiPath, weak.lock());
    });
}

void UIMgr::OnAsyncLoaded(const std::string& uiPath, const std::shared_ptr<platform::AssetHandle>& handle) {
    platform::GameObject* instance = nullptr;
    if (handle && handle->As<platform::Template>()) {
        instance = Instantiate(handle, uiPath);
    } else {
        // No such resource: the waiting callers hear nullptr, and a later open may try again.
        XDebug::LogError("UI resource not found: " + uiPath, kUILogKey);
        if (handle && assets) assets->Unload(handle);
    }
    // Both entries are removed before the callbacks run, so a callback that opens the same path
    // again starts a new request instead of joining a finished one.
    __loadStateDic.erase(uiPath);
    auto it = __loadActionDic.find(uiPath);
    if (it != __loadActionDic.end()) {
        LoadCallback callbacks = std::move(it->second);
        __loadActionDic.erase(it);
        callbacks(instance);
    }
}

UIBase* UIMgr::GetUIByPath(const std::string& uiPath) const {
    // With several open panels of one path, the one with the lowest identifier wins.
    for (const auto& [guid, ref] : m_UIOpening)
        if (UIBase* ui = ref.Get(); ui && ui->UIPath == uiPath) return ui;
    return nullptr;
}

std::vector<UIBase*> UIMgr::GetUIListByPath(const std::string& uiPath) const {
    std::vector<UIBase*> out;
    for (const auto& [guid, ref] : m_UIOpening)
        if (UIBase* ui = ref.Get(); ui && ui->UIPath == uiPath) out.push_back(ui);
    return out;
}

size_t UIMgr::HiddenCount(const std::string& uiPath) const {
    auto it = m_UIClose.find(uiPath);
    if (it == m_UIClose.end()) return 0;
    size_t n = 0;
    // Emptied references stay in the list until the next reuse of the path, so they are skipped in
    // the count.
    for (const auto& r : it->second) n += r ? 1 : 0;
    return n;
}

void UIMgr::Close(int64_t uiGUID, bool force) {
    auto it = m_UIOpening.find(uiGUID);
    if (it == m_UIOpening.end()) return;
    platform::Ref<UIBase> ref = it->second;
    // Dropped first, so an OnClose that closes again (or opens panels) finds a settled table.
    m_UIOpening.erase(it);
    UIBase* ui = ref.Get();
    if (!ui) return;
    platform::Engine::Guard("OnClose", ui, [ui] { ui->OnClose(); });
    // OnClose may have destroyed the panel, so the reference is checked again before `ui` is used.
    if (!ref) return;
    int closeType = ui->CloseType();
    // Type 0 destroys and type 1 hides for reuse, while force destroys whatever the type. With any
    // other type the object is left as it is, though no longer listed as open.
    if (closeType == 0 || force) {
        platform::GameObject::Destroy(&ui->gameObject());
    } else if (closeType == 1) {
        ui->gameObject().SetActive(false);
        m_UIClose[ui->UIPath].push_back(ref);
    }
}

void UIMgr::CloseAll(bool force) {
    // The keys are copied because Close erases from the table. Panels opened by an OnClose during
    // the loop stay open, and those it closed are ignored when their key comes up.
    std::vector<int64_t> keys;
    keys.reserve(m_UIOpening.size());
    for (const auto& [guid, ref] : m_UIOpening) keys.push_back(guid);
    for (int64_t key : keys) Close(key, force);
}

}  // namespace TavoBasic::UI
