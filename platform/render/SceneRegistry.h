#pragma once
// Per-scene list of the live components of one type (renderers, lights), kept by the
// components themselves from onEnable/onDisable so the renderer never walks the tree to find
// them. Each component holds one Entry; the list is unordered (swap-remove).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pf {

class Scene;

template <typename T>
class SceneRegistry {
public:
  class Entry {
  public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() { remove(); }

    bool isRegistered() const { return scene_ != nullptr; }
    void add(T* self, const Scene& scene) {
      if (scene_) return;
      scene_ = &scene;
      auto& list = lists()[scene_];
      index_ = static_cast<uint32_t>(list.size());
      list.push_back(self);
    }
    void remove() {
      if (!scene_) return;
      auto it = lists().find(scene_);
      if (it != lists().end()) {
        auto& list = it->second;
        if (index_ < list.size() && &list[index_]->registryEntry() == this) {
          T* moved = list.back();
          list[index_] = moved;
          moved->registryEntry().index_ = index_;
          list.pop_back();
        }
        if (list.empty()) lists().erase(it);
      }
      scene_ = nullptr;
    }

  private:
    friend class SceneRegistry;
    // A crowd holds tens of thousands of entries: the scene and a 32-bit place, no more (the
    // entry's own component is the one whose registryEntry() is this).
    const Scene* scene_ = nullptr;
    uint32_t index_ = 0;
  };

  // Valid until the next component of this type is enabled, disabled or destroyed.
  static const std::vector<T*>& activeIn(const Scene& scene) {
    static const std::vector<T*> empty;
    auto it = lists().find(&scene);
    return it == lists().end() ? empty : it->second;
  }

private:
  static std::unordered_map<const Scene*, std::vector<T*>>& lists() {
    static std::unordered_map<const Scene*, std::vector<T*>> l;
    return l;
  }
};

}  // namespace pf
