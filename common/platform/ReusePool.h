#pragma once
// Objects that cost much to make (large buffers, compressor states), lent out for one use and
// kept for the next, on whatever thread it comes. Per-thread objects would be made and their
// pages touched again by every thread a pipeline starts. Keeps as many as were ever in use at
// once.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pakton {

template <class T>
class TReusePool {
public:
  class TLease {
  public:
    TLease(TReusePool& pool, std::unique_ptr<T> object) : FPool(&pool), FObject(std::move(object)) {}
    ~TLease() {
      if (FObject) FPool->Return(std::move(FObject));
    }
    TLease(TLease&&) noexcept = default;
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TLease& operator=(TLease&&) = delete;

    T& operator*() const { return *FObject; }
    T* operator->() const { return FObject.get(); }

  private:
    TReusePool* FPool;
    std::unique_ptr<T> FObject;
  };

  // The pool of this type for the whole program. Never destroyed: a detached worker still
  // holding a lease at exit gives it back safely.
  static TReusePool& Shared() {
    static auto* const pool = new TReusePool;
    return *pool;
  }

  TLease Take() {
    {
      std::lock_guard lock(FMutex);
      if (!FFree.empty()) {
        std::unique_ptr<T> object = std::move(FFree.back());
        FFree.pop_back();
        return {*this, std::move(object)};
      }
    }
    return {*this, std::make_unique<T>()};
  }

private:
  void Return(std::unique_ptr<T> object) noexcept {
    std::lock_guard lock(FMutex);
    try {
      FFree.push_back(std::move(object));
    } catch (...) {  // no room to keep it: it is simply freed
    }
  }

  std::mutex FMutex;
  std::vector<std::unique_ptr<T>> FFree;
};

}  // namespace pakton
