// Generated meshes and the materials they are drawn with: a mesh holder (MeshFilter) and a mesh
// renderer on the same object draw the holder's triangles through the object's transform.
//
// Shaders known by name:
//   "Sprites/Default" — main texture x material colour (untextured: plain colour). The default.
//   "UI/CircleHole"   — the same, with a see-through disc cut round the centre of the drawn
//                       geometry. Float "_Radius" is the disc's radius in units of the geometry's
//                       half-diagonal (measured in its texture coordinates): 1 or more clears the
//                       whole quad (the scene behind shows), 0 or less clears nothing (covered).
//                       The loading cover tweens it between the two.
// Any other name draws as "Sprites/Default", with a warning when the material is made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

namespace engine {

struct Mesh {
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;  // texture coordinates, origin bottom-left; may be empty
    std::vector<int> triangles;
    void clear() {
        vertices.clear();
        normals.clear();
        uv.clear();
        triangles.clear();
    }
};
using MeshPtr = std::shared_ptr<Mesh>;

class Material {
public:
    static constexpr const char* kSpritesDefault = "Sprites/Default";
    static constexpr const char* kCircleHole = "UI/CircleHole";

    explicit Material(std::string shaderName = kSpritesDefault);
    static std::shared_ptr<Material> create(std::string shaderName = kSpritesDefault);

    const std::string& shaderName() const { return shaderName_; }
    ShaderKind shader() const { return shader_; }

    const TexturePtr& mainTexture() const { return mainTexture_; }
    void setMainTexture(TexturePtr t) { mainTexture_ = std::move(t); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    void setFloat(std::string_view name, float value);
    // 0 for a name never set.
    float getFloat(std::string_view name) const;
    bool hasFloat(std::string_view name) const;

    // What the batch needs to draw with this material.
    BatchEffect effect() const;

private:
    std::string shaderName_;
    ShaderKind shader_ = ShaderKind::Default;
    TexturePtr mainTexture_;
    Color color_ = Color::white();
    std::map<std::string, float, std::less<>> floats_;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshFilter : public Component {
public:
    MeshPtr sharedMesh;
};

class MeshRenderer : public Drawable {
public:
    MaterialPtr sharedMaterial;

protected:
    void draw(SpriteBatch& batch, const Rect& view) override;

private:
    std::vector<BatchVertex> vertices_;
    std::vector<uint16_t> indices_;
    const Mesh* reportedBad_ = nullptr;  // the last faulty mesh already logged
};

}  // namespace engine
