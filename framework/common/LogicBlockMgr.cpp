// LogicBlockMgr: the flow of logic blocks.
#include "framework/common/LogicBlockMgr.h"

namespace TavoBasic::Common {

namespace {
// The machine hands out raw states; the manager keeps its own owners to hold a block it left.
std::map<std::string, std::shared_ptr<LogicBlockBase>>& Blocks() {
    static std::map<std::string, std::shared_ptr<LogicBlockBase>> blocks;
    return blocks;
}
}  // namespace

void LogicBlockMgr::AddState(std::shared_ptr<LogicBlockBase> block) {
    if (!block) return;
    Blocks().emplace(block->Id, block);
    _stateMachine.AddState(std::move(block));
}

LogicBlockBase* LogicBlockMgr::CurBlock() { return dynamic_cast<LogicBlockBase*>(_stateMachine.CurState()); }

LogicBlockBase* LogicBlockMgr::Goto(const std::string& name) {
    LogicBlockBase* current = CurBlock();
    if (current && current->Id == name) return current;
    if (current && current->HaveCache()) {
        auto owner = Blocks().find(current->Id);
        if (owner != Blocks().end()) m_LastCloseBlock = owner->second;
    }
    _stateMachine.GoState(name);
    _parameter.reset();
    return CurBlock();
}

void LogicBlockMgr::OnUpdate() {
    _stateMachine.OnUpdate();
    if (!m_LastCloseBlock) return;
    // The block may have been entered again meanwhile: then the machine already updates it.
    if (m_LastCloseBlock->clearing && m_LastCloseBlock.get() != CurBlock()) m_LastCloseBlock->OnUpdate();
    else m_LastCloseBlock.reset();
}

void LogicBlockMgr::Reset() {
    _stateMachine.Clear();
    Blocks().clear();
    _parameter.reset();
    m_LastCloseBlock.reset();
}

}  // namespace TavoBasic::Common
