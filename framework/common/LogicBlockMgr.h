// LogicBlockMgr: runs the application as a sequence of named logic blocks on a string-keyed state
// machine, and lets a block that was left finish unloading its cache.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/common/LogicBlockBase.h"
#include "framework/common/StateMachine.h"

namespace TavoBasic::Common {

// Static, main thread only. OnUpdate is called once per frame by the owner.
class LogicBlockMgr {
public:
    static void AddState(std::shared_ptr<LogicBlockBase> block);
    // The block `name`; a switch only when it is not already the current one. Parameter is cleared
    // after the new block has entered.
    static LogicBlockBase* Goto(const std::string& name);
    static LogicBlockBase* CurBlock();
    static std::any& Parameter() { return _parameter; }
    static void SetParameter(std::any value) { _parameter = std::move(value); }
    static void OnUpdate();
    static LogicBlockBase* LastCloseBlock() { return m_LastCloseBlock.get(); }
    // Forgets every block (tests, shutdown).
    static void Reset();

private:
    static inline StateMachine<std::string> _stateMachine;
    static inline std::any _parameter;
    static inline std::shared_ptr<LogicBlockBase> m_LastCloseBlock;
};

}  // namespace TavoBasic::Common
