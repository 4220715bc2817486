#pragma once
// A list of callbacks called in the order they were added, safe to change while it is being called:
// a listener removed meanwhile is not called from then on, one added meanwhile is first called by the
// next run, and a listener is never re-entered while it runs (one that logs, or clicks its own
// button, does not call itself again). Ids only grow and entries are dropped only between runs, so
// removal is a binary search: thousands of listeners may come and go.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace engine {

template <class... Args>
class ListenerList {
public:
    using Id = uint32_t;  // 0 is never handed out
    using Function = std::function<void(Args...)>;

    Id add(Function fn) {
        entries_.push_back({next_, std::move(fn)});
        ++live_;
        return next_++;
    }
    void remove(Id id) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, Id v) { return e.id < v; });
        if (it == entries_.end() || it->id != id || !it->alive) return;
        it->alive = false;
        if (depth_ == 0)
            it->fn = nullptr;  // what it holds goes now, not at the next compaction
        else
            removed_in_run_ = true;
        --live_;
        compact_if_idle();
    }
    void clear() {
        for (Entry& e : entries_) e.alive = false;
        removed_in_run_ = depth_ > 0;
        if (depth_ == 0) entries_.clear();
        live_ = 0;
        compact_if_idle();
    }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    // Calls `call(fn)` for each listener, in order; `call` runs it (and may catch what it throws).
    template <class Call>
    void for_each(Call&& call) {
        Run run(*this);
        const size_t count = entries_.size();  // ones added during the run wait for the next
        for (size_t i = 0; i < count; ++i) {
            // A deque keeps its elements in place as it grows, and nothing is erased during a run.
            Entry& e = entries_[i];
            if (!e.alive || e.running) continue;
            e.running = true;
            Running reset{e};
            call(e.fn);
        }
    }
    void invoke(Args... args) {
        for_each([&](const Function& fn) { fn(args...); });
    }

private:
    struct Entry {
        Id id;
        Function fn;
        bool alive = true;
        bool running = false;
    };
    struct Running {
        Entry& e;
        ~Running() { e.running = false; }
    };
    struct Run {
        ListenerList& list;
        explicit Run(ListenerList& l) : list(l) { ++list.depth_; }
        ~Run() {
            if (--list.depth_ != 0 || !list.removed_in_run_) return;
            list.removed_in_run_ = false;
            for (Entry& e : list.entries_)
                if (!e.alive) e.fn = nullptr;
            list.compact_if_idle();
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
    };
    // Dropping removed entries when they are over half keeps a mass removal linear.
    void compact_if_idle() {
        if (depth_ == 0 && (entries_.size() - live_) * 2 > entries_.size())
            std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    }

    std::deque<Entry> entries_;
    Id next_ = 1;
    size_t live_ = 0;
    int depth_ = 0;
    bool removed_in_run_ = false;
};

}  // namespace engine
