// The engine's allocator and its small text and file-name helpers.
//
// Every block TX_Malloc or TX_Realloc hands out is remembered, so that TX_Free can refuse a
// pointer of another allocator (warning 1003) instead of corrupting the heap.
#include "testexec.h"
#include "tx_pointer_set.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A lock held only for one table operation: a spin on a flag costs far less than a mutex, and
// the engine's thread practically never meets another one here.
class SpinLock {
  public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { flag_.clear(std::memory_order_release); }

  private:
    std::atomic_flag flag_;
};

struct Allocations {
    SpinLock lock;
    TXPointerSet live;
};

Allocations &allocations() {
    static Allocations a;
    return a;
}

bool remember(void *p) {
    Allocations &a = allocations();
    std::lock_guard<SpinLock> guard(a.lock);
    return a.live.insert(p);
}

bool forget(void *p) {
    Allocations &a = allocations();
    std::lock_guard<SpinLock> guard(a.lock);
    return a.live.erase(p);
}

// Position after the last '\', '/' or ':' (0 when there is none).
size_t afterLastSeparator(const char *path) {
    size_t pos = 0;
    for (size_t i = 0; path[i]; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            pos = i + 1;
    return pos;
}

char *copyPart(const char *s, size_t n) {
    char *out = static_cast<char *>(TX_Malloc(n + 1));
    if (!out) {
        TX_ReportEngineError(TX_ERR_OUT_OF_MEMORY);
        return nullptr;
    }
    std::memcpy(out, s, n);
    out[n] = '\0';
    return out;
}

} // namespace

extern "C" void *TX_Malloc(size_t size) {
    void *p = std::malloc(size ? size : 1);
    if (p && !remember(p)) {
        std::free(p);
        return nullptr;
    }
    return p;
}

extern "C" void *TX_Realloc(void *ptr, size_t size) {
    if (!ptr)
        return TX_Malloc(size);
    if (!forget(ptr)) {
        TX_ReportEngineError(TX_WARN_BAD_FREE);
        return nullptr;
    }
    void *p = std::realloc(ptr, size ? size : 1);
    if (!p) {
        remember(ptr); // the old block stays valid and still ours
        return nullptr;
    }
    if (!remember(p)) {
        std::free(p);
        return nullptr;
    }
    return p;
}

extern "C" void TX_Free(void *ptr) {
    if (!ptr)
        return;
    if (!forget(ptr)) {
        TX_ReportEngineError(TX_WARN_BAD_FREE);
        return;
    }
    std::free(ptr);
}

extern "C" char *TX_StrDup(const char *s) {
    return s ? copyPart(s, std::strlen(s)) : nullptr;
}

extern "C" int TX_StrICmp(const char *a, const char *b) {
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

extern "C" char *TX_GetBaseFileName(const char *path) {
    if (!path)
        return nullptr;
    const size_t start = afterLastSeparator(path);
    return copyPart(path + start, std::strlen(path) - start);
}

extern "C" char *TX_GetFileDir(const char *path) {
    if (!path)
        return nullptr;
    return copyPart(path, afterLastSeparator(path));
}

extern "C" char *TX_GetFileExt(const char *path) {
    return path ? const_cast<char *>(std::strrchr(path, '.')) : nullptr;
}
