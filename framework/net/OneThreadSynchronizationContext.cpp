// The main-thread queue: a lock-free stack that the consumer takes whole and turns oldest first.
#include "framework/net/OneThreadSynchronizationContext.h"

namespace TavoBasic::Net {

namespace {
// Work posted from several threads is pushed onto an atomic list head and run by the one thread
// that calls Update. Update detaches the whole list, reverses it into m_Carry, then runs and
// recycles it item by item until nothing is left. Plain functions take the same path, wrapped in a
// Work.
class FunctionWork final : public OneThreadSynchronizationContext::Work {
public:
    explicit FunctionWork(std::function<void()> action) : m_Action(std::move(action)) {}
    void Run() override {
        // Taken out first: an action that throws is not called again.
        auto action = std::move(m_Action);
        m_Action = nullptr;
        if (action) action();
    }

private:
    std::function<void()> m_Action;
};
}  // namespace

OneThreadSynchronizationContext& OneThreadSynchronizationContext::Instance() {
    static OneThreadSynchronizationContext instance;
    return instance;
}

OneThreadSynchronizationContext::~OneThreadSynchronizationContext() {
    for (Work* list : {m_Carry, m_Head.exchange(nullptr)})
        while (list) {
            // Read before Recycle, which deletes the node by default.
            Work* next = list->m_Next;
            list->Recycle();
            list = next;
        }
}

void OneThreadSynchronizationContext::Post(std::function<void()> action) { Post(new FunctionWork(std::move(action))); }

void OneThreadSynchronizationContext::Post(std::function<void(void*)> callback, void* state) {
    Post([callback = std::move(callback), state] { callback(state); });
}

void OneThreadSynchronizationContext::Post(Work* work) {
    // Counted before the push, so that Update cannot subtract first and wrap the unsigned count.
    m_Pending.fetch_add(1, std::memory_order_relaxed);
    Work* head = m_Head.load(std::memory_order_relaxed);
    do {
        // Set again on each try, because a failed exchange reloads head.
        work->m_Next = head;
    } while (!m_Head.compare_exchange_weak(head, work, std::memory_order_release, std::memory_order_relaxed));
}

void OneThreadSynchronizationContext::Update() {
    while (true) {
        // Work left over from a throw runs before anything newer is taken.
        if (!m_Carry) {
            Work* taken = m_Head.exchange(nullptr, std::memory_order_acquire);
            if (!taken) return;
            Work* oldestFirst = nullptr;
            // Posting A, B, C leaves C, B, A on the stack; relinking each node in front gives A,
            // B, C.
            while (taken) {
                Work* next = taken->m_Next;
                taken->m_Next = oldestFirst;
                oldestFirst = taken;
                taken = next;
            }
            m_Carry = oldestFirst;
        }
        while (m_Carry) {
            Work* work = m_Carry;
            work->Run();  // on a throw it stays at the front of m_Carry
            m_Carry = work->m_Next;
            m_Pending.fetch_sub(1, std::memory_order_release);
            work->Recycle();
        }
    }
}

}  // namespace TavoBasic::Net
