// LogicBlockBase: a state with its own resource cache.
#include "framework/common/LogicBlockBase.h"

namespace TavoBasic::Common {

void LogicBlockBase::OnUpdate() {
    OnBlockUpdate();
    if (cc) cc->OnUpdate();
}

void LogicBlockBase::OnEnd() {
    OnBlockEnd();
    if (!cc) return;
    // Unloaded at once: a block entered again, or the next block's load, never meets a half-cleared
    // cache. `clearing` stays set only while the clear has not called back.
    clearing = true;
    cc->Clear([this] { clearing = false; });
}

}  // namespace TavoBasic::Common
