// The analytics dispatcher: creation, back-ends from configuration, dispatch by mask.
#include "analytics/ICMgr.h"

#include "analytics/ICMgrFactory.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace InformationCollection {
namespace {
constexpr const char* kConfigFolder = "InformationCollection";

// A function-local static is constructed on first use, so SetObserver also works while other
// globals are still being initialised. All dispatcher instances share it.
std::function<void(const ICMgr::Dispatched&)>& Observer() {
    static std::function<void(const ICMgr::Dispatched&)> observer;
    return observer;
}
}  // namespace

platform::Ref<ICMgr> ICMgr::_ins;

ICMgr* ICMgr::Creat() {
    if (ICMgr* live = _ins.Get()) return live;
    platform::GameObject* object = platform::GameObject::Create("ICMgr");
    platform::GameObject::DontDestroyOnLoad(object);
    ICMgr* mgr = object->AddComponent<ICMgr>();
    // Set before Init() so that a Creat() call made while the back-ends start finds this instance
    // instead of building a second one.
    _ins = platform::Ref<ICMgr>(mgr);
    mgr->Init();
    return mgr;
}

void ICMgr::Init() {
    // Destroys the earlier back-ends without calling their Close(). The record in m_Sent is kept.
    ICBases.clear();
    m_Configs.clear();
    for (const auto& text : platform::Resources::LoadAllText(kConfigFolder)) {
        std::shared_ptr<ICConfigBase> config = ParseICConfig(*text);
        // ParseICConfig has already warned about a null result; a disabled configuration is
        // skipped silently.
        if (!config || !config->isEnabled) continue;
        std::unique_ptr<ICMgrBase> backEnd = CreateICMgr(config->IcMgrPath());
        if (!backEnd) {
            platform::Log::Warning("analytics configuration " + text->file + ": no back-end named \"" +
                                   config->IcMgrPath() + "\"; skipped");
            continue;
        }
        // Both lists grow together, so equal indexes belong together. The configuration is stored
        // before the back-end's Init and outlives that call, and `backEnd` is empty after the
        // move, hence ICBases.back() below.
        ICBases.push_back(std::move(backEnd));
        m_Configs.push_back(config);
        ICBases.back()->Init(*config);
    }
}

// Like the other three entry points, it only packs its arguments, so that recording, observing and
// mask selection happen in one place, FiltrationSdk.
void ICMgr::SendEvent(const std::string& key, IcSdkEnum icSdkEnum) {
    FunctionStruct call;
    call.icSdkEnum = icSdkEnum;
    call.key = key;
    FiltrationSdk(call, FunctionStructEnum::SendEvent_KEY);
}

void ICMgr::SendEvent(const std::string& key, const std::string& value, IcSdkEnum icSdkEnum) {
    FunctionStruct call;
    call.icSdkEnum = icSdkEnum;
    call.key = key;
    call.value = value;
    FiltrationSdk(call, FunctionStructEnum::SendEvent_KEY_VALUE);
}

void ICMgr::SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict,
                      IcSdkEnum icSdkEnum) {
    FunctionStruct call;
    call.icSdkEnum = icSdkEnum;
    call.eventName = eventName;
    call.dict = dict;
    FiltrationSdk(call, FunctionStructEnum::SendEvent_DICT);
}

void ICMgr::BuyEvent(const std::string& commodityName, float price, IcSdkEnum icSdkEnum, CurrencyEnum currencyEnum) {
    FunctionStruct call;
    call.icSdkEnum = icSdkEnum;
    call.commodityName = commodityName;
    call.price = price;
    call.currencyEnum = currencyEnum;
    FiltrationSdk(call, FunctionStructEnum::BuyEvent);
}

void ICMgr::FiltrationSdk(const FunctionStruct& functionStruct, FunctionStructEnum functionStructEnum) {
    // At capacity the oldest entry goes first: the 1025th call drops the 1st. Calls are recorded
    // before selection, so one that no back-end takes still appears in m_Sent.
    if (m_Sent.size() >= kSentCapacity) m_Sent.erase(m_Sent.begin());
    m_Sent.push_back({functionStructEnum, functionStruct});
    // The observer runs before the back-ends and gets a reference into m_Sent, which the next
    // dispatch may invalidate; an observer that needs the call later must copy it.
    if (Observer()) Observer()(m_Sent.back());

    // The loop holds iterators into ICBases, so nothing called from here may run Init(), which
    // clears that list.
    for (const auto& backEnd : ICBases) {
        // FacebookAnalytics | Adjust is 4 | 64 = 68: 68 & 64 is 64, so Adjust gets the call. With
        // mask Tenjin, 512 & 64 is 0 and Adjust is skipped.
        if (!SelectsService(functionStruct.icSdkEnum, backEnd->GetIcSdkEnum())) continue;
        switch (functionStructEnum) {
            case FunctionStructEnum::SendEvent_KEY: backEnd->SendEvent(functionStruct.key); break;
            case FunctionStructEnum::SendEvent_KEY_VALUE:
                backEnd->SendEvent(functionStruct.key, functionStruct.value);
                break;
            case FunctionStructEnum::SendEvent_DICT:
                backEnd->SendEvent(functionStruct.eventName, functionStruct.dict);
                break;
            case FunctionStructEnum::BuyEvent:
                backEnd->BuyEvent(functionStruct.commodityName, functionStruct.price, functionStruct.currencyEnum);
                break;
        }
    }
}

// The back-ends stay in ICBases after closing, so a later event is still dispatched to them.
void ICMgr::Close() {
    for (const auto& backEnd : ICBases) backEnd->Close();
}

void ICMgr::Update() {
    for (const auto& backEnd : ICBases) backEnd->OnUpdate();
}

// On resume this is what makes FacebookAnalyticsMgr activate the app again; back-ends without an
// override ignore it.
void ICMgr::OnApplicationPause(bool paused) {
    for (const auto& backEnd : ICBases) backEnd->OnPauseChanged(paused);
}

void ICMgr::OnApplicationQuit() { Close(); }

// An empty function tests false in FiltrationSdk, which is how null switches observing off. A new
// observer replaces the previous one.
void ICMgr::SetObserver(std::function<void(const Dispatched&)> observer) { Observer() = std::move(observer); }

}  // namespace InformationCollection
