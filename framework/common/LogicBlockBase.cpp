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
    clearing = true;
    cc->OnClearOver = [this] { clearing = false; };
}

}  // namespace TavoBasic::Common
