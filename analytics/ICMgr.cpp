// The analytics dispatcher's start-up surface and call record.
#include "analytics/ICMgr.h"

#include "platform/core/GameObject.h"

namespace InformationCollection {
namespace {
platform::Ref<ICMgr> g_Instance;
std::function<void(const ICMgr::Dispatched&)>& Observer() {
    static std::function<void(const ICMgr::Dispatched&)> observer;
    return observer;
}
}  // namespace

ICMgr* ICMgr::Creat() {
    if (ICMgr* live = g_Instance.Get()) return live;
    platform::GameObject* object = platform::GameObject::Create("ICMgr");
    platform::GameObject::DontDestroyOnLoad(object);
    ICMgr* mgr = object->AddComponent<ICMgr>();
    g_Instance = platform::Ref<ICMgr>(mgr);
    mgr->Init();
    return mgr;
}

void ICMgr::Init() {}

void ICMgr::SendEvent(const std::string& key, IcSdkEnum icSdkEnum) {
    FunctionStruct call;
    call.icSdkEnum = icSdkEnum;
    call.key = key;
    FiltrationSdk(call, FunctionStructEnum::SendEvent_KEY);
}

void ICMgr::FiltrationSdk(const FunctionStruct& functionStruct, FunctionStructEnum functionStructEnum) {
    m_Sent.push_back({functionStructEnum, functionStruct});
    if (Observer()) Observer()(m_Sent.back());
}

void ICMgr::SetObserver(std::function<void(const Dispatched&)> observer) { Observer() = std::move(observer); }

}  // namespace InformationCollection
