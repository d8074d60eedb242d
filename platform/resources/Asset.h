// The base of loadable assets (templates, textures, clips, text) and the template asset itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class GameObject;
class Transform;

class Asset {
public:
    virtual ~Asset() = default;
    // The asset's name: its file name without extension (or the last path element of a template).
    std::string name;
};

// A text file of a content folder (configuration assets are JSON text assets).
class TextAsset : public Asset {
public:
    std::string text;
    std::string file;  // the file it was read from
};

// A template ("prefab"): code registered by the content module that builds a fresh object tree
// with the authored field values. Instantiate builds it in the active scene.
class Template : public Asset {
public:
    using Builder = std::function<GameObject*()>;
    explicit Template(Builder builder) : m_Builder(std::move(builder)) {}
    // A fresh tree, parented under `parent` (world pose kept) when given. Null if the builder fails.
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    Builder m_Builder;
};

}  // namespace platform
