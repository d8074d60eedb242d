// LogicBlockBase: one named block of the application's flow, a state of LogicBlockMgr's machine that
// may own a CacheCenter for its resources.
#pragma once

#include <memory>
#include <string>

#include "framework/common/CacheCenter.h"
#include "framework/common/StateMachine.h"

namespace TavoBasic::Common {

// Subclasses put their per-frame work in OnBlockUpdate and their leaving work in OnBlockEnd; the
// block then updates and clears its cache around them.
class LogicBlockBase : public StateBase<std::string> {
public:
    explicit LogicBlockBase(std::string id) : StateBase<std::string>(std::move(id)) {}

    std::shared_ptr<CacheCenter> cc;
    bool clearing = false;

    bool HaveCache() const { return cc && cc->HaveData(); }

    // The cache item under `key` as a T, or null.
    template <class T>
    T* GetRes(const std::string& key) const {
        return cc ? dynamic_cast<T*>(cc->Get(key)) : nullptr;
    }

    void OnUpdate() final;
    // A block that is left clears its cache (CacheCenter::Clear) with `clearing` set until the clear
    // calls back; LogicBlockMgr keeps updating a left block while it is still clearing.
    void OnEnd() final;

protected:
    virtual void OnBlockUpdate() {}
    virtual void OnBlockEnd() {}
};

}  // namespace TavoBasic::Common
